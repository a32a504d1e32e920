// What the end-to-end tests click and hear: points of the real window and the
// engine set up as the default instrument's A (440 Hz) after start.
#pragma once

#include <array>

#include "engine/ksynth.h"
#include "instrument/Instrument.h"

// Points to click, in client coordinates of the 671 x 575 window.
struct Point {
    int x;
    int y;
};
constexpr Point InstrumentEditorTab{150, 33};
constexpr Point OctaveItem4{512, 435};
constexpr Point KeyA0{538, 520};
constexpr Point StopButton{355 + 32, 8};
constexpr Point QuitButton{604 + 32, 8};

// The default instrument, as a musician meets it after start.
inline void PlayDefaultA440Offline() {
    using namespace ksynth;
    BuildTables();
    ResetEngine();
    VoiceState& v = Voices[0];
    for (unsigned oscillator = 0; oscillator < OscillatorCount; ++oscillator) {
        v.Curve(oscillator, Waveform).Assign(DefaultOscillatorCurves[oscillator].Waveform);
        v.Curve(oscillator, Strength).Assign(DefaultOscillatorCurves[oscillator].Strength);
    }
    for (uint8_t e = 0; e < EnvelopeCount; ++e) LoadEnvelope(0, e, DefaultEnvelopes[e]);
    // "Octave" item "4" with ButtonA0: octave index 4, 440 Hz.
    v.PhaseStep = FrequencyTable[440];
}
