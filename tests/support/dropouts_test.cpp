// The dropout count of the load benchmark and the sound-server tests: inserted silence and lost frames found
// frame by frame against a render whose every frame differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "tests/support/dropouts.h"

namespace {

// Ten thousand frames leave room for a loss of MaxLost frames and still have render left to match
// after it.
constexpr std::size_t RenderFrames = 10000;
// The 50 and 700 frames lost in the cases fall inside this search; TooLong loses 4100, which is
// 100 frames beyond it.
constexpr int64_t MaxLost = 4000;
constexpr int MatchFrames = 16;

enum class Edit { Insert, Lose };

// An Insert puts `frames` zero frames into the capture just before render frame `at`; a Lose skips
// render frames [at, at + frames).
struct Gap {
    Edit edit;
    std::size_t at;      // render frame
    std::size_t frames;
};

struct DropoutCase {
    const char* name;
    std::vector<Gap> gaps;   // in render order
    std::size_t captureEnd;  // render frame the capture stops at
    // Expected gap count, and expected inserted plus lost frames.
    int count;
    int64_t frames;
};

// CaptureStopsEarly has no gaps and ends at render frame 5000, so a capture shorter than the
// render counts no dropout.
const DropoutCase DropoutCases[] = {
    {"Clean", {}, RenderFrames, 0, 0},
    {"SilenceInserted", {{Edit::Insert, 1000, 100}}, RenderFrames, 1, 100},
    {"FramesLost", {{Edit::Lose, 2000, 50}}, RenderFrames, 1, 50},
    {"BothInOneCapture", {{Edit::Insert, 1000, 30}, {Edit::Lose, 5000, 700}}, RenderFrames, 2, 730},
    {"CaptureStopsEarly", {}, RenderFrames / 2, 0, 0},
};

// Frames 1, 2, 3, ...: none silent, none repeated.
std::vector<uint32_t> Render() {
    std::vector<uint32_t> render(RenderFrames);
    // Values start at 1, so a zero frame in the capture can only be inserted silence, and each
    // value sits at exactly one render frame.
    std::iota(render.begin(), render.end(), 1u);
    return render;
}

// Copies the render segment between gaps. For SilenceInserted this gives render[0, 1000), then 100
// zeros, then render[1000, 10000): 10100 frames.
std::vector<uint32_t> Capture(const std::vector<uint32_t>& render, const DropoutCase& c) {
    std::vector<uint32_t> capture;
    std::size_t r = 0;
    for (const Gap& gap : c.gaps) {
        capture.insert(capture.end(), render.begin() + static_cast<std::ptrdiff_t>(r),
                       render.begin() + static_cast<std::ptrdiff_t>(gap.at));
        r = gap.at;
        if (gap.edit == Edit::Insert) capture.insert(capture.end(), gap.frames, 0u);
        // FramesLost copies render[0, 2000), then jumps to render[2050, 10000).
        if (gap.edit == Edit::Lose) r += gap.frames;
    }
    // Gaps must be in render order with `at` no later than captureEnd, or these iterator ranges
    // run backwards.
    capture.insert(capture.end(), render.begin() + static_cast<std::ptrdiff_t>(r),
                   render.begin() + static_cast<std::ptrdiff_t>(c.captureEnd));
    return capture;
}

class Dropouts : public ::testing::TestWithParam<DropoutCase> {};

TEST_P(Dropouts, AreCountedWithTheirLength) {
    const std::vector<uint32_t> render = Render();
    const tonare_test::Dropouts d = tonare_test::FindDropouts(Capture(render, GetParam()), render, MaxLost, MatchFrames);
    EXPECT_EQ(d.count, GetParam().count);
    EXPECT_EQ(d.frames, GetParam().frames);
    EXPECT_FALSE(d.lostTrack);
    ASSERT_EQ(d.at.size(), GetParam().gaps.size());
    // Each reported gap start must be the render frame named in the case, even for inserted
    // silence.
    for (std::size_t g = 0; g < d.at.size(); ++g) EXPECT_EQ(d.at[g], static_cast<int64_t>(GetParam().gaps[g].at));
}

INSTANTIATE_TEST_SUITE_P(Cases, Dropouts, ::testing::ValuesIn(DropoutCases),
                         [](const ::testing::TestParamInfo<DropoutCase>& info) { return info.param.name; });

TEST(DropoutsBeyondTheSearch, LoseTrack) {
    const std::vector<uint32_t> render = Render();
    const DropoutCase tooLong{"TooLong", {{Edit::Lose, 1000, MaxLost + 100}}, RenderFrames, 1, 0};
    EXPECT_TRUE(tonare_test::FindDropouts(Capture(render, tooLong), render, MaxLost, MatchFrames).lostTrack);
}

// A wrong sample is no dropout: the sound-server test fails it at once.
TEST(DropoutsBeyondTheSearch, AWrongSampleLosesTrack) {
    const std::vector<uint32_t> render = Render();
    std::vector<uint32_t> capture = render;
    // Render frame 5000 holds 5001, which becomes 5000. That value is not zero and sits only at
    // render frame 4999, behind the search, so no match lies ahead.
    capture[RenderFrames / 2] ^= 1u;
    EXPECT_TRUE(tonare_test::FindDropouts(capture, render, MaxLost, MatchFrames).lostTrack);
}

}  // namespace
