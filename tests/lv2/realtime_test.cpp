// The plugin's run() on the audio thread: no allocation, release, lock or output
// (counted by replacements of those functions), and no system call at all (a
// child under a seccomp filter), over notes, stops, releases, bad messages,
// edits of every kind of control and blocks from 1 frame to 8192.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "lv2/ports.h"
#include "tests/lv2/lilv_host.h"
#include "tests/support/forbidden_calls.h"
#include "tests/support/no_syscalls.h"

namespace {

using namespace tonare_lv2;
using lv2_host::AtomEvent;

// One run: its size, its events, and a control to set before it.
struct Block {
    uint32_t Frames;
    std::vector<AtomEvent> Events;
    uint32_t Port;
    float Value;
};

constexpr uint32_t Port(unsigned control) { return FirstInstrumentPort + control; }

std::vector<Block> Blocks() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {64, {{3, {0x90, 69, 100}}}, Port(3), 17},
        {1, {}, Port(4), nan},
        {882, {{0, {0xF0, 1, 2, 3, 0xF7}}, {5, {69, 100}}, {7, {0x90, 69}}}, Port(TextDetuneAt), -1},
        {8192, {{100, {0x90, 81, 1}}, {4000, {0x80, 81, 0}}}, Port(TextEnvelopesAt + 9), 1},
        {300, {{10, {0x90, 60, 64}}, {20, {0x90, 1, 2}, LV2_ATOM__Int}}, NoteOffPort, 1},
        {2048, {{0, {0x80, 60, 0}}, {1000, {0xB0, 123, 0}}}, Port(20), inf},
        {512, {{256, {0x90, 48, 99}}}, Port(30), -inf},
        {4097, {{1, {0xB0, 120, 0}}, {2, {0x90, 107, 127}}}, Port(TextDetuneAt), 3.5f},
    };
}

// Every block's sequence made ahead, so that the runs themselves only copy bytes.
struct Prepared {
    std::vector<std::vector<uint64_t>> Sequences;
};

Prepared Prepare(lv2_host::Instance& instance, const std::vector<Block>& blocks) {
    Prepared prepared;
    for (const Block& block : blocks) {
        instance.Prepare(block.Frames, block.Events);
        prepared.Sequences.push_back(instance.SequenceBuffer());
    }
    return prepared;
}

void RunAll(lv2_host::Instance& instance, const std::vector<Block>& blocks, const Prepared& prepared, int rounds) {
    std::vector<uint64_t>& sequence = instance.SequenceBuffer();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::memcpy(sequence.data(), prepared.Sequences[b].data(), sequence.size() * sizeof(uint64_t));
            instance.SetControl(blocks[b].Port, blocks[b].Value + static_cast<float>(round));
            instance.RunPrepared(blocks[b].Frames);
        }
    }
}

TEST(RealTime, RunMakesNoForbiddenCall) {
    lv2_host::Host host;
    for (const double rate : {44100.0, 192000.0}) {
        lv2_host::Instance instance(host, rate);
        ASSERT_TRUE(instance.Loaded());
        const std::vector<Block> blocks = Blocks();
        const Prepared prepared = Prepare(instance, blocks);
        forbidden_calls::Arm();
        RunAll(instance, blocks, prepared, 4);
        const ForbiddenCallCounts seen = forbidden_calls::Disarm();
        EXPECT_EQ(seen.allocations, 0) << rate;
        EXPECT_EQ(seen.releases, 0) << rate;
        EXPECT_EQ(seen.locks, 0) << rate;
        EXPECT_EQ(seen.outputs, 0) << rate;
    }
}

// The filter must catch a system call, or a clean run proves nothing.
TEST(RealTime, TheFilterCatchesASystemCall) {
    EXPECT_EQ(no_syscalls::RunWithoutSystemCalls([] {}, [] { syscall(SYS_getpid); }), "killed by SIGSYS: a system call");
    EXPECT_EQ(no_syscalls::RunWithoutSystemCalls([] {}, [] {}), "ok");
}

TEST(RealTime, RunMakesNoSystemCall) {
    lv2_host::Host host;
    lv2_host::Instance instance(host, 48000);
    ASSERT_TRUE(instance.Loaded());
    const std::vector<Block> blocks = Blocks();
    Prepared prepared;
    EXPECT_EQ(no_syscalls::RunWithoutSystemCalls([&] { prepared = Prepare(instance, blocks); },
                                                 [&] { RunAll(instance, blocks, prepared, 4); }),
              "ok");
}

}  // namespace
