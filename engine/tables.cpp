// Lookup tables, the only place where the engine uses floating point: the shared
// sine and noise tables, and each engine's rate tables.
#include <cmath>
#include <numbers>

#include "engine/ksynth.h"

namespace ksynth {

std::array<uint8_t, SineEntries> SineTable{};
std::array<uint8_t, NoiseEntries> NoiseTable{};

// Low 8 bits of the equal-tempered frequencies 262..494 Hz (C to B from middle C).
const std::array<uint8_t, Semitones> NoteTable = {6, 21, 38, 55, 74, 93, 114, 136, 159, 184, 210, 238};

namespace {

// A block of 512 frames at 11025 Hz, scaled to the rate: about 46.4 ms at any rate.
constexpr uint32_t BlockFramesAtBaseRate = 512;
constexpr uint32_t BaseBlockRate = 11025;

}  // namespace

uint32_t FrequencyStep(uint16_t frequency, uint32_t sampleRate) {
    // One period spans 2^24 phase units, so f Hz advances f * 2^24 / rate per frame.
    return static_cast<uint32_t>((static_cast<uint64_t>(frequency) << 24) / sampleRate);
}

uint8_t SineEntry(uint8_t position) {
    // The divisor 255 makes one period 255 entries long: entry 255 repeats entry 0.
    const int32_t angle = 2 * static_cast<int32_t>(position) - 128;
    const double x = angle * std::numbers::pi / 255.0;
    return static_cast<uint8_t>(std::nearbyint(127.0 * std::sin(x)) + 128);
}

void FillNoiseTable(uint16_t seed) {
    uint16_t r = seed;
    for (uint8_t& entry : NoiseTable) {
        entry = static_cast<uint8_t>(r);
        r = static_cast<uint16_t>(r << 1);
        if (r & 0x8000u) r ^= 0x1Du;
    }
}

void RateTables::BuildRate(uint32_t sampleRate) {
    SampleRate = sampleRate;
    for (uint16_t f = 0; f < FrequencyTable.size(); ++f) FrequencyTable[f] = FrequencyStep(f, sampleRate);
    // Both fit 16 bits up to the highest rate: 8916 and 3840 frames at 192000 Hz.
    FramesPerCallback = static_cast<uint16_t>(sampleRate * BlockFramesAtBaseRate / BaseBlockRate);
    FramesPerTick = static_cast<uint16_t>(sampleRate / EngineConfig::TickRate);
}

static_assert(EngineConfig::HighestSampleRate * BlockFramesAtBaseRate / BaseBlockRate <= UINT16_MAX);
static_assert(EngineConfig::HighestSampleRate / EngineConfig::TickRate <= INT16_MAX,
              "TickCountdown holds a tick's frames");

void BuildTables() {
    // The program's rate first, as the frequency table always came first.
    ProgramEngine.BuildRate(EngineConfig::SampleRate);
    for (unsigned a = 0; a < SineTable.size(); ++a) SineTable[a] = SineEntry(static_cast<uint8_t>(a));
    FillNoiseTable(1);
}

}  // namespace ksynth
