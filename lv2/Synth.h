// The plugin's sound: one engine at the host's rate, played by the MIDI events
// of each run() at their frames, with the instrument read from the control ports.
// Frozen and silent until the first note and after a stop, as a paused device.
//
// Threading. Run() is the audio thread's; it allocates nothing, takes no lock and
// makes no system call. Connect() and Activate() never beside Run() (LV2's rules).
// Instances share nothing but the engine's rate-free tables, built once in Create().
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/ksynth.h"
#include "lv2/ports.h"
#include "midi/message.h"

namespace tonare_lv2 {

class Synth {
public:
    // The URIDs of the event types it reads; 0 where the host gave no map.
    struct Uris {
        LV2_URID AtomSequence = 0;
        LV2_URID MidiEvent = 0;
    };

    // Null for a rate outside the engine's (22050..192000 Hz, rounded to whole hertz).
    static std::unique_ptr<Synth> Create(double sampleRate, const Uris& uris);

    void Connect(uint32_t port, void* data);
    void Activate();
    void Run(uint32_t frames);

private:
    Synth(uint32_t sampleRate, const Uris& uris);

    int Control(unsigned control) const;
    void ApplyShape();
    void Handle(const midi::MidiAction& action);
    void Play(uint32_t from, uint32_t to);

    // Frames rendered at once into the scratch bytes: one engine block at 44100 Hz.
    static constexpr uint32_t ScratchFrames = 2048;
    static constexpr uint32_t BytesPerFrame = 4;   // left and right, signed 16-bit

    Uris uris_;
    std::unique_ptr<ksynth::Engine> engine_;
    const LV2_Atom_Sequence* midiIn_ = nullptr;
    std::array<float*, 2> outputs_{};
    std::array<const float*, ControlCount> controls_{};
    // The curve and detune values as the host last sent them, bit for bit: while
    // they stay, a run skips reading them into the voice.
    std::array<uint32_t, TextEnvelopesAt - TextCurvesAt + 1> shapeSent_{};
    bool shapeKnown_ = false;
    bool playing_ = false;
    std::optional<midi::MidiAction> sounding_;   // the note a Note Off may stop
    std::array<uint8_t, ScratchFrames * BytesPerFrame> scratch_{};
};

}  // namespace tonare_lv2
