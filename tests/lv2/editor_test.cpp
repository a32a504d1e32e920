// The plugin's editor through its LV2UI_Descriptor in a fake host under Xvfb:
// its own QApplication only when the host has none, opened and closed 20 times;
// host values on the bars, labels and preview; each edit written to its port
// once; "New"; a paste, dropped WAV and FLAC files and a copy; a piano key's
// Note On; undo and redo; and the window's page pixels.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "audio/AudioDevice.h"
#include "engine/ksynth.h"
#include "export/note_export.h"
#include "instrument/Instrument.h"
#include "instrument/InstrumentText.h"
#include "lv2/ports.h"
#include "tests/lv2/editor_host.h"
#include "tests/support/drop.h"
#include "tests/support/xvfb.h"
#include "ui/InstrumentEditor.h"
#include "ui/ukurvil.h"
#include "ui/widgets.h"

namespace {

using tonare_test::EditorHost;
using tonare_test::PortWrite;

// Ports in the instrument line's order after MIDI in and the two outputs (3):
// oscillator 1's 9 waveform points, then its 9 strength points, oscillator 2's
// 18, the five envelopes' 10 bytes each, then "OSC2 Detune".
constexpr uint32_t FirstCurvePort = 3;
constexpr uint32_t StrengthPort1 = FirstCurvePort + 9;
constexpr uint32_t ShownOscillatorPorts = 18;
constexpr uint32_t VolumeAttackStepPort = FirstCurvePort + 36;   // "Volume" envelope, byte 0
constexpr uint32_t VolumeInvertPort = VolumeAttackStepPort + 8;
constexpr uint32_t DetunePort = VolumeAttackStepPort + 50;
constexpr uint32_t InstrumentControls = 87;
constexpr int OpenCloseRounds = 20;

// The X server and Qt's platform, for the whole program.
tonare_test::Xvfb* Server() {
    return tonare_test::ProcessXvfb();
}

QWidget* EditorRoot(const EditorHost& host) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->winId() == host.EditorWindow()) return widget;
    }
    return nullptr;
}

template <typename T = QWidget>
T* Child(const EditorHost& host, const char* name) {
    QWidget* root = EditorRoot(host);
    return root == nullptr ? nullptr : root->findChild<T*>(QString::fromLatin1(name));
}

QImage Preview(const EditorHost& host) {
    return Child(host, "Image1")->grab().toImage();
}

// The editor's Undo action, the one that Ctrl+Z triggers where the editor has the focus.
QAction* UndoAction(const EditorHost& host) {
    QAction* undo = EditorRoot(host)->findChild<QAction*>("UndoAction");
    return undo != nullptr && undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)) ? undo : nullptr;
}

// The control writes (protocol 0) among the host's records, port to value.
std::map<uint32_t, float> ControlWrites(const std::vector<PortWrite>& writes) {
    std::map<uint32_t, float> values;
    for (const PortWrite& write : writes) {
        if (write.Protocol == 0) values[write.Port] = write.Value();
    }
    return values;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server()->Running()) << Server()->Error().toStdString();
    }

    std::unique_ptr<EditorHost> NewHost() {
        auto host = std::make_unique<EditorHost>(Server()->Display().toStdString(), TONARE_EDITOR_MODULE);
        EXPECT_EQ(host->Error(), "");
        return host;
    }
};

// A host with a QApplication of its own, as a Qt host has.
class EditorInQtHostTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        app_ = std::make_unique<QApplication>(argc_, argv_);
        host_ = NewHost();
        ASSERT_TRUE(host_->Open());
        host_->Idle(3);
        host_->Writes().clear();
    }
    void TearDown() override {
        host_.reset();
        app_.reset();
    }

    std::unique_ptr<EditorHost> host_;

private:
    int argc_ = 1;
    char name_[16] = "lv2_editor_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

TEST_F(EditorTest, OpensAndClosesTwentyTimesOnAQApplicationOfItsOwn) {
    std::unique_ptr<EditorHost> host = NewHost();
    for (int round = 0; round < OpenCloseRounds; ++round) {
        ASSERT_EQ(QApplication::instance(), nullptr) << "round " << round;
        ASSERT_TRUE(host->Open()) << "round " << round;
        ASSERT_NE(QApplication::instance(), nullptr);
        EXPECT_EQ(QApplication::platformName(), "xcb");
        EXPECT_EQ(host->Idle(5), 0);
        QWidget* root = EditorRoot(*host);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->isVisible());
        EXPECT_EQ(host->Resized(), root->size());
        host->Close();
    }
    EXPECT_EQ(QApplication::instance(), nullptr);
    // Opening it changes no control: the host's values stand.
    EXPECT_TRUE(host->Writes().empty());

    // Two at once share ours, which goes with the last of them.
    std::unique_ptr<EditorHost> other = NewHost();
    ASSERT_TRUE(host->Open());
    ASSERT_TRUE(other->Open());
    host->Idle();
    host->Close();
    ASSERT_NE(QApplication::instance(), nullptr);
    EXPECT_NE(EditorRoot(*other), nullptr);
    EXPECT_EQ(other->Idle(), 0);
    other->Close();
    EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST_F(EditorInQtHostTest, TwoEditorsShareTheHostsQApplicationAndLeaveIt) {
    QCoreApplication* hosts = QApplication::instance();
    std::unique_ptr<EditorHost> second = NewHost();
    for (int round = 0; round < OpenCloseRounds; ++round) {
        ASSERT_TRUE(second->Open());
        second->Idle();
        second->Close();
        ASSERT_EQ(QApplication::instance(), hosts);
    }
    host_->Close();
    EXPECT_EQ(QApplication::instance(), hosts);
}

TEST_F(EditorTest, RefusesAHostWhoseApplicationHasNoWidgets) {
    int argc = 1;
    char name[] = "lv2_editor_test";
    char* argv[] = {name, nullptr};
    QCoreApplication console(argc, argv);
    std::unique_ptr<EditorHost> host = NewHost();
    EXPECT_FALSE(host->Open());
    EXPECT_EQ(QCoreApplication::instance(), &console);
}

struct HostValueCase {
    const char* Name;
    uint32_t Port;
    float Sent;
    const char* Bar;     // or a box
    const char* Label;   // null for a box
    int Shown;           // bar position, or 0/1 for a box
    bool MovesPreview;
};

const HostValueCase HostValueCases[] = {
    {"waveform point 1", FirstCurvePort, 200, "ScrollBar1", "Label1", 200, true},
    {"strength point 1", StrengthPort1, 7, "ScrollBar10", "LabelST1", 7, true},
    {"past the top, clamped", FirstCurvePort + 3, 1000, "ScrollBar4", "Label4", 255, true},
    {"fraction, rounded", FirstCurvePort + 2, 9.6f, "ScrollBar3", "Label3", 10, true},
    {"volume's first step length", VolumeAttackStepPort, 33, "ScrollBarAs", "LabelAs", 33, false},
    {"detune", DetunePort, -3, "ScrollBarO2DT", "LabelO2DT", -3, false},
    {"invert", VolumeInvertPort, 1, "CheckBox1", nullptr, 1, false},
};

TEST_F(EditorInQtHostTest, AHostValueMovesTheBarLabelAndPreviewAndIsNotWrittenBack) {
    for (const HostValueCase& c : HostValueCases) {
        SCOPED_TRACE(c.Name);
        const QImage before = Preview(*host_);
        host_->PortEvent(c.Port, c.Sent);
        host_->Idle(3);
        if (c.Label == nullptr) {
            ASSERT_NE(Child<QCheckBox>(*host_, c.Bar), nullptr);
            EXPECT_EQ(Child<QCheckBox>(*host_, c.Bar)->isChecked(), c.Shown != 0);
        } else {
            ASSERT_NE(Child<QScrollBar>(*host_, c.Bar), nullptr);
            EXPECT_EQ(Child<QScrollBar>(*host_, c.Bar)->value(), c.Shown);
            EXPECT_EQ(Child<QLabel>(*host_, c.Label)->text().trimmed(), QString::number(c.Shown));
        }
        EXPECT_EQ(Preview(*host_) != before, c.MovesPreview);
        EXPECT_TRUE(host_->Writes().empty());
    }
    // The host's values are no steps of the editor's undo.
    ASSERT_NE(UndoAction(*host_), nullptr);
    EXPECT_FALSE(UndoAction(*host_)->isEnabled());
}

TEST_F(EditorInQtHostTest, ABarStepWritesItsPortOnceAndUndoAndRedoWriteItAgain) {
    host_->PortEvent(FirstCurvePort + 1, 100);
    auto* bar = Child<QScrollBar>(*host_, "ScrollBar2");
    ASSERT_NE(bar, nullptr);
    QTest::keyClick(bar, Qt::Key_Down);
    const int after = bar->value();
    ASSERT_NE(after, 100);
    ASSERT_EQ(host_->Writes().size(), 1u);
    EXPECT_EQ(host_->Writes()[0].Port, FirstCurvePort + 1);
    EXPECT_EQ(host_->Writes()[0].Protocol, 0u);
    EXPECT_EQ(host_->Writes()[0].Value(), static_cast<float>(after));

    host_->Writes().clear();
    QAction* undo = UndoAction(*host_);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(ControlWrites(host_->Writes()), (std::map<uint32_t, float>{{FirstCurvePort + 1, 100.0f}}));
    EXPECT_EQ(host_->Writes().size(), 1u);
    EXPECT_EQ(bar->value(), 100);

    // Redo, on Ctrl+Y as in the window, writes the step's value once more.
    host_->Writes().clear();
    auto* redo = EditorRoot(*host_)->findChild<QAction*>("RedoAction");
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(ControlWrites(host_->Writes()), (std::map<uint32_t, float>{{FirstCurvePort + 1, float(after)}}));
    EXPECT_EQ(host_->Writes().size(), 1u);
    EXPECT_EQ(bar->value(), after);
}

TEST_F(EditorInQtHostTest, NewWritesEveryPointItChangedOnce) {
    std::array<int, ShownOscillatorPorts> before{};
    for (uint32_t k = 0; k < ShownOscillatorPorts; ++k) {
        before[k] = Child<QScrollBar>(*host_, QString("ScrollBar%1").arg(k + 1).toLatin1().constData())->value();
    }
    auto* action = Child<QAction>(*host_, "ActionNewInstrument");
    ASSERT_NE(action, nullptr);
    auto* menu = Child<QWidget>(*host_, "EditorMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(action));
    action->trigger();

    std::map<uint32_t, float> expected;
    for (uint32_t k = 0; k < ShownOscillatorPorts; ++k) {
        const int now = Child<QScrollBar>(*host_, QString("ScrollBar%1").arg(k + 1).toLatin1().constData())->value();
        if (now != before[k]) expected[FirstCurvePort + k] = static_cast<float>(now);
    }
    EXPECT_EQ(ControlWrites(host_->Writes()), expected);
    EXPECT_EQ(host_->Writes().size(), expected.size());
    // 18 random bytes: more than half equal to the old ones has odds below 1e-20.
    EXPECT_GE(expected.size(), ShownOscillatorPorts / 2);
}

// The ways a whole instrument reaches the editor: the clipboard's line, and an
// exported note's file dropped onto the page, as in the window.
enum class Carrier { Paste, DroppedWav, DroppedFlac };
struct CarrierCase {
    const char* Name;
    Carrier Way;
};
const CarrierCase CarrierCases[] = {
    {"pasted line", Carrier::Paste},
    {"dropped WAV", Carrier::DroppedWav},
    {"dropped FLAC", Carrier::DroppedFlac},
};

TEST_F(EditorInQtHostTest, AWholeInstrumentWritesEveryControlAndCopyGivesItBack) {
    // Every value away from the new window's: curve and step bytes flipped in
    // alternate bits, both boxes turned over, the detune at 5.
    Instrument pasted = DefaultInstrument;
    std::map<uint32_t, float> expected;
    uint32_t port = FirstCurvePort;
    for (OscillatorShape& shape : pasted.OscillatorCurves) {
        for (ksynth::CurvePoints* points : {&shape.Waveform, &shape.Strength}) {
            for (uint8_t& point : *points) {
                point ^= 0x5A;
                expected[port++] = point;
            }
        }
    }
    for (ksynth::EnvelopeParams& envelope : pasted.Envelopes) {
        for (std::size_t field = 0; field < ksynth::EnvelopeFields.size(); ++field) {
            uint8_t& byte = envelope.*ksynth::EnvelopeFields[field];
            const bool box = field >= 8;   // "Invert", "Repeat": 0 or 255 on the line, 0 or 1 on the port
            byte = box ? static_cast<uint8_t>(byte == 0 ? 255 : 0) : static_cast<uint8_t>(byte ^ 0x5A);
            expected[port++] = box ? (byte != 0 ? 1.0f : 0.0f) : byte;
        }
    }
    pasted.Osc2Detune = 5;
    expected[port++] = 5;
    ASSERT_EQ(expected.size(), InstrumentControls);
    ASSERT_EQ(port, DetunePort + 1);
    const QString line = QString::fromStdString(InstrumentToText(pasted));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    for (const CarrierCase& c : CarrierCases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the new editor's instrument.
        for (uint32_t control = 0; control < InstrumentControls; ++control) {
            host_->PortEvent(FirstCurvePort + control,
                             static_cast<float>(tonare_lv2::ControlValueOf(DefaultInstrument, control)));
        }
        host_->Idle(3);
        host_->Writes().clear();
        if (c.Way == Carrier::Paste) {
            QApplication::clipboard()->setText(line);
            auto* paste = Child<QAction>(*host_, "ActionPasteInstrument");
            ASSERT_NE(paste, nullptr);
            paste->trigger();
        } else {
            // A note as Ctrl+E exports it, the line in its comment.
            const bool wav = c.Way == Carrier::DroppedWav;
            const QString file = folder.filePath(wav ? "note.wav" : "note.flac");
            const std::vector<int16_t> samples(2 * 100, 1000);
            ASSERT_EQ(soundexport::WriteNote(samples, {9, 4}, line.toStdString(), file.toStdString(),
                                             wav ? soundexport::FileFormat::Wav : soundexport::FileFormat::Flac)
                          .Outcome,
                      soundexport::ExportOutcome::Written);
            ASSERT_TRUE(tonare_test::DropUrls(EditorRoot(*host_), {QUrl::fromLocalFile(file)}));
        }
        EXPECT_EQ(ControlWrites(host_->Writes()), expected);
        EXPECT_EQ(host_->Writes().size(), InstrumentControls);

        QApplication::clipboard()->clear();
        Child<QAction>(*host_, "ActionCopyInstrument")->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), line);
    }
}

TEST_F(EditorInQtHostTest, APianoKeySendsItsNoteOnToTheMidiInput) {
    // The design's key press: ButtonA0 with "Octave" item "4" plays A4, MIDI note 69.
    auto* octave4 = Child<QWidget>(*host_, "RadioGroup1")->findChildren<QAbstractButton*>().at(3);
    ASSERT_EQ(octave4->text(), "4");
    QTest::mouseClick(octave4, Qt::LeftButton);
    auto* key = Child<QAbstractButton>(*host_, "ButtonA0");
    ASSERT_NE(key, nullptr);
    const QImage unlit = key->grab().toImage();
    QTest::mouseClick(key, Qt::LeftButton);
    // The sounding key lights, as in the window.
    EXPECT_NE(key->grab().toImage(), unlit);
    ASSERT_EQ(host_->Writes().size(), 1u);
    const PortWrite& write = host_->Writes()[0];
    EXPECT_EQ(write.Port, 0u);
    EXPECT_EQ(write.Protocol, host_->Map(LV2_ATOM__eventTransfer));
    EXPECT_EQ(write.AtomType(), host_->Map(LV2_MIDI__MidiEvent));
    ASSERT_EQ(write.AtomBody().size(), 3u);
    EXPECT_EQ(write.AtomBody()[0], 0x90);
    EXPECT_EQ(write.AtomBody()[1], 69);
    EXPECT_GT(write.AtomBody()[2], 0);
}

TEST_F(EditorInQtHostTest, ThePageLooksAsTheWindowsPage) {
    // As the program does before it opens its window: the preview draws with the sine table.
    ksynth::BuildTables();
    auto form = std::make_unique<TForm1>();
    SDLaudio::DeviceWaitSettled(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    form->show();
    form->PageControl2->SetActivePage(form->TInst);
    QCoreApplication::processEvents();
    host_->Idle(3);
    const QImage window = form->Editor()->grab().toImage();
    const QImage editor = EditorRoot(*host_)->grab().toImage();
    EXPECT_EQ(editor.size(), window.size());
    EXPECT_TRUE(editor == window);
    form.reset();
}

}  // namespace
