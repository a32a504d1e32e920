// The editor's copy of the instrument and its selections, held by the
// InstrumentModel. Its curves and envelopes are written through the model only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ksynth.h"
#include "instrument/Instrument.h"

struct ParameterStore {
    std::array<OscillatorShape, 2> OscillatorCurves;
    std::array<ksynth::EnvelopeParams, ksynth::EnvelopeCount> Envelopes;
    uint8_t NoteValue;
    uint8_t Octave;          // selected item of the "Octave" group, 0..5
    uint8_t VoiceIndex;      // the engine voice the curve bars write
    uint8_t OscillatorTab;   // 0..1
    uint8_t EnvelopeTab;     // 0..4
};
