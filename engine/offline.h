// Offline render of one note: the frames a key press would produce as the first
// note after program start, made by the renderer on an engine of the note's own.
//
// Threading. Nothing here touches the program's engine: every call may run beside
// the audio callback, one thread per OfflineNote.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/ksynth.h"

namespace ksynth {

// The four curves in the order of the voice's curve fields.
enum CurveSlot : uint8_t { Osc1WaveformCurve, Osc1StrengthCurve, Osc2WaveformCurve, Osc2StrengthCurve, CurveSlotCount };

// What a note is made of: the editor's curves and envelopes and the voice's detune.
struct NoteInstrument {
    std::array<CurvePoints, CurveSlotCount> Curves{};
    std::array<EnvelopeParams, EnvelopeCount> Envelopes{};
    int8_t Osc2Detune = 0;
};

// Ticks of one playing worth keeping: up to where the volume envelope settles at
// 0 when it does, otherwise until every envelope has run its steps once (at
// least one second). 0 for a note whose volume envelope ends at 0 at once.
uint32_t NoteTicks(const std::array<EnvelopeParams, EnvelopeCount>& envelopes);
// In frames: at the program's rate, or at a rate's frames per tick.
uint32_t NoteFrames(const std::array<EnvelopeParams, EnvelopeCount>& envelopes);
uint32_t NoteFrames(const std::array<EnvelopeParams, EnvelopeCount>& envelopes, uint16_t framesPerTick);

// The longest note: four steps of the longest length a byte holds.
constexpr uint32_t LongestNoteTicks = StepCount * uint32_t{std::numeric_limits<uint8_t>::max()};

class OfflineNote {
public:
    // The note at a phase step of the rate's FrequencyTable (the program's rate unless given).
    OfflineNote(const NoteInstrument& instrument, uint32_t phaseStep,
                uint32_t sampleRate = EngineConfig::SampleRate);

    // The next `frames` frames of the note, 4 bytes each as the sound card gets them.
    void Render(uint8_t* out, uint32_t frames);

private:
    std::unique_ptr<Engine> engine_;   // tens of kilobytes: kept off the caller's stack
};

}  // namespace ksynth
