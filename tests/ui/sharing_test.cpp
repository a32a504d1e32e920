// Copy, paste and drop of a whole instrument in the window: Ctrl+C and "Copy
// instrument" put the line on the clipboard from any focus; Ctrl+V and "Paste
// instrument" set it as one undo step with the tabs staying, the controls
// following and the next note starting as that instrument; bad text and files
// that hold no instrument show a message box and change nothing.
#include <QAction>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUndoStack>
#include <QUrl>

#include <sndfile.h>

#include "engine/offline.h"
#include "export/note_export.h"
#include "instrument/InstrumentText.h"
#include "tests/support/drop.h"
#include "tests/ui/shown.h"
#include "tests/ui/ui_fixture.h"
#include "ui/InstrumentModel.h"
#include "ui/history.h"
#include "ui/sharing.h"

namespace {

// docs/instrument-line.md's example, made outside the program (python's base64 and
// zlib.crc32): the default instrument with "Repeat" on "Volume", detune -1.
const QString ExampleLine = QStringLiteral(
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAAAAD_HMvbbg");

// The example line is said to hold the default instrument with these two changes, so comparing a
// decoded instrument with this one checks both fields and that nothing else moved.
Instrument ExampleInstrument() {
    Instrument example = DefaultInstrument;
    example.Envelopes[0].Repeat = BoxChecked;
    example.Osc2Detune = -1;
    return example;
}

// Matched on the exact text of the page's menu entry; null when no entry has it, which callers
// catch with QVERIFY before triggering.
QAction* MenuEntry(const QString& text) {
    for (QAction* action : Page()->Menu()->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// A drag of `urls` onto the window, entered and dropped; true when the window
// accepted the drag.
bool DropUrls(const QList<QUrl>& urls) {
    // Aims the shared helper at the current window, Form1.
    return tonare_test::DropUrls(Form1, urls);
}

// What a key press leaves in the engine for `instrument`: the note start on an
// engine of its own, beside the window's.
EngineSnapshot NoteStartOf(const Instrument& instrument, uint32_t phaseStep) {
    // A separate engine, so starting a note here leaves the window's engine, and any later
    // snapshot of it, untouched.
    const auto engine = std::make_unique<ksynth::Engine>(ksynth::EngineConfig::SampleRate);
    for (unsigned oscillator = 0; oscillator < 2; ++oscillator) {
        engine->Voices[0].Curve(oscillator, ksynth::Waveform).Assign(instrument.OscillatorCurves[oscillator].Waveform);
        engine->Voices[0].Curve(oscillator, ksynth::Strength).Assign(instrument.OscillatorCurves[oscillator].Strength);
    }
    engine->Voices[0].Osc2Detune = instrument.Osc2Detune;
    // Curves and detune go onto voice 0 before StartNote, which takes the pitch step and the
    // envelopes as arguments; the snapshot then holds what a key press on this instrument should
    // leave.
    engine->StartNote(phaseStep, instrument.Envelopes);
    return EngineSnapshot::Take(*engine);
}

// Everything a bad paste or drop must leave as it was.
struct Untouched {
    // The store is compared with SameStore and the rest with ==; steps is the undo stack's count,
    // so a bad input that pushed even one step would show.
    ParameterStore store;
    EngineSnapshot engine;
    Shown shown;
    int steps;

    static Untouched Take() {
        return {Page()->Store, EngineSnapshot::Take(), Shown::Take(), Page()->EditHistory()->Stack()->count()};
    }
    bool operator==(const Untouched& o) const {
        return SameStore(store, o.store) && engine == o.engine && shown == o.shown && steps == o.steps;
    }
};

}  // namespace

// init needs an active window for the Ctrl+C and Ctrl+V slots, and it empties the clipboard so a
// line left over from another slot cannot pass a copy check.
class SharingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }

    void init() {
        QVERIFY(NewActiveFormOnInstrumentPage());
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { DeleteForm(); }

    void ctrlCFromAnyFocusCopiesTheLine_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("a scroll bar") << "ScrollBar3";
        QTest::newRow("a tab") << "TabControl2";
        QTest::newRow("a check box") << "CheckBox1";
        QTest::newRow("the detune bar") << "ScrollBarO2DT";
        QTest::newRow("the About text, all selected") << "Memo1";
    }

    void ctrlCFromAnyFocusCopiesTheLine() {
        QFETCH(QString, control);
        Page()->Model()->SetInstrument(ExampleInstrument());
        QWidget* widget = FocusPart(control);
        QVERIFY(widget);
        // Memo1 lives on the About page, so that page is shown and its text selected; Ctrl+C there
        // must still copy the instrument line, not the selected text.
        if (control == "Memo1") {
            Form1->PageControl2->SetActivePage(Form1->TAbout);
            Form1->Memo1->selectAll();
        }
        widget->setFocus(Qt::OtherFocusReason);
        // Taken after the focus moves, so the check below sees only what Ctrl+C changed: copying
        // adds no undo step and touches neither the store nor the engine.
        const Untouched before = Untouched::Take();

        QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(QGuiApplication::clipboard()->text(), ExampleLine);
        QVERIFY(Untouched::Take() == before);
    }

    void menuEntriesShowTheirKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("copy") << "Copy instrument" << "Ctrl+C";
        QTest::newRow("paste") << "Paste instrument" << "Ctrl+V";
    }

    void menuEntriesShowTheirKeys() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QAction* entry = MenuEntry(text);
        QVERIFY(entry);
        // NativeText gives the shortcut as the platform shows it, and the entry must show it in
        // the context menu too.
        QCOMPARE(entry->shortcut().toString(QKeySequence::NativeText), key);
        QVERIFY(entry->isShortcutVisibleInContextMenu());
    }

    void menuCopyThenMenuPasteInAnotherWindow() {
        Page()->Model()->SetInstrument(ExampleInstrument());
        MenuEntry("Copy instrument")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), ExampleLine);

        // The clipboard outlives the window: a new window, not made active, pastes through its
        // menu entry what the deleted one copied.
        DeleteForm();
        NewFormOnInstrumentPage();
        MenuEntry("Paste instrument")->trigger();
        QVERIFY(Page()->Model()->Value() == ExampleInstrument());
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), QString("Undo Paste instrument"));
    }

    void pasteIsOneStepTheTabsStayAndUndoRestores_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("as copied") << ExampleLine;
        // The paste has to find the line between blank lines, across a CRLF break after 76
        // characters, and after a leading #.
        QTest::newRow("from a chat, with blank lines") << "\n\n" + ExampleLine + "\n\n";
        QTest::newRow("from a mail, wrapped") << ExampleLine.left(76) + "\r\n" + ExampleLine.mid(76);
        QTest::newRow("from a web address") << "#" + ExampleLine;
    }

    void pasteIsOneStepTheTabsStayAndUndoRestores() {
        QFETCH(QString, text);
        // The tabs are moved off their first entries, so ShownOf(example, 1, 0) can check that the
        // paste kept them and filled the controls for those tabs; the preview follows TabControl1
        // to oscillator curves 1.
        ClickTab(Page()->TabControl1, 1);
        ClickTab(Page()->TabControl2, 0);
        const Untouched before = Untouched::Take();
        QGuiApplication::clipboard()->setText(text);

        // Ctrl+V goes to a curve bar rather than the window and still pastes.
        QTest::keyClick(Page()->CurveBars[0], Qt::Key_V, Qt::ControlModifier);

        const Instrument example = ExampleInstrument();
        QVERIFY(Page()->Model()->Value() == example);
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), QString("Undo Paste instrument"));
        QCOMPARE(Page()->TabControl1->TabIndex(), 1);
        QCOMPARE(Page()->TabControl2->TabIndex(), 0);
        QVERIFY(Shown::Take() == ShownOf(example, 1, 0));
        QVERIFY(Page()->Image1->Picture == PreviewOf(example.OscillatorCurves[1]));

        // Ctrl+Z on the same bar brings back everything taken before, the default preview for
        // oscillator curves 1 included.
        QTest::keyClick(Page()->CurveBars[0], Qt::Key_Z, Qt::ControlModifier);
        Untouched undone = before;
        undone.steps = 1;   // the step stays, to be redone
        QVERIFY(Untouched::Take() == undone);
        QVERIFY(Page()->Model()->Value() == DefaultInstrument);
        QVERIFY(Page()->Image1->Picture == PreviewOf(StartCurves[1]));
    }

    void theNextNoteStartsAsThePastedInstrument() {
        // No callback may render between the key press and the look at the engine.
        SDLaudio::DeviceStop();
        // DeviceClose waits up to five seconds and reports whether the device closed; once it is
        // closed, the engine holds just what the key wrote.
        QVERIFY(SDLaudio::DeviceClose(std::chrono::seconds(5)));
        QGuiApplication::clipboard()->setText(ExampleLine);
        QTest::keyClick(Form1, Qt::Key_V, Qt::ControlModifier);
        // Item index 3 with ButtonA0 gives 440 Hz, the step passed to NoteStartOf below.
        ClickIndicator(Page()->RadioGroup1->Item(3));
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);

        // Equal snapshots show the paste reached the engine's curves, detune and envelopes, not
        // only the store.
        QVERIFY(EngineSnapshot::Take() == NoteStartOf(ExampleInstrument(), ksynth::FrequencyTable[440]));
        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep), ksynth::FrequencyTable[440]);
    }

    void badTextShowsWhatIsWrongAndChangesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("not an instrument") << "a warm pad, try it!" << "not a TONARE instrument";
        QTest::newRow("empty clipboard") << "" << "not a TONARE instrument";
        QTest::newRow("wrong checksum") << QString(ExampleLine).replace(40, 1, "B") << "damaged";
        QTest::newRow("cut short") << ExampleLine.left(100) << "cut short";
        // Made outside the program like the example, with "OSC2 Detune" 16 and a matching checksum.
        QTest::newRow("value outside its bar")
            << "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8"
               "AAAAAAAAAAADAUAAAAAAAAAAQLH4khw"
            << "\u201cOSC2 Detune\u201d is 16";
        // "TONARE-1:" is nine characters, so mid(9) keeps the rest of the example after the new
        // prefix.
        QTest::newRow("newer format") << "TONARE-2:" + ExampleLine.mid(9) << "needs a newer TONARE";
    }

    void badTextShowsWhatIsWrongAndChangesNothing() {
        QFETCH(QString, text);
        QFETCH(QString, says);
        // Something to undo, so that a wrong step would show.
        Page()->EditHistory()->ReplaceInstrument(ExampleInstrument(), "Paste instrument");
        const Untouched before = Untouched::Take();
        QGuiApplication::clipboard()->setText(text);
        // Collects the text of each message box opened while it lives; each bad input must open
        // exactly one, and its text must contain the row's words.
        MessageBoxAnswer answer;

        QTest::keyClick(Form1, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(answer.Texts().size(), 1);
        QVERIFY2(answer.Texts()[0].contains(says), qPrintable(answer.Texts()[0]));
        QVERIFY(Untouched::Take() == before);
        QVERIFY(Page()->Model()->Value() == ExampleInstrument());
    }

    void droppingAnExportedFileSetsItsInstrument_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("wav") << "note.wav" << int(soundexport::FileFormat::Wav);
        QTest::newRow("flac") << "note.flac" << int(soundexport::FileFormat::Flac);
    }

    void droppingAnExportedFileSetsItsInstrument() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        // An exported note of the example instrument, as Ctrl+E writes it.
        std::vector<int16_t> samples(2 * 100, 1000);
        // WriteNote is handed the example line with the samples, so the drop below has to read the
        // instrument back out of the file, in both formats.
        QCOMPARE(soundexport::WriteNote(samples, {9, 4}, ExampleLine.toStdString(), path.toStdString(),
                                        static_cast<soundexport::FileFormat>(format))
                     .Outcome,
                 soundexport::ExportOutcome::Written);
        // TabControl2 is moved to 3 first, so ShownOf(..., 0, 3) checks that the drop keeps it.
        ClickTab(Page()->TabControl2, 3);

        QVERIFY(DropUrls({QUrl::fromLocalFile(path)}));

        QVERIFY(Page()->Model()->Value() == ExampleInstrument());
        // The drop lands as one undo step named like a paste, and undoing it returns the default
        // instrument.
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), QString("Undo Paste instrument"));
        QVERIFY(Shown::Take() == ShownOf(ExampleInstrument(), 0, 3));
        Page()->EditHistory()->UndoAction()->trigger();
        QVERIFY(Page()->Model()->Value() == DefaultInstrument);
    }

    void droppingAnyOtherFileShowsWhyAndChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("a text file") << "text" << "is not a sound file";
        QTest::newRow("a sound file of another program") << "wav" << "holds no TONARE instrument";
        QTest::newRow("a sound file whose comment is no instrument") << "commented" << "holds no TONARE instrument";
        QTest::newRow("a file that is gone") << "missing" << "is not a sound file";
        QTest::newRow("no local file") << "remote" << "only from a file on this computer";
    }

    void droppingAnyOtherFileShowsWhyAndChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The default URL names a file that is never written, which serves the "missing" row as it
        // stands.
        QUrl url = QUrl::fromLocalFile(folder.filePath("dropped.wav"));
        if (kind == "text") {
            url = QUrl::fromLocalFile(folder.filePath("line.txt"));
            QFile file(url.toLocalFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A valid line in a text file is still turned down, with a box saying it is not a
            // sound file.
            file.write(ExampleLine.toUtf8());
        } else if (kind == "wav" || kind == "commented") {
            // A two-frame, 16-bit mono WAV at 44100 Hz; only the "commented" row gives it a
            // comment, and neither row writes an instrument line into it.
            SF_INFO info{};
            info.samplerate = 44100;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* file = sf_open(QFile::encodeName(url.toLocalFile()).constData(), SFM_WRITE, &info);
            QVERIFY(file);
            if (kind == "commented") sf_set_string(file, SF_STR_COMMENT, "recorded on the balcony");
            const short frames[2] = {0, 100};
            sf_write_short(file, frames, 2);
            sf_close(file);
        } else if (kind == "remote") {
            // Not a local file, so the box explains that instruments come only from files on this
            // computer.
            url = QUrl("https://example.org/note.wav");
        }
        const Untouched before = Untouched::Take();
        MessageBoxAnswer answer;

        // The window accepts the drag even for these inputs; the refusal comes as one message box
        // and leaves the store, engine, controls and undo count alone.
        QVERIFY(DropUrls({url}));

        QCOMPARE(answer.Texts().size(), 1);
        QVERIFY2(answer.Texts()[0].contains(says), qPrintable(answer.Texts()[0]));
        QVERIFY(Untouched::Take() == before);
    }
};

QTEST_MAIN(SharingTest)
#include "sharing_test.moc"
