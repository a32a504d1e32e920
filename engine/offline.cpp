// Offline note render on an engine of the note's own, and the rule for how long
// an exported note lasts.
#include "engine/offline.h"

#include <algorithm>
#include <utility>

namespace ksynth {
namespace {

uint32_t StepSum(const EnvelopeParams& params) {
    return uint32_t{params.Step1Length} + params.Step2Length + params.Step3Length + params.Step4Length;
}

// The byte an envelope that does not repeat holds after its last step.
uint8_t FinalOutput(const EnvelopeParams& params) {
    const std::array<std::pair<uint8_t, uint8_t>, StepCount> steps = {{
        {params.Step1Length, params.Step1Value},
        {params.Step2Length, params.Step2Value},
        {params.Step3Length, params.Step3Value},
        {params.Step4Length, params.Step4Value},
    }};
    uint8_t value = params.Step1Value;   // all four lengths 0: the load's value stays
    for (const auto& [length, target] : steps) {
        if (length > 0) value = target;
    }
    return static_cast<uint8_t>(value ^ params.Invert);
}

// A second of ticks: the shortest note that does not end in silence.
constexpr uint32_t ShortestSoundingTicks = EngineConfig::TickRate;

}  // namespace

uint32_t NoteTicks(const std::array<EnvelopeParams, EnvelopeCount>& envelopes) {
    const EnvelopeParams& volume = envelopes[0];
    if (volume.Repeat == 0 && FinalOutput(volume) == 0) return StepSum(volume);
    uint32_t longest = ShortestSoundingTicks;
    for (const EnvelopeParams& envelope : envelopes) longest = std::max(longest, StepSum(envelope));
    return longest;
}

uint32_t NoteFrames(const std::array<EnvelopeParams, EnvelopeCount>& envelopes) {
    return NoteFrames(envelopes, FramesPerTick);
}

uint32_t NoteFrames(const std::array<EnvelopeParams, EnvelopeCount>& envelopes, uint16_t framesPerTick) {
    return NoteTicks(envelopes) * framesPerTick;
}

// The state at program start after the window's creation put the instrument into
// voice 0, then the note start a key press makes.
OfflineNote::OfflineNote(const NoteInstrument& instrument, uint32_t phaseStep, uint32_t sampleRate)
    : engine_(std::make_unique<Engine>(sampleRate)) {
    VoiceState& voice = engine_->Voices[0];
    for (unsigned curve = 0; curve < CurveSlotCount; ++curve) {
        voice.Curve(curve / 2, curve % 2).Assign(instrument.Curves[curve]);
    }
    voice.Osc2Detune = instrument.Osc2Detune;
    engine_->StartNote(phaseStep, instrument.Envelopes);
}

void OfflineNote::Render(uint8_t* out, uint32_t frames) {
    engine_->Render(out, frames);
}

}  // namespace ksynth
