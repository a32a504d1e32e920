// RenderAudio across calls: ticks placed across calls of any size, the same
// sound whatever the call size, and how much of the buffer a call writes.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/render_support.h"

using namespace ksynth;
using namespace render_support;

namespace {

// SDL asks for 2048 frames a call with its dummy and disk drivers, 1024 (4096
// bytes) with pulse; the renderer must fill what it is given and keep time across.
struct CallbackCase {
    std::string name;
    int bytes;   // buffer length of each call
};
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

const CallbackCase CallbackCases[] = {
    {"whole_blocks", 8192},
    {"pulse_1024_frames", 4096},
    {"uneven_1000_frames", 4000},
};

constexpr int RenderedFrames = 3 * 2048;

// Renders RenderedFrames frames in calls of c.bytes (the last one shorter if need
// be) into a buffer longer than a whole block, whose bytes past len no call may touch.
std::vector<uint8_t> RenderInCalls(const CallbackCase& c) {
    constexpr uint8_t Untouched = 0xA5;
    std::vector<uint8_t> sound;
    std::vector<uint8_t> buffer(4 * 2048 + 64);
    while (static_cast<int>(sound.size()) < 4 * RenderedFrames) {
        const int len = std::min(c.bytes, 4 * RenderedFrames - static_cast<int>(sound.size()));
        std::fill(buffer.begin(), buffer.end(), Untouched);
        RenderAudio(nullptr, buffer.data(), len);
        EXPECT_EQ(std::count(buffer.begin() + len, buffer.end(), Untouched), static_cast<long>(buffer.size()) - len)
            << "written past " << len << " bytes at frame " << sound.size() / 4;
        sound.insert(sound.end(), buffer.begin(), buffer.begin() + len);
    }
    return sound;
}

using RenderCallbackTest = EngineCaseTest<CallbackCase>;

// The volume envelope climbs by exactly 1 per tick (255 * 256 / 255 = 256) and
// the filter envelope holds Filter at 0, so FilterState stays 0 and every
// sample is -128 times the number of ticks so far.
TEST_P(RenderCallbackTest, TicksFallEvery882FramesAcrossCalls) {
    TickCountdown = 123;
    LoadEnvelope(0, 0, {255, 255, 0, 0, 0, 0, 0, 0, 0, 0});
    LoadEnvelope(0, 4, {0, 255, 0, 0, 0, 0, 0, 0, 0, 0});   // 255 XOR (NOT 0) = 0

    const std::vector<uint8_t> sound = RenderInCalls(GetParam());
    std::vector<int> ticks;
    int volume = 0;
    for (int frame = 0; frame < RenderedFrames; ++frame) {
        const int sample = SampleAt(sound, frame, 0);
        ASSERT_EQ(sample % 128, 0) << "frame " << frame;
        const int now = -sample / 128;
        if (now != volume) {
            EXPECT_EQ(now, volume + 1) << "frame " << frame;
            ticks.push_back(frame);
            volume = now;
        }
    }
    // Before frames 0, 882, ..., 5292 (in blocks: 0, 882, 1764; 598, 1480; 314, 1196);
    // the last 6144 - 5292 = 852 frames leave 882 - 852 = 30 on the countdown.
    EXPECT_EQ(ticks, (std::vector<int>{0, 882, 1764, 2646, 3528, 4410, 5292}));
    EXPECT_EQ(TickCountdown, 30);
    EXPECT_EQ(InstrumentSlots[0].Envelopes[0].StepRemaining[0], 255 - 7);
}

// A sounding note with every stage moving: calls of any size render the same
// sound as whole blocks, since phase, filter and countdown carry over.
TEST_P(RenderCallbackTest, RendersTheSameSoundAsWholeBlocks) {
    const auto playNote = [] {
        StartFreshEngine();
        VoiceState& v = Voices[0];
        v.Osc1Waveform.Assign(Ramp);
        v.Osc1Strength.Assign({255, 200, 150, 100, 50, 100, 150, 200, 255});
        v.Osc2Waveform.Assign({255, 0, 255, 0, 255, 0, 255, 0, 255});
        v.Osc2Strength.Assign(Flat(128));
        v.Osc2Detune = -1;
        StartNote(NoteToPhaseStep(184, 4), {{{0, 255, 3, 100, 0, 0, 0, 0, 0, 1},
                                             {2, 255, 2, 50, 0, 0, 0, 0, 0, 1},
                                             {5, 200, 0, 0, 0, 0, 0, 0, 0, 0},
                                             {1, 60, 1, 0, 0, 0, 0, 0, 0, 1},
                                             {4, 200, 0, 0, 0, 0, 0, 0, 0, 1}}});
    };
    playNote();
    const std::vector<uint8_t> whole = RenderInCalls(CallbackCases[0]);
    ASSERT_LT(std::count(whole.begin(), whole.end(), 0), static_cast<long>(whole.size())) << "a silent fixture proves nothing";
    playNote();
    const std::vector<uint8_t> sound = RenderInCalls(GetParam());
    ASSERT_EQ(sound.size(), whole.size());
    EXPECT_EQ(std::mismatch(sound.begin(), sound.end(), whole.begin()).first - sound.begin(),
              static_cast<long>(sound.size()))
        << "first byte that differs";
}

INSTANTIATE_TEST_SUITE_P(Callbacks, RenderCallbackTest, ::testing::ValuesIn(CallbackCases), CaseName{});

struct LengthCase {
    std::string name;
    int len;
    int bytesWritten;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

// A block is 2048 frames; a shorter buffer gets whole frames as far as it goes.
const LengthCase LengthCases[] = {
    {"zero", 0, 0},
    {"one_frame", 4, 4},
    {"partial_frame_dropped", 42, 40},
    {"one_frame_short", 8188, 8188},
    {"exact_block", 8192, 8192},
    {"one_frame_over", 8196, 8192},
    {"far_over", 100000, 8192},
    {"int_max", INT_MAX, 8192},
};

using RenderLengthTest = EngineCaseTest<LengthCase>;

// The zeroed engine writes Volume 0 at its first tick, so every written byte is 0.
TEST_P(RenderLengthTest, WritesWholeFramesUpToOneBlock) {
    const LengthCase& c = GetParam();
    constexpr uint8_t Untouched = 0xA5;
    std::vector<uint8_t> buffer(8192 + 64, Untouched);
    RenderAudio(nullptr, buffer.data(), c.len);

    int written = 0;
    while (written < static_cast<int>(buffer.size()) && buffer[written] == 0) ++written;
    EXPECT_EQ(written, c.bytesWritten);
    EXPECT_EQ(std::count(buffer.begin() + c.bytesWritten, buffer.end(), Untouched),
              static_cast<long>(buffer.size()) - c.bytesWritten);
    EXPECT_EQ(Voices[0].Phase, 0u) << "PhaseStep 0 leaves the phase standing";
}

INSTANTIATE_TEST_SUITE_P(Lengths, RenderLengthTest, ::testing::ValuesIn(LengthCases), CaseName{});

}  // namespace
