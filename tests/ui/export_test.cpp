// The window's note export: Ctrl+E from any focus and "Export note…" in the
// editor page's menu open the save dialog with the proposed name; the file holds
// the first key press's render and the instrument's line; silence and unwritable paths give a message.
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

#include "instrument/InstrumentText.h"
#include "tests/export/export_support.h"
#include "tests/ui/ui_fixture.h"
#include "ui/exporter.h"

namespace {

// What the injected dialog was asked, and what it answers.
struct DialogProbe {
    // `calls` counts the dialog's invocations, and `caption`, `proposed` and `filters` keep the
    // last call's arguments. `answer` is the path returned, where an empty one means cancelled,
    // and `answerFilter` is written to the selected filter only when it is not empty.
    int calls = 0;
    QString caption;
    QString proposed;
    QString filters;
    QString answer;
    QString answerFilter;
};

// Counts the message boxes and keeps the last one's text.
struct MessageProbe {
    int calls = 0;
    QString text;
};

// A copy of the default note instrument, which tests edit field by field to match what they did in
// the window.
ksynth::NoteInstrument StartInstrument() {
    ksynth::NoteInstrument instrument = export_support::DefaultNoteInstrument();
    return instrument;
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT

private:
    DialogProbe dialog_;
    MessageProbe message_;
    // Exported files go into this temporary directory, which is checked once in initTestCase.
    QTemporaryDir folder_;

    // Resets both probes and installs the dialog and message-box lambdas on the form's exporter,
    // so it must run after the form exists. The lambdas capture `this`, so the probes stay
    // readable from each test.
    void Probe() {
        dialog_ = DialogProbe{};
        message_ = MessageProbe{};
        Form1->NoteExporter()->SetFileDialog(
            [this](QWidget*, const QString& caption, const QString& proposed, const QString& filters, QString* selected) {
                ++dialog_.calls;
                dialog_.caption = caption;
                dialog_.proposed = proposed;
                dialog_.filters = filters;
                // When answerFilter is empty, whatever filter the exporter passed in is left as it
                // was.
                if (!dialog_.answerFilter.isEmpty()) *selected = dialog_.answerFilter;
                return dialog_.answer;
            });
        Form1->NoteExporter()->SetMessageBox([this](QWidget*, const QString&, const QString& text) {
            ++message_.calls;
            message_.text = text;
        });
    }

    static QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

private slots:
    void initTestCase() {
        ksynth::BuildTables();
        QVERIFY(folder_.isValid());
    }
    void init() {
        QVERIFY(NewActiveFormOnInstrumentPage());
        Probe();
    }
    void cleanup() { DeleteForm(); }

    void ctrlEFromAnyFocus_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("a scroll bar") << "ScrollBar3";
        QTest::newRow("a tab") << "TabControl2";
        QTest::newRow("a check box") << "CheckBox1";
    }

    // Focus is put on a part of each kind of control, and Ctrl+E must still open the dialog
    // exactly once. An unchanged NoteValue shows that the E was not taken as a note key.
    void ctrlEFromAnyFocus() {
        QFETCH(QString, control);
        QWidget* widget = FocusPart(control);
        QVERIFY(widget);
        widget->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
        const uint8_t noteBefore = Page()->Store.NoteValue;

        QTest::keyClick(widget, Qt::Key_E, Qt::ControlModifier);

        QCOMPARE(dialog_.calls, 1);
        QCOMPARE(dialog_.caption, QString("Export note"));
        QVERIFY(dialog_.filters.contains("*.wav"));
        QVERIFY(dialog_.filters.contains("*.flac"));
        // The E of Ctrl+E plays no note.
        QCOMPARE(Page()->Store.NoteValue, noteBefore);
    }

    void menuEntryShowsTheShortcutAndExports() {
        QAction* entry = nullptr;
        for (QAction* action : Page()->Menu()->actions()) {
            // If several entries match the text, the last match is kept.
            if (action->text() == QString("Export note…")) entry = action;
        }
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(entry->shortcut().toString(QKeySequence::NativeText), QString("Ctrl+E"));
        QVERIFY(entry->isShortcutVisibleInContextMenu());

        // A right click on the page, then a click on the entry. The pointer goes to the page first,
        // as a mouse's does: Qt 6.8's menu, unlike 6.4's, takes a click only once the pointer has
        // moved away from where the menu opened, and with no pointer seen yet nothing counts as moved.
        QWidget* page = Form1->TInst;
        // The page and menu are reached with QTest mouse events at this fixed point.
        const QPoint at(5, 300);
        QTest::mouseMove(page, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
        QApplication::sendEvent(page, &event);
        QMenu* menu = Page()->Menu();
        QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QCOMPARE(dialog_.calls, 1);
    }

    void proposedName_data() {
        QTest::addColumn<int>("item");        // "Octave" item index: "1" is 0
        QTest::addColumn<QString>("how");     // mouse:<key>, computer key, midi, none
        QTest::addColumn<QString>("name");
        // The rows show that a key named ...0 sounds in the selected octave, and ButtonBu one
        // octave above it: item 5, "6", gives B7.
        QTest::newRow("ButtonA0 at item 4") << 3 << "mouse:ButtonA0" << "tonare-A4.wav";
        QTest::newRow("ButtonCS0 at item 2") << 1 << "mouse:ButtonCS0" << "tonare-C#2.wav";
        QTest::newRow("ButtonBu at item 6") << 5 << "mouse:ButtonBu" << "tonare-B7.wav";
        QTest::newRow("computer key Y at item 3") << 2 << "key" << "tonare-A3.wav";
        // The expected name does not depend on the Octave item, as item 1 still gives A#6.
        QTest::newRow("MIDI A sharp 6 at item 1") << 0 << "midi" << "tonare-A#6.wav";
        // Before any note, the name uses A and the selected octave.
        QTest::newRow("before the first note, item 4") << 3 << "none" << "tonare-A4.wav";
        QTest::newRow("before the first note, item 1") << 0 << "none" << "tonare-A1.wav";
    }

    void proposedName() {
        QFETCH(int, item);
        QFETCH(QString, how);
        QFETCH(QString, name);
        ClickIndicator(Page()->RadioGroup1->Item(item));
        // mid(6) removes the "mouse:" prefix to leave the key's object name.
        if (how.startsWith("mouse:")) QTest::mouseClick(Control<PianoKey>(how.mid(6)), Qt::LeftButton);
        if (how == "key") QTest::keyClick(Page()->ScrollBarO2DT, Qt::Key_Y);
        if (how == "midi") Form1->MidiNoteOn(nullptr, 10, 6);

        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialog_.calls, 1);
        QCOMPARE(FileName(dialog_.proposed), name);
        // With no folder saved yet, the proposed path lies in the user's music location.
        QCOMPARE(QFileInfo(dialog_.proposed).absolutePath(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)).absolutePath());
    }

    // After a saved export, the next proposal keeps that file's folder and takes its name from the
    // newest key press, even though the second dialog is cancelled.
    void lastFolderStaysProposed() {
        QDir(folder_.path()).mkpath("chosen");
        dialog_.answer = folder_.filePath("chosen/first.wav");
        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(QFile::exists(dialog_.answer));
        QTest::mouseClick(Control<PianoKey>("ButtonCS0"), Qt::LeftButton);
        dialog_.answer.clear();   // cancelled
        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialog_.proposed, folder_.filePath("chosen/tonare-C#1.wav"));
    }

    void fileEqualsTheFirstKeyPressRender_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("major");
        // `written` is the file expected on disk and `major` its libsndfile major format. A typed
        // extension decides the format, and a name without one takes the chosen filter's
        // extension, so "c" becomes c.flac.
        QTest::newRow("wav") << "a.wav" << "" << "a.wav" << int(SF_FORMAT_WAV);
        QTest::newRow("flac typed, WAV chosen") << "b.flac" << "" << "b.flac" << int(SF_FORMAT_FLAC);
        QTest::newRow("no extension, FLAC chosen") << "c" << "FLAC audio (*.flac)" << "c.flac" << int(SF_FORMAT_FLAC);
    }

    void fileEqualsTheFirstKeyPressRender() {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(int, major);
        // An edited instrument: detune, a curve point and the volume's repeat.
        ClickIndicator(Page()->RadioGroup1->Item(3));
        Page()->ScrollBarO2DT->setValue(-5);
        // A position set from code raises no Scroll, so the detune handler is called directly to
        // write -5.
        Page()->ScrollBarO2DTScroll(Page()->ScrollBarO2DT, -5);
        // A page step down moves Waveform point 2 of oscillator 1 from 255 to 239, the 255 - 16
        // expected below.
        Page()->CurveBars[2]->triggerAction(QAbstractSlider::SliderPageStepSub);
        CheckBox2Click_on();
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);
        // A note sounds a while before the export.
        QTest::qWait(50);

        dialog_.answer = folder_.filePath(answer);
        dialog_.answerFilter = filter;
        // Ctrl+E is sent to the Invert box, which is yet another focus the shortcut must work
        // from.
        QTest::keyClick(Page()->InvertBox, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(message_.calls, 0);

        const export_support::SoundFile file = export_support::ReadSoundFile(folder_.filePath(written).toStdString());
        QVERIFY(file.Opened);
        QCOMPARE(file.Info.format & SF_FORMAT_TYPEMASK, major);
        QCOMPARE(file.Title, std::string("A4"));
        // The comment is the line of the window's instrument.
        Instrument edited = DefaultInstrument;
        edited.Osc2Detune = -5;
        edited.OscillatorCurves[0].Waveform[2] = 255 - 16;
        edited.Envelopes[0].Repeat = 255;
        const InstrumentTextResult carried = InstrumentFromText(file.Comment);
        QVERIFY(std::holds_alternative<Instrument>(carried));
        QVERIFY(std::get<Instrument>(carried) == edited);

        ksynth::NoteInstrument instrument = StartInstrument();
        instrument.Osc2Detune = -5;
        instrument.Curves[ksynth::Osc1WaveformCurve][2] = 255 - 16;
        instrument.Envelopes[0].Repeat = 255;
        // 128 ticks of 882 frames each: 128 × 882 = 112896 frames.
        const uint32_t frames = 128 * 882;   // repeating volume: the longest envelope's 128 ticks
        QCOMPARE(file.Info.frames, sf_count_t{frames});
        // The audio device is stopped and must close within five seconds before the reference
        // render is computed.
        SDLaudio::DeviceStop();
        QVERIFY(SDLaudio::DeviceClose(std::chrono::seconds(5)));
        const std::vector<int16_t> expected =
            export_support::KeyPressFrames(instrument, ksynth::FrequencyTable[440], frames);
        // The file must equal the reference key-press render sample for sample.
        QVERIFY(file.Samples == expected);
        QFile::remove(folder_.filePath(written));
    }

    void silentNoteGivesAMessageAndNoDialog() {
        // With all ten Volume fields at 0 the note is silent, so the exporter must report it
        // before asking for a path, and no file may appear.
        Page()->Store.Envelopes[0] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        dialog_.answer = folder_.filePath("silent.wav");
        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialog_.calls, 0);
        QCOMPARE(message_.calls, 1);
        QVERIFY(message_.text.contains("silent"));
        QVERIFY(!QFile::exists(dialog_.answer));
    }

    // The message carries the system's reason for the failed write. A later key press and export
    // must then write normally, without a second message.
    void unwritablePathGivesTheReasonAndTheProgramGoesOn() {
        dialog_.answer = "/proc/tonare.wav";
        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(message_.calls, 1);
        QCOMPARE(message_.text, QString("Could not write “/proc/tonare.wav”: No such file or directory."));
        QVERIFY(!QFile::exists(dialog_.answer));

        dialog_.answer = folder_.filePath("after.wav");
        QTest::mouseClick(Control<PianoKey>("ButtonC0"), Qt::LeftButton);
        QTest::keyClick(Form1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(message_.calls, 1);
        QVERIFY(QFile::exists(dialog_.answer));
        QFile::remove(dialog_.answer);
    }

private:
    // Shows Volume first, so the Repeat box acts on envelope 0, then ticks it and checks that 255
    // was stored.
    void CheckBox2Click_on() {
        ClickTab(Page()->TabControl2, 0);
        ClickIndicator(Page()->RepeatBox);
        QVERIFY(Page()->Store.Envelopes[0].Repeat == 255);
    }
};

QTEST_MAIN(ExportTest)
#include "export_test.moc"
