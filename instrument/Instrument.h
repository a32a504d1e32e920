// One instrument's editable values, as one plain value: what the window edits,
// what the clipboard carries and what an exported file remembers. No Qt, no SDL.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ksynth.h"
#include "engine/offline.h"

// One oscillator's two curves, in the order of the voice's curve fields.
struct OscillatorShape {
    ksynth::CurvePoints Waveform;   // "Distortion Waveform"
    ksynth::CurvePoints Strength;   // "Distortion Strength"

    friend bool operator==(const OscillatorShape&, const OscillatorShape&) = default;
};

inline constexpr int OscillatorCount = 2;

// The envelopes' tab names, in the order of Instrument::Envelopes.
inline constexpr std::array<const char*, ksynth::EnvelopeCount> EnvelopeNames = {"Volume", "Oscillator 1", "Oscillator 2",
                                                                                 "Pulsewidth", "Filter"};

// The "OSC2 Detune" bar's range, in octaves.
inline constexpr int8_t MinOsc2Detune = -16;
inline constexpr int8_t MaxOsc2Detune = 15;

// The check boxes store a whole byte: 255 checked, 0 not.
inline constexpr uint8_t BoxChecked = 255;
inline constexpr uint8_t BoxUnchecked = 0;

struct Instrument {
    std::array<OscillatorShape, OscillatorCount> OscillatorCurves;
    std::array<ksynth::EnvelopeParams, ksynth::EnvelopeCount> Envelopes;
    int8_t Osc2Detune;

    friend bool operator==(const Instrument& a, const Instrument& b) {
        for (int e = 0; e < ksynth::EnvelopeCount; ++e)
            for (auto field : ksynth::EnvelopeFields)
                if (a.Envelopes[e].*field != b.Envelopes[e].*field) return false;
        return a.OscillatorCurves == b.OscillatorCurves && a.Osc2Detune == b.Osc2Detune;
    }
};

// The instrument a new window starts with.
inline constexpr std::array<OscillatorShape, OscillatorCount> DefaultOscillatorCurves = {{
    {{255, 0, 255, 0, 255, 0, 255, 0, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
    {{0, 128, 128, 128, 0, 128, 0, 255, 0}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
}};

inline constexpr std::array<ksynth::EnvelopeParams, ksynth::EnvelopeCount> DefaultEnvelopes = {{
    {0, 255, 80, 0, 0, 0, 0, 0, 0, 0},    // Volume
    {0, 255, 128, 0, 0, 0, 0, 0, 0, 0},   // Oscillator 1
    {0, 255, 0, 0, 0, 0, 0, 0, 0, 0},     // Oscillator 2
    {96, 255, 0, 0, 0, 0, 0, 0, 0, 0},    // Pulsewidth
    {0, 192, 80, 0, 0, 0, 0, 0, 0, 0},    // Filter
}};

inline constexpr Instrument DefaultInstrument = {DefaultOscillatorCurves, DefaultEnvelopes, 0};

// What a note rendered offline takes of an instrument: its four curves in the
// voice's order, its envelopes and its detune.
inline ksynth::NoteInstrument NoteInstrumentOf(const Instrument& instrument) {
    ksynth::NoteInstrument note;
    for (std::size_t curve = 0; curve < ksynth::CurveSlotCount; ++curve) {
        const OscillatorShape& shape = instrument.OscillatorCurves[curve / 2];
        note.Curves[curve] = curve % 2 == ksynth::Waveform ? shape.Waveform : shape.Strength;
    }
    note.Envelopes = instrument.Envelopes;
    note.Osc2Detune = instrument.Osc2Detune;
    return note;
}
