// Engines as instances: each builds its own rate's tables, renders the same
// however its frames are split, and leaves every other engine alone.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/offline.h"
#include "tests/engine/engine_fixture.h"

using namespace ksynth;

namespace {

// Worked by hand: rate * 512 / 11025, rate / 50, floor(f * 2^24 / rate).
struct RateCase {
    const char* name;
    uint32_t rate;
    // Frames per callback are rate * 512 / 11025 rounded down: 48000 Hz gives 24576000 / 11025 =
    // 2229.1, so 2229, while 44100 Hz comes out even at 2048.
    uint16_t framesPerCallback;
    uint16_t framesPerTick;
    // Phase steps are floor(f * 2^24 / rate): at 44100 Hz, 440 * 16777216 / 44100 = 167391.27
    // gives 167391, and 1 Hz gives 380.
    uint32_t step1Hz;
    uint32_t step440Hz;
    uint32_t step4095Hz;
};

// Lets gtest print a failing case by its name rather than its raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

constexpr RateCase RateCases[] = {
    {"Lowest22050", 22050, 1024, 441, 760, 334783, 3115768},
    {"Program44100", 44100, 2048, 882, 380, 167391, 1557884},
    {"Session48000", 48000, 2229, 960, 349, 153791, 1431306},
    {"Studio96000", 96000, 4458, 1920, 174, 76895, 715653},
    {"Highest192000", 192000, 8916, 3840, 87, 38447, 357826},
};

using RateTablesTest = EngineCaseTest<RateCase>;

TEST_P(RateTablesTest, FollowTheFormulasAtTheRate) {
    const RateCase& c = GetParam();
    const auto engine = std::make_unique<Engine>(c.rate);
    EXPECT_EQ(engine->SampleRate, c.rate);
    EXPECT_EQ(engine->FramesPerCallback, c.framesPerCallback);
    EXPECT_EQ(engine->FramesPerTick, c.framesPerTick);
    // A frequency of 0 maps to a step of 0 at every rate.
    EXPECT_EQ(engine->FrequencyTable[0], 0u);
    EXPECT_EQ(engine->FrequencyTable[1], c.step1Hz);
    EXPECT_EQ(engine->FrequencyTable[440], c.step440Hz);
    EXPECT_EQ(engine->FrequencyTable[4095], c.step4095Hz);
    // A4 on the keys is 440 Hz at every rate.
    EXPECT_EQ(engine->NoteToPhaseStep(NoteTable[9], 4), c.step440Hz);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateTablesTest, ::testing::ValuesIn(RateCases), CaseName{});

// A note whose envelopes move every stage, and whose volume step splits ticks unevenly.
NoteInstrument BusyNote() {
    NoteInstrument n{};
    n.Curves[Osc1WaveformCurve] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    n.Curves[Osc1StrengthCurve] = {255, 200, 150, 100, 50, 100, 150, 200, 255};
    n.Curves[Osc2WaveformCurve] = {255, 0, 255, 0, 255, 0, 255, 0, 255};
    n.Curves[Osc2StrengthCurve] = {128, 128, 128, 128, 128, 128, 128, 128, 128};
    n.Envelopes = {{{0, 200, 7, 180, 3, 90, 0, 0, 0, 255},
                    {0, 200, 5, 150, 0, 0, 0, 0, 0, 255},
                    {0, 100, 9, 120, 0, 0, 0, 0, 0, 255},
                    {0, 60, 4, 200, 0, 0, 0, 0, 0, 255},
                    {0, 127, 6, 100, 0, 0, 0, 0, 0, 255}}};
    // A negative detune, so the second oscillator's handling of signed detune is exercised too.
    n.Osc2Detune = -1;
    return n;
}

std::unique_ptr<Engine> Started(const NoteInstrument& n, uint32_t rate) {
    auto engine = std::make_unique<Engine>(rate);
    // Curve slot c goes to oscillator c / 2 and curve kind c % 2, so slots 2 and 3 fill the second
    // oscillator's two curves.
    for (unsigned c = 0; c < CurveSlotCount; ++c) engine->Voices[0].Curve(c / 2, c % 2).Assign(n.Curves[c]);
    engine->Voices[0].Osc2Detune = n.Osc2Detune;
    // Curves and detune are in place before StartNote, the same order the program's own engine is
    // set up in further down.
    engine->StartNote(engine->NoteToPhaseStep(NoteTable[9], 4), n.Envelopes);
    return engine;
}

// Cycles through the block sizes and clips the last block to what is left: with {883} at 44100 Hz,
// 13230 frames become 14 blocks of 883 and a final one of 868. Each frame is four bytes.
std::vector<uint8_t> InBlocks(Engine& engine, uint32_t frames, const std::vector<uint32_t>& blocks) {
    std::vector<uint8_t> out(std::size_t{frames} * 4);
    uint32_t done = 0;
    for (std::size_t k = 0; done < frames; ++k) {
        const uint32_t block = std::min(blocks[k % blocks.size()], frames - done);
        engine.Render(out.data() + std::size_t{done} * 4, block);
        done += block;
    }
    return out;
}

struct SplitCase {
    const char* name;
    std::vector<uint32_t> blocks;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// 881 is one frame short of a 44100 Hz tick, 960 is exactly a 48000 Hz tick, and 3000 spans
// several, so block edges fall both on and off tick boundaries.
const SplitCase SplitCases[] = {
    {"OneFrameAtATime", {1}},
    {"HostBlocksOf64", {64}},
    {"RaggedBlocksSplittingTicks", {1, 881, 2, 960, 7, 3000, 13}},
    {"OneTickAndOneFrameMore", {883}},
};

using SplitTest = EngineCaseTest<SplitCase>;

// The reference is the offline render in one piece: an engine of its own per note.
TEST_P(SplitTest, SoundsTheSameAsTheNoteRenderedInOnePiece) {
    const NoteInstrument note = BusyNote();
    for (const uint32_t rate : {44100u, 48000u}) {
        // 0.3 seconds: 13230 frames at 44100 Hz and 14400 at 48000 Hz.
        const uint32_t frames = 3 * rate / 10;
        std::vector<uint8_t> whole(std::size_t{frames} * 4);
        // The reference takes its step from a fresh Engine at that rate and renders the whole note
        // in one call.
        OfflineNote(note, Engine(rate).NoteToPhaseStep(NoteTable[9], 4), rate).Render(whole.data(), frames);
        const auto engine = Started(note, rate);
        EXPECT_TRUE(InBlocks(*engine, frames, GetParam().blocks) == whole) << "at " << rate << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, SplitTest, ::testing::ValuesIn(SplitCases), CaseName{});

using InstanceTest = EngineTest;

TEST_F(InstanceTest, TwoEnginesInterleavedEachSoundAsAlone) {
    NoteInstrument other = BusyNote();
    other.Curves[Osc1WaveformCurve] = {255, 200, 150, 100, 50, 0, 50, 100, 150};
    other.Osc2Detune = 2;
    constexpr uint32_t Frames = 20000;
    const auto a = Started(BusyNote(), 44100);
    const auto b = Started(other, 96000);
    std::vector<uint8_t> outA(Frames * 4), outB(Frames * 4);
    // 20000 is 40 blocks of 500, so both engines get whole blocks, taking turns call by call at
    // different rates; any shared state would show in either output.
    for (uint32_t done = 0; done < Frames; done += 500) {
        a->Render(outA.data() + done * 4, 500);
        b->Render(outB.data() + done * 4, 500);
    }
    std::vector<uint8_t> aloneA(Frames * 4), aloneB(Frames * 4);
    OfflineNote(BusyNote(), Engine(44100).NoteToPhaseStep(NoteTable[9], 4), 44100).Render(aloneA.data(), Frames);
    OfflineNote(other, Engine(96000).NoteToPhaseStep(NoteTable[9], 4), 96000).Render(aloneB.data(), Frames);
    EXPECT_TRUE(outA == aloneA);
    EXPECT_TRUE(outB == aloneB);
}

TEST_F(InstanceTest, AnEngineOfItsOwnLeavesTheProgramsEngineAlone) {
    // Read first, so the check compares against whatever earlier work left in the program's engine
    // rather than against zero.
    const uint32_t programEdits = Voices[0].ShapeEdits.load();
    const auto engine = Started(BusyNote(), 48000);
    std::vector<uint8_t> out(4 * 4096);
    engine->Render(out.data(), 4096);
    // Written after rendering, so a later edit is also shown to stay inside this engine.
    engine->Voices[0].Osc1Waveform[3] = 7;   // an edit is the engine's own
    EXPECT_EQ(Voices[0].ShapeEdits.load(), programEdits);
    EXPECT_EQ(Voices[0].Phase, 0u);
    EXPECT_EQ(Voices[0].PhaseStep, 0u);
    EXPECT_EQ(TickCountdown, 0);
    EXPECT_EQ(InstrumentSlots[0].Envelopes[0].StepLength[1], 0);
    // The program's engine keeps its 44100 Hz tick of 882 frames, not the 960 frames of this 48000
    // Hz engine.
    EXPECT_EQ(FramesPerTick, 882);
    EXPECT_NE(engine->Voices[0].ShapeEdits.load(), 0u);
}

// The window's path (SDL's callback on the program's engine) and an engine of its
// own at the program's rate play the same bytes.
TEST_F(InstanceTest, ProgramEngineThroughTheCallbackSoundsAsAnEngineOfItsOwn) {
    const NoteInstrument note = BusyNote();
    // The program's global engine is set up exactly as Started sets up an engine of its own.
    for (unsigned c = 0; c < CurveSlotCount; ++c) Voices[0].Curve(c / 2, c % 2).Assign(note.Curves[c]);
    Voices[0].Osc2Detune = note.Osc2Detune;
    StartNote(NoteToPhaseStep(NoteTable[9], 4), note.Envelopes);
    constexpr int Blocks = 5;
    std::vector<uint8_t> played(std::size_t{Blocks} * FramesPerCallback * 4);
    for (std::size_t k = 0; k < Blocks; ++k) {
        // The callback takes a byte count, four per frame, and a null first argument.
        RenderAudio(nullptr, played.data() + k * FramesPerCallback * 4, FramesPerCallback * 4);
    }
    const auto own = Started(note, EngineConfig::SampleRate);
    std::vector<uint8_t> rendered(played.size());
    // Both engines run at the program's rate, so one Render of Blocks callbacks' worth of frames
    // covers the same span as the five callback calls.
    own->Render(rendered.data(), Blocks * own->FramesPerCallback);
    EXPECT_TRUE(played == rendered);
}

}  // namespace
