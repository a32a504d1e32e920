// The offline render of a note and a recording lined up with it.
#include "tests/support/note_take.h"

#include <cmath>
#include <limits>

#include "engine/ksynth.h"
#include "engine/offline.h"

namespace tonare_test {
namespace {

// Samples interleave left then right, so sample i lies in frame i / 2.
constexpr std::size_t SamplesPerFrame = 2;   // left, right
// A host's output is the engine's 16-bit sample over 32768.
constexpr float SampleScale = -static_cast<float>(std::numeric_limits<int16_t>::min());

}  // namespace

// The buffer holds frames * 2 int16 samples, 4 bytes per frame behind Render's byte pointer; the
// result widens each to int32, e.g. 100 frames give 200 samples.
std::vector<int32_t> OfflineNoteSamples(const Instrument& instrument, uint32_t rate, std::size_t semitone,
                                        uint8_t octaveIndex, uint32_t frames) {
    ksynth::BuildTables();
    ksynth::RateTables tables;
    tables.BuildRate(rate);
    ksynth::OfflineNote note(NoteInstrumentOf(instrument),
                             tables.NoteToPhaseStep(ksynth::NoteTable[semitone], octaveIndex), rate);
    std::vector<int16_t> samples(std::size_t{frames} * SamplesPerFrame);
    note.Render(reinterpret_cast<uint8_t*>(samples.data()), frames);
    return {samples.begin(), samples.end()};
}

// E.g. samples {0, 0, 0, 5} stop at index 3, which is frame 1; all zeros give size / 2, the frame
// count.
std::size_t FirstSoundingFrame(const std::vector<int32_t>& samples) {
    std::size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    return i / SamplesPerFrame;
}

TakeCheck CheckTake(const std::vector<float>& recorded, const std::vector<int32_t>& expected) {
    TakeCheck check;
    std::vector<int32_t> whole(recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const float scaled = recorded[i] * SampleScale;
        whole[i] = static_cast<int32_t>(scaled);
        // Counts a sample when its scaled value has a fraction or lies outside -32768..32767, so
        // it cannot be a 16-bit sample over 32768.
        check.fractional += scaled != std::trunc(scaled) || scaled < std::numeric_limits<int16_t>::min() ||
                            scaled > std::numeric_limits<int16_t>::max();
    }
    const std::size_t recordedFrames = whole.size() / SamplesPerFrame;
    const std::size_t recordingSounds = FirstSoundingFrame(whole);
    const std::size_t expectedSounds = FirstSoundingFrame(expected);
    check.sounded = recordingSounds < recordedFrames;
    // A recording that sounds earlier than the render cannot be aligned: the start frame would
    // fall below 0.
    if (!check.sounded || recordingSounds < expectedSounds) return check;
    // E.g. a recording sounding at frame 1200 and a render at frame 3 give noteFrame 1197,
    // compared from recording sample 2394.
    check.noteFrame = recordingSounds - expectedSounds;
    check.whole = (check.noteFrame * SamplesPerFrame + expected.size()) <= whole.size();
    if (!check.whole) return check;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (whole[check.noteFrame * SamplesPerFrame + i] == expected[i]) continue;
        if (check.wrong++ == 0) check.firstWrong = i / SamplesPerFrame;
    }
    return check;
}

}  // namespace tonare_test
