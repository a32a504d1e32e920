// The editor in real hosts: jalv.gtk3 (a GTK host, as Ardour is) and jalv.qt5
// (a Qt 5 host) under Xvfb over PipeWire's JACK on a private server, each loading
// the build tree's bundle with its editor. The embedded editor shows the window's
// page with the values the host set (-c); a click on a curve bar moves it as in
// the window and the next note plays the new curve; a click on a piano key plays
// its note through the host; both sample for sample against the offline render.
// And the editor opens and closes 20 times.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#include "audio/AudioDevice.h"
#include "engine/ksynth.h"
#include "lv2/ports.h"
#include "tests/support/jalv_host.h"
#include "tests/support/note_take.h"
#include "tests/support/sound_server.h"
#include "tests/support/tools.h"
#include "tests/support/xvfb.h"
#include "ui/InstrumentEditor.h"
#include "ui/InstrumentModel.h"
#include "ui/ukurvil.h"
#include "ui/window_look.h"

namespace {

constexpr int OpenRounds = 20;
constexpr int EmbedMs = 20000;
constexpr int RedrawMs = 5000;
constexpr int PollMs = 100;
constexpr int SettleMs = 300;
constexpr int ExitMs = 10000;
constexpr QPoint OffScreen(-4000, -4000);

// The controls the host sets at start, and the same on the window's model.
const QStringList HostControls = {"osc1_waveform_4=64", "osc2_detune=-1"};
void SetHostControls(InstrumentModel& model) {
    model.SetCurvePoint(0, ksynth::Waveform, 4, 64);
    model.SetOsc2Detune(-1);
}

// The bar clicked: oscillator 1's third waveform point.
constexpr const char* ClickedBar = "ScrollBar3";
constexpr int ClickedPoint = 2;

// MIDI's A4, the window's A at octave index 4, played through the host's MIDI input.
constexpr uint8_t MidiA4 = 69;
constexpr std::size_t SemitoneA = 9;
constexpr uint8_t A4Octave = 4;
// The piano key clicked: A of the top row, octave offset 2 above the "Octave"
// item "1" selected at start (Octave 0): octave index 2.
constexpr const char* ClickedKey = "ButtonAu";
constexpr uint8_t ClickedKeyOctave = 2;

// The recordings: room for the note to come, then half a second of it.
constexpr uint32_t LeadSeconds = 2;
constexpr uint32_t NoteDivisor = 2;

struct HostCase {
    const char* Name;
    const char* Program;
    bool TakesControls;   // jalv.qt5 takes no options, -c among them
};

const HostCase HostCases[] = {{"gtk3", "jalv.gtk3", true}, {"qt5", "jalv.qt5", false}};

// jalv.qt5 names its JACK client after the plugin.
constexpr const char* PluginName = "TONARE Wave Generator";

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.Program;
}

std::string CaseName(const ::testing::TestParamInfo<HostCase>& info) {
    return info.param.Name;
}

// The X server and Qt on it, for the whole program: the window's page is drawn
// on the same display as the host's editor.
tonare_test::Xvfb* Server() {
    return tonare_test::ProcessXvfb();
}

QApplication* App() {
    static int argc = 1;
    static char name[] = "lv2_jalv_editor_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return app;
}

// The editor's own window, a child of the host's, at the page's size, from the
// display's window tree.
struct Embedded {
    WId Id = 0;
};

std::optional<Embedded> FindEditor(const QProcessEnvironment& env) {
    const QString tree = QString::fromLocal8Bit(tonare_test::RunTool("xwininfo", {"-root", "-tree"}, env, ExitMs).out);
    const QRegularExpression line(QString(R"((0x[0-9a-f]+) .*\("tonare-lv2-editor" "tonare-lv2-editor"\)\s+%1x%2\+)")
                                      .arg(look::PageSize.width())
                                      .arg(look::PageSize.height()));
    const QRegularExpressionMatch match = line.match(tree);
    if (!match.hasMatch()) return std::nullopt;
    return Embedded{static_cast<WId>(match.captured(1).toULongLong(nullptr, 16))};
}

std::optional<Embedded> WaitForEditor(const tonare_test::JalvHost& host) {
    std::optional<Embedded> editor;
    tonare_test::WaitUntil(
        [&] {
            editor = FindEditor(host.Environment());
            return editor.has_value() || !host.Running();
        },
        EmbedMs, PollMs);
    return editor;
}

QImage Pixels(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// Waits until the embedded editor shows `expected`; saves both images when it never does.
bool ShowsPage(const Embedded& editor, const QImage& expected, const QString& name) {
    QImage shown;
    const bool same = tonare_test::WaitUntil(
        [&] {
            shown = Pixels(App()->primaryScreen()->grabWindow(editor.Id).toImage());
            return shown == expected;
        },
        RedrawMs, PollMs);
    if (!same) {
        QDir().mkpath(TONARE_ARTIFACTS);
        shown.save(QDir(TONARE_ARTIFACTS).filePath(name + "-editor.png"));
        expected.save(QDir(TONARE_ARTIFACTS).filePath(name + "-window.png"));
    }
    return same;
}

// Where the window `id` is on the screen now, from xwininfo.
std::optional<QPoint> PlaceOf(const QProcessEnvironment& env, WId id) {
    const QString info = QString::fromLocal8Bit(
        tonare_test::RunTool("xwininfo", {"-id", QString::number(id)}, env, ExitMs).out);
    const QRegularExpression x(R"(Absolute upper-left X:\s+(-?\d+))"), y(R"(Absolute upper-left Y:\s+(-?\d+))");
    const QRegularExpressionMatch mx = x.match(info), my = y.match(info);
    if (!mx.hasMatch() || !my.hasMatch()) return std::nullopt;
    return QPoint(mx.captured(1).toInt(), my.captured(1).toInt());
}

// A user's click at `point` of the page, through the X server. A host may still
// move the editor into its own window after it first shows: the click waits for
// the editor to stay in one place.
bool Click(const tonare_test::JalvHost& host, const Embedded& editor, QPoint point) {
    std::optional<QPoint> place = PlaceOf(host.Environment(), editor.Id);
    const bool settled = tonare_test::WaitUntil(
        [&] {
            const std::optional<QPoint> now = PlaceOf(host.Environment(), editor.Id);
            const bool still = now && now == place;
            place = now;
            return still;
        },
        RedrawMs, SettleMs);
    if (!settled) return false;
    const QPoint at = *place + point;
    return tonare_test::RunTool("xdotool",
                                {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"},
                                host.Environment(), ExitMs)
               .exitCode == 0;
}

// A point of `bar` where a click moves it, found by clicking the window's own bar.
std::optional<QPoint> ClickOnWindowsBar(QScrollBar* bar) {
    const int before = bar->value();
    for (double along : {0.75, 0.25, 0.9, 0.1}) {
        const QPoint point = bar->orientation() == Qt::Vertical ? QPoint(bar->width() / 2, int(bar->height() * along))
                                                                : QPoint(int(bar->width() * along), bar->height() / 2);
        QTest::mouseClick(bar, Qt::LeftButton, {}, point);
        if (bar->value() != before) return point;
    }
    return std::nullopt;
}

// A host with the plugin's editor on a private PipeWire server, and the window
// whose page it must look like.
class JalvEditorTest : public ::testing::TestWithParam<HostCase> {
protected:
    static void SetUpTestSuite() {
        if (Server()->Running()) App();
    }

    void SetUp() override {
        ASSERT_TRUE(Server()->Running()) << Server()->Error().toStdString();
        ASSERT_TRUE(folder_.isValid());
        server_ = std::make_unique<tonare_test::SoundServer>(tonare_test::ServerKind::PipeWire, folder_.path());
        ASSERT_TRUE(server_->Start()) << server_->Log().toStdString();
        QProcessEnvironment env = server_->ClientEnvironment(Server()->Environment());
        env.insert("QT_SCALE_FACTOR", "1");
        host_ = std::make_unique<tonare_test::JalvHost>(env, TONARE_LV2_PATH);
    }

    void TearDown() override {
        if (host_ && host_->Running()) {
            EXPECT_TRUE(host_->Terminate()) << host_->Log().toStdString();
        }
        window_.reset();
        if (window_opened_) SDLaudio::DeviceClose(std::chrono::seconds(5));
    }

    // The window with its "Instrument Editor" page in front.
    TForm1& Window() {
        if (!window_) {
            ksynth::BuildTables();
            window_ = std::make_unique<TForm1>();
            window_opened_ = true;
            SDLaudio::DeviceWaitSettled(std::chrono::seconds(10));
            // Off the screen, so that it covers none of the host's window.
            window_->move(OffScreen);
            window_->show();
            window_->PageControl2->SetActivePage(window_->TInst);
            QCoreApplication::processEvents();
        }
        return *window_;
    }
    QImage WindowsPage() {
        QCoreApplication::processEvents();
        return Pixels(Window().Editor()->grab().toImage());
    }
    QString ImageName(const char* step) const {
        return QString("jalv-%1-%2").arg(GetParam().Name, step);
    }

    QTemporaryDir folder_;
    std::unique_ptr<tonare_test::SoundServer> server_;
    std::unique_ptr<tonare_test::JalvHost> host_;

private:
    std::unique_ptr<TForm1> window_;
    bool window_opened_ = false;
};

TEST_P(JalvEditorTest, ShowsTheHostsValuesAndABarClickPlaysInTheNextNote) {
    const QStringList controls = GetParam().TakesControls ? HostControls : QStringList();
    ASSERT_TRUE(host_->Start(tonare_lv2::PluginUri, controls, GetParam().Program, PluginName))
        << host_->Log().toStdString();
    const std::optional<Embedded> editor = WaitForEditor(*host_);
    ASSERT_TRUE(editor) << host_->Log().toStdString();

    // The host's values on the bars, labels and preview, exactly as the window shows them.
    InstrumentModel& model = *Window().Editor()->Model();
    if (GetParam().TakesControls) SetHostControls(model);
    EXPECT_TRUE(ShowsPage(*editor, WindowsPage(), ImageName("start")));

    // The same click on both pages moves both bars alike.
    auto* bar = Window().Editor()->findChild<QScrollBar*>(ClickedBar);
    ASSERT_NE(bar, nullptr);
    const uint8_t before = model.CurvePoint(0, ksynth::Waveform, ClickedPoint);
    const std::optional<QPoint> point = ClickOnWindowsBar(bar);
    ASSERT_TRUE(point) << "no click moves the window's bar";
    ASSERT_NE(model.CurvePoint(0, ksynth::Waveform, ClickedPoint), before);
    ASSERT_TRUE(Click(*host_, *editor, bar->mapTo(Window().Editor(), *point)));
    EXPECT_TRUE(ShowsPage(*editor, WindowsPage(), ImageName("clicked")));

    // The next note through the host is the window's instrument, as the offline render plays it.
    const uint32_t rate = server_->Rate();
    const uint32_t noteFrames = rate / NoteDivisor;
    const std::vector<int32_t> expected =
        tonare_test::OfflineNoteSamples(model.Value(), rate, SemitoneA, A4Octave, noteFrames);
    const tonare_test::JackRecording take = tonare_test::PlayAndRecord(
        TONARE_JACK_NOTE_CLIENT, *host_, MidiA4, noteFrames, LeadSeconds * rate + noteFrames,
        QDir(folder_.path()).filePath("note.f32"));
    ASSERT_TRUE(take.complete) << take.log.toStdString() << "\n--- jalv:\n" << host_->Log().toStdString();
    const tonare_test::TakeCheck check = tonare_test::CheckTake(take.samples, expected);
    EXPECT_EQ(check.fractional, 0u);
    ASSERT_TRUE(check.sounded) << host_->Log().toStdString();
    EXPECT_EQ(static_cast<int64_t>(check.noteFrame), take.noteFrame);
    ASSERT_TRUE(check.whole);
    EXPECT_EQ(check.wrong, 0u) << "samples unlike the render, the first at frame " << check.firstWrong;
}

TEST_P(JalvEditorTest, APianoKeyClickPlaysItsNoteThroughTheHost) {
    ASSERT_TRUE(host_->Start(tonare_lv2::PluginUri, {}, GetParam().Program, PluginName)) << host_->Log().toStdString();
    const std::optional<Embedded> editor = WaitForEditor(*host_);
    ASSERT_TRUE(editor) << host_->Log().toStdString();
    QWidget* key = Window().Editor()->findChild<QWidget*>(ClickedKey);
    ASSERT_NE(key, nullptr);
    const QPoint keyCentre = key->mapTo(Window().Editor(), key->rect().center());

    const uint32_t rate = server_->Rate();
    const uint32_t noteFrames = rate / NoteDivisor;
    const std::vector<int32_t> expected =
        tonare_test::OfflineNoteSamples(Window().Editor()->Model()->Value(), rate, SemitoneA, ClickedKeyOctave,
                                        noteFrames);
    bool clicked = false;
    const tonare_test::JackRecording take =
        tonare_test::Record(TONARE_JACK_NOTE_CLIENT, *host_, LeadSeconds * rate + noteFrames,
                            QDir(folder_.path()).filePath("key.f32"),
                            [&] { clicked = Click(*host_, *editor, keyCentre); });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(take.complete) << take.log.toStdString() << "\n--- jalv:\n" << host_->Log().toStdString();
    const tonare_test::TakeCheck check = tonare_test::CheckTake(take.samples, expected);
    EXPECT_EQ(check.fractional, 0u);
    ASSERT_TRUE(check.sounded) << "the key played nothing\n" << host_->Log().toStdString();
    ASSERT_TRUE(check.whole) << "the note came too late to be recorded whole";
    EXPECT_EQ(check.wrong, 0u) << "samples unlike the render, the first at frame " << check.firstWrong;
}

TEST_P(JalvEditorTest, OpensAndClosesTwentyTimes) {
    for (int round = 0; round < OpenRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(host_->Start(tonare_lv2::PluginUri, {}, GetParam().Program, PluginName)) << host_->Log().toStdString();
        EXPECT_TRUE(WaitForEditor(*host_)) << host_->Log().toStdString();
        EXPECT_TRUE(host_->Terminate()) << host_->Log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, JalvEditorTest, ::testing::ValuesIn(HostCases), CaseName);

}  // namespace
