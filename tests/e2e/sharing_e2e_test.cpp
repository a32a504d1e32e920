// Two real programs under one Xvfb share an instrument through the X clipboard:
// the first makes a new one ("New") and copies it with Ctrl+C, xclip reads the
// line off the clipboard, the second pastes it with Ctrl+V, and its next note is
// the offline render of that instrument, byte for byte.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cstring>
#include <variant>
#include <vector>

#include "engine/ksynth.h"
#include "instrument/InstrumentText.h"
#include "tests/e2e/window_points.h"
#include "tests/support/program.h"
#include "tests/support/sdl_library.h"
#include "tests/support/tools.h"
#include "tests/support/xvfb.h"

namespace {

constexpr int BlockBytes = 8192;
constexpr std::size_t BlocksCompared = 12;
constexpr Point NewButton{0 + 32, 8};
constexpr unsigned long KeySettleMs = 150;   // for the event loop to handle a key
constexpr int ClipboardMs = 5000;

// The engine as the second program leaves it: `instrument` pasted, then
// ButtonA0 with "Octave" item 4 (440 Hz).
void PlayA440Offline(const Instrument& instrument) {
    using namespace ksynth;
    BuildTables();
    ResetEngine();
    for (unsigned oscillator = 0; oscillator < OscillatorCount; ++oscillator) {
        Voices[0].Curve(oscillator, Waveform).Assign(instrument.OscillatorCurves[oscillator].Waveform);
        Voices[0].Curve(oscillator, Strength).Assign(instrument.OscillatorCurves[oscillator].Strength);
    }
    Voices[0].Osc2Detune = instrument.Osc2Detune;
    StartNote(FrequencyTable[440], instrument.Envelopes);
}

class SharingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(xvfb_.Start()) << xvfb_.Error().toStdString();
        env_ = xvfb_.Environment();
    }

    static void Click(const tonare_test::ProgramUnderTest& program, const QString& window, Point p) {
        program.Click(window, p.x, p.y);
    }

    // Keys typed to `window`, focused first.
    static void Keys(const tonare_test::ProgramUnderTest& program, const QString& window, const QString& keys) {
        program.Xdotool({"windowfocus", "--sync", window});
        program.Xdotool({"key", keys});
        QThread::msleep(KeySettleMs);
    }

    // The clipboard's text as xclip reads it from the X server.
    QByteArray Clipboard() const {
        return tonare_test::RunTool("xclip", {"-o", "-selection", "clipboard"}, env_).out;
    }

    // Destroyed from the bottom up: the programs end before their display.
    QTemporaryDir tmp_;
    tonare_test::Xvfb xvfb_;
    QProcessEnvironment env_;
    tonare_test::ProgramUnderTest first_{TONARE_KURVIL};
    tonare_test::ProgramUnderTest second_{TONARE_KURVIL};
};

TEST_F(SharingEndToEnd, CopiedInOneProgramPastedInAnotherPlaysTheSame) {
    if (QStandardPaths::findExecutable("xclip").isEmpty()) {
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps installs it)";
    }
    const QString firstWindow = first_.StartAndWaitForWindow(tonare_test::WithDiskAudio(env_, tmp_.filePath("first.raw")));
    ASSERT_FALSE(firstWindow.isEmpty()) << "the first window did not show";
    tonare_test::ExpectSdl12(first_.Pid());
    first_.Xdotool({"windowfocus", "--sync", firstWindow});
    Click(first_, firstWindow, InstrumentEditorTab);
    Click(first_, firstWindow, NewButton);
    Keys(first_, firstWindow, "ctrl+c");

    // The line as any other X program gets it.
    QByteArray line;
    tonare_test::WaitUntil([&] { return (line = Clipboard()).startsWith("TONARE-"); }, ClipboardMs);
    const InstrumentTextResult read = InstrumentFromText(line.toStdString());
    ASSERT_TRUE(std::holds_alternative<Instrument>(read)) << "the clipboard holds \"" << line.toStdString() << "\"";
    const Instrument copied = std::get<Instrument>(read);
    ASSERT_FALSE(copied == DefaultInstrument) << "\"New\" left the default instrument";

    const QString secondWindow =
        second_.StartAndWaitForWindow(tonare_test::WithDiskAudio(env_, tmp_.filePath("second.raw")));
    ASSERT_FALSE(secondWindow.isEmpty()) << "the second window did not show";
    ASSERT_NE(secondWindow, firstWindow);
    tonare_test::ExpectSdl12(second_.Pid());
    Keys(second_, secondWindow, "ctrl+v");
    Click(second_, secondWindow, InstrumentEditorTab);
    Click(second_, secondWindow, OctaveItem4);
    Click(second_, secondWindow, KeyA0);

    QElapsedTimer timer;
    timer.start();
    const auto heard = [&] { return tonare_test::SoundingBlocks(tmp_.filePath("second.raw"), BlockBytes); };
    while (heard().size() < BlocksCompared && timer.elapsed() < 15000) QThread::msleep(50);
    const std::vector<QByteArray> blocks = heard();
    ASSERT_GE(blocks.size(), BlocksCompared) << "the second program's key press was not heard";
    PlayA440Offline(copied);
    std::array<uint8_t, BlockBytes> expected{};
    for (std::size_t b = 0; b < BlocksCompared; ++b) {
        ksynth::RenderAudio(nullptr, expected.data(), BlockBytes);
        ASSERT_EQ(0, std::memcmp(expected.data(), blocks[b].constData(), BlockBytes)) << "block " << b << " differs";
    }

    for (auto* program : {&second_, &first_}) {
        const QString window = program == &first_ ? firstWindow : secondWindow;
        Click(*program, window, QuitButton);
        ASSERT_TRUE(program->WaitForExit(10000)) << "Quit did not end a program";
        EXPECT_TRUE(program->ExitedNormally());
        EXPECT_EQ(program->ExitCode(), 0);
    }
}

}  // namespace
