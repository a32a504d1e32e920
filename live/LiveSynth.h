// The synth the window plays live: the program's engine and the audio device
// behind it. It opens and closes the device (on workers, as a frozen sound
// server must never hold up its caller), starts and stops notes, and remembers
// the last note played; an export renders on an engine of its own, apart from it.
// Knows no Qt, so any front end can drive it.
//
// Threading. Every call comes from one thread, the window thread. The device's
// callback renders beside it; a note start holds the device lock so the
// renderer never sees half a note, while shape points and the detune are
// single atomic bytes it may read at any time. The open listener's `ended` runs on the
// opener's worker and must only post work to the calling thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/ksynth.h"
#include "live/NotePlayer.h"

class LiveSynth : public NotePlayer {
public:

    // Told when an open attempt starts (caller's thread) and ends (worker thread).
    void SetOpenListener(std::function<void()> started, std::function<void()> ended) override;

    // Starts opening the device, paused, on a worker.
    void Open();
    // After `ended`: plays a note asked for meanwhile; true when the device is open.
    bool Settle() override;
    // Why the last open failed, in SDL's words.
    std::string OpenError() const override;
    // Pauses and closes the device, waiting at most `deadline`.
    void Close(std::chrono::milliseconds deadline);

    // Edits a sounding note hears at once: one point of a shape curve of `voice`
    // (oscillator 0..1, row ksynth::Waveform or ksynth::Strength, point 0..8),
    // and voice 0's OSC2 detune.
    void SetCurvePoint(uint8_t voice, int oscillator, int row, int point, uint8_t value) override;
    void SetOsc2Detune(int8_t value) override;

    // Loads the envelopes into instrument slot 0 before the device opens, for
    // both voices that select it.
    void LoadEnvelopes(const Envelopes& envelopes);

    // Starts a note on voice 0 with these envelopes: it sounds until the next
    // note or Stop. A dead device is reopened, once per note.
    void Play(Note note, const Envelopes& envelopes) override;
    void Stop() override;
    // The last note Play started, none before the first.
    std::optional<Note> LastNote() const { return lastNote_; }

private:
    std::function<void()> openStarted_;
    std::function<void()> openEnded_;
    std::optional<Note> lastNote_;
};
