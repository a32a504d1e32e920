// The editor page's note player in a plugin host: a key's note goes to the
// plugin's MIDI input as one Note On, a stop as All Notes Off. Shape edits
// reach the plugin as control ports (see PortEditor), so none are sent here.
//
// Threading. The host's UI thread only; it writes through the host's
// write_function, which the host forwards to its audio thread.
#pragma once

#include <cstdint>
#include <functional>

#include "live/NotePlayer.h"

namespace tonare_lv2 {

class PortNotePlayer : public NotePlayer {
public:
    // Sends one raw MIDI message of `size` bytes.
    using MidiSender = std::function<void(const uint8_t* bytes, uint32_t size)>;
    explicit PortNotePlayer(MidiSender send) : send_(std::move(send)) {}

    // No device to open: notes always reach the plugin.
    void SetOpenListener(std::function<void()>, std::function<void()>) override {}
    bool Settle() override { return true; }
    std::string OpenError() const override { return {}; }

    void SetCurvePoint(uint8_t, int, int, int, uint8_t) override {}
    void SetOsc2Detune(int8_t) override {}

    void Play(Note note, const Envelopes& envelopes) override;
    void Stop() override;

    // The MIDI note of a key's note: octave index 4's A is note 69. Above 127: none.
    static int MidiNoteOf(Note note);

private:
    MidiSender send_;
};

}  // namespace tonare_lv2
