// The program's engine, its fields under the engine's names, the voice records'
// curve access, and the shape-curve evaluation.
#include "engine/ksynth.h"

namespace ksynth {

// The engine the audio callback renders. The references below give its fields program-wide names,
// so a store through FramesPerTick or Voices changes this engine and no offline one.
Engine ProgramEngine;

uint16_t& FramesPerCallback = ProgramEngine.FramesPerCallback;
uint16_t& FramesPerTick = ProgramEngine.FramesPerTick;
std::array<uint32_t, FrequencyEntries>& FrequencyTable = ProgramEngine.FrequencyTable;
std::array<VoiceState, VoiceCount>& Voices = ProgramEngine.Voices;
std::array<uint8_t, VoiceCount>& VoiceInstrument = ProgramEngine.VoiceInstrument;
Relaxed<int16_t>& TickCountdown = ProgramEngine.TickCountdown;
std::array<InstrumentSlot, InstrumentSlotCount>& InstrumentSlots = ProgramEngine.InstrumentSlots;

// Each point is stored through ShapeValue's assignment, so on a bound voice every point counts one
// edit into ShapeEdits, and a running render derives the shape again at its next frame.
void ShapeCurve::Assign(const CurvePoints& points) {
    for (int k = 0; k < CurvePointCount; ++k) Points[k] = points[k];
}

// Points load one by one, so an edit landing meanwhile can give a mix of old and new points; the
// edit count makes the renderer derive again.
CurvePoints ShapeCurve::Snapshot() const {
    CurvePoints points{};
    for (int k = 0; k < CurvePointCount; ++k) points[k] = Points[k];
    return points;
}

// Row is the oscillator, column the kind, with no range check: OfflineNote's slot 3 gives
// [3/2][3%2] = [1][1], Osc2Strength.
ShapeCurve& VoiceFields::Curve(unsigned oscillator, unsigned kind) {
    static constexpr ShapeCurve VoiceFields::*curves[2][2] = {
        {&VoiceFields::Osc1Waveform, &VoiceFields::Osc1Strength},
        {&VoiceFields::Osc2Waveform, &VoiceFields::Osc2Strength},
    };
    return this->*curves[oscillator][kind];
}

const ShapeCurve& VoiceFields::Curve(unsigned oscillator, unsigned kind) const {
    return const_cast<VoiceFields*>(this)->Curve(oscillator, kind);
}

// Binds the detune and all 36 curve points to this voice's own counter. Assignment keeps the
// binding, so a copied voice never counts into the original's.
void VoiceState::BindShapes() noexcept {
    Osc2Detune.CountInto(&ShapeEdits);
    for (ShapeCurve* curve : {&Osc1Waveform, &Osc1Strength, &Osc2Waveform, &Osc2Strength}) {
        for (ShapeValue<uint8_t>& point : curve->Points) point.CountInto(&ShapeEdits);
    }
}

// The high three bits pick segment 0..7 and the low five the step: 200 gives segment 6, step 8,
// between P6 and P7. Segment + 1 stays at most 8.
uint8_t ShapeCurveAt(const ShapeCurve& curve, uint8_t position) {
    const unsigned segment = position >> 5;
    return CurveBetween(curve[segment], curve[segment + 1], position & 31u);
}

uint8_t ShapeCurveAt(const CurvePoints& curve, uint8_t position) {
    const unsigned segment = position >> 5;
    return CurveBetween(curve[segment], curve[segment + 1], position & 31u);
}

// Assigning VoiceState{} stores every point through ShapeValue, so a reset counts as edits.
// TickCountdown 0 makes the next Render tick envelopes first.
void Engine::Reset() {
    for (VoiceState& voice : Voices) voice = VoiceState{};
    VoiceInstrument.fill(0);
    InstrumentSlots.fill(InstrumentSlot{});
    TickCountdown = 0;
}

void ResetEngine() {
    ProgramEngine.Reset();
}

}  // namespace ksynth
