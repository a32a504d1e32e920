// What the "Instrument Editor" page plays and edits live: the window's synth
// behind its audio device, or a plugin editor's ports. Knows no Qt.
//
// Threading. Every call comes from the page's thread; an implementation says
// what may run beside it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ksynth.h"

class NotePlayer {
public:
    // A note as the keys name it: semitone 0..11 and octave index.
    struct Note {
        uint8_t Semitone = 0;
        uint8_t OctaveIndex = 0;
    };
    using Envelopes = std::array<ksynth::EnvelopeParams, ksynth::EnvelopeCount>;

    virtual ~NotePlayer() = default;

    // Told when an open attempt starts (caller's thread) and ends (any thread).
    virtual void SetOpenListener(std::function<void()> started, std::function<void()> ended) = 0;
    // After `ended`: plays a note asked for meanwhile; true when notes sound.
    virtual bool Settle() = 0;
    // Why the last open failed.
    virtual std::string OpenError() const = 0;

    // Edits a sounding note hears at once: one point of a shape curve of `voice`
    // (oscillator 0..1, row ksynth::Waveform or ksynth::Strength, point 0..8),
    // and voice 0's OSC2 detune.
    virtual void SetCurvePoint(uint8_t voice, int oscillator, int row, int point, uint8_t value) = 0;
    virtual void SetOsc2Detune(int8_t value) = 0;

    // Starts a note with these envelopes: it sounds until the next note or Stop.
    virtual void Play(Note note, const Envelopes& envelopes) = 0;
    virtual void Stop() = 0;

protected:
    NotePlayer() = default;
    NotePlayer(const NotePlayer&) = default;
    NotePlayer& operator=(const NotePlayer&) = default;
};
