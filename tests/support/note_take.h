// A note recorded from a host, held against the offline render: the render of a
// note at any rate, and the check that lines a recording up with it sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "instrument/Instrument.h"

namespace tonare_test {

// `frames` stereo frames of the note (semitone 0..11 at an octave index 0..7)
// that `instrument` plays at `rate`, from its first frame, as 16-bit samples.
std::vector<int32_t> OfflineNoteSamples(const Instrument& instrument, uint32_t rate, std::size_t semitone,
                                        uint8_t octaveIndex, uint32_t frames);

// The first frame holding a sample that is not 0, or the frame count.
std::size_t FirstSoundingFrame(const std::vector<int32_t>& samples);

struct TakeCheck {
    std::size_t fractional = 0;   // recorded samples that are no 16-bit sample over 32768
    bool sounded = false;         // the recording holds a sample that is not 0
    std::size_t noteFrame = 0;    // the recording's frame where the expected samples start
    bool whole = false;           // the recording holds every expected frame from there
    std::size_t wrong = 0;        // expected samples unlike the recording's
    std::size_t firstWrong = 0;   // the frame of the first of them
};

// Lines `expected` (stereo, whole 16-bit samples) up with the recording `recorded`
// (stereo floats) by their first sounding frames, and counts the samples that differ.
TakeCheck CheckTake(const std::vector<float>& recorded, const std::vector<int32_t>& expected);

}  // namespace tonare_test
