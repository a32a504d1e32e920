// Undo and redo over the history: a step made by its push, tabs brought forward,
// redo cleared, the 100-step limit, the keys from any focus and the menu.
#include <SDL.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTextEdit>
#include <QUndoStack>

#include "audio/SDLaudio.h"
#include "tests/ui/history_view.h"
#include "live/LiveSynth.h"
#include "ui/InstrumentModel.h"

namespace {

// One edit made through the history alone, on a model of its own, and the
// value it sets, read back from the model.
struct PushCase {
    // Printed as the QVERIFY2 message, so a failure names the case.
    const char* name;
    // Calls a History method directly, with no widget or event involved.
    std::function<void(History&)> edit;
    std::function<int(const InstrumentModel&)> read;
    // Checked first, so a case whose start value is wrong fails before the push.
    int before;   // the start instrument's value
    // Expected both right after the push and again after undo then redo.
    int after;
};

// Differs from DefaultInstrument only in Osc2Detune, so replacing the whole instrument can be seen
// as detune going from 0 to 5.
Instrument WithDetune(int8_t detune) {
    Instrument instrument = DefaultInstrument;
    instrument.Osc2Detune = detune;
    return instrument;
}

const PushCase PushCases[] = {
    {"curve point: Oscillator 2 Strength point 3", [](History& h) { h.EditCurvePoint(1, 11, 100, 0); },
     [](const InstrumentModel& m) { return int(m.CurvePoint(1, ksynth::Strength, 2)); }, 255, 100},
    {"envelope byte: Filter Invert", [](History& h) { h.EditEnvelopeByte(4, InstrumentModel::InvertByte, 255, 0); },
     [](const InstrumentModel& m) { return int(m.Envelope(4).Invert); }, 0, 255},
    {"detune", [](History& h) { h.EditDetune(-16, 0); },
     [](const InstrumentModel& m) { return int(m.Osc2Detune()); }, 0, -16},
    {"New: Oscillator 1", [](History& h) { h.EditOscillator(0, OscillatorShape{}); },
     [](const InstrumentModel& m) { return int(m.Oscillator(0).Waveform[0]); }, 255, 0},
    {"whole instrument", [](History& h) { h.ReplaceInstrument(WithDetune(5), "Paste instrument"); },
     [](const InstrumentModel& m) { return int(m.Osc2Detune()); }, 0, 5},
};

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() { QVERIFY(NewActiveFormOnInstrumentPage()); }
    void cleanup() { DeleteForm(); }

    void pushingAStepMakesItsEdit() {
        // Each case gets its own host widget, synth, model and History, so no case sees another
        // case's steps or signals.
        for (const PushCase& c : PushCases) {
            QWidget host;
            LiveSynth live;
            InstrumentModel model(live, nullptr);
            model.SetInstrument(DefaultInstrument);
            History history(&model, &host);
            QSignalSpy changes(&model, &InstrumentModel::Changed);
            QVERIFY2(c.read(model) == c.before, c.name);

            c.edit(history);
            // The push's redo is the one write: the step made the edit.
            QVERIFY2(changes.count() == 1, c.name);
            QVERIFY2(history.Stack()->count() == 1, c.name);
            QVERIFY2(c.read(model) == c.after, c.name);
            // Undo and redo go straight to the QUndoStack here, not through the window's actions.
            history.Stack()->undo();
            QVERIFY2(c.read(model) == c.before, c.name);
            history.Stack()->redo();
            QVERIFY2(c.read(model) == c.after, c.name);
        }
    }

    void stepOnAHiddenTabSelectsItFirst_data() {
        QTest::addColumn<int>("oscillator");   // the tab edited; the other is then shown
        QTest::addColumn<int>("envelope");
        QTest::addColumn<Edit>("edit");
        const auto key = [](const char* bar) { return Edit([=] { QTest::keyClick(Bar(bar), Qt::Key_Left); }); };
        QTest::newRow("curve bar on Oscillator 2") << 1 << -1 << key("ScrollBar5");
        QTest::newRow("New on Oscillator 1")
            << 0 << -1 << Edit([] { QTest::mouseClick(Form1->NewButton, Qt::LeftButton); });
        QTest::newRow("envelope bar on Filter") << -1 << 4 << key("ScrollBarDv");
        QTest::newRow("Repeat on Pulsewidth") << -1 << 3 << Edit([] { ClickIndicator(Page()->RepeatBox); });
    }

    void stepOnAHiddenTabSelectsItFirst() {
        QFETCH(int, oscillator);
        QFETCH(int, envelope);
        QFETCH(Edit, edit);
        // A row sets oscillator or envelope and gives -1 for the other; e.g. "envelope bar on
        // Filter" (-1, 4) picks TabControl2, edits on tab 4 and switches to tab 0 before undoing.
        TabControl* tabs = oscillator >= 0 ? Page()->TabControl1 : Page()->TabControl2;
        const int edited = oscillator >= 0 ? oscillator : envelope;
        const int other = edited == 0 ? 1 : 0;
        ClickTab(tabs, edited);
        const View before = View::Take();
        edit();
        const View after = View::Take();

        ClickTab(tabs, other);
        Undo();
        // Undo must bring the edited tab forward before it undoes; the View compared next includes
        // both tab indices.
        QCOMPARE(tabs->TabIndex(), edited);
        VERIFY_VIEW(View::Take(), before);

        ClickTab(tabs, other);
        Redo();
        QCOMPARE(tabs->TabIndex(), edited);
        VERIFY_VIEW(View::Take(), after);
    }

    void newEditClearsRedo() {
        QTest::keyClick(Bar("ScrollBarDs"), Qt::Key_Right);   // Volume step 2 length 80
        QTest::keyClick(Bar("ScrollBarDs"), Qt::Key_Right);
        Undo();
        QVERIFY(Steps()->canRedo());
        QTest::keyClick(Bar("ScrollBar10"), Qt::Key_Right);   // oscillator 1 Strength point 0: 254
        // The new step on another bar throws away the undone second key press, so Redo has nothing
        // left.
        QVERIFY(!Steps()->canRedo());
        QVERIFY(!Page()->EditHistory()->RedoAction()->isEnabled());
        QCOMPARE(Steps()->count(), 2);
        const View now = View::Take();
        Redo();
        VERIFY_VIEW(View::Take(), now);
        // 80, minus two Right presses, is 78; the undo brings it back to 79, and the redo that is
        // no longer available leaves it there.
        QCOMPARE(Page()->Store.Envelopes[0].Step2Length, uint8_t(79));
    }

    void undoWithNothingLeftDoesNothing() {
        const View start = View::Take();
        // The action and a direct undo() on an empty stack both leave everything as it was.
        Undo();
        Steps()->undo();
        VERIFY_VIEW(View::Take(), start);

        ClickPart(Bar("ScrollBar1"), QStyle::SC_ScrollBarSubLine);
        Undo();
        Undo();
        VERIFY_VIEW(View::Take(), start);
        QCOMPARE(Steps()->count(), 1);
        // The undone click stays on the stack and can still be redone; the second Undo had nothing
        // to undo.
        QVERIFY(Steps()->canRedo());
    }

    void hundredAndFirstStepDropsTheOldest() {
        ScrollBar* bar = Bar("ScrollBarRs");   // Volume step 4 length 0
        // Left moves this bar towards its maximum, so 101 presses take the length from 0 to 101.
        for (int k = 0; k < 101; ++k) QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(bar->value(), 101);
        QCOMPARE(Steps()->count(), 100);
        for (int k = 0; k < 100; ++k) Undo();
        QVERIFY(!Steps()->canUndo());
        // Only 100 steps are kept: the first press (0 to 1) was dropped, so undoing all of them
        // stops at 1.
        QCOMPARE(bar->value(), 1);
        QCOMPARE(Page()->Store.Envelopes[0].Step4Length, uint8_t(1));
        QCOMPARE(Page()->EnvelopeLabels[6]->text(), QString("   1"));
        Undo();
        QCOMPARE(bar->value(), 1);
    }

    void keysWorkFromAnyFocus_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("a curve bar") << "ScrollBar5";
        QTest::newRow("the detune bar") << "ScrollBarO2DT";
        QTest::newRow("an effect bar") << "ScrollBarArpSpeed";
        QTest::newRow("Repeat") << "CheckBox2";
        QTest::newRow("an Octave item") << "RadioGroup1";
        QTest::newRow("New") << "Button1";
        QTest::newRow("Stop") << "Button5";
        QTest::newRow("the envelope tabs") << "TabControl2";
        QTest::newRow("the page tabs") << "PageControl2";
        QTest::newRow("the About text") << "Memo1";
    }

    void keysWorkFromAnyFocus() {
        QFETCH(QString, focus);
        QWidget* target = FocusPart(focus);
        const View before = View::Take();
        ClickPart(Bar("ScrollBar13"), QStyle::SC_ScrollBarSubPage);   // oscillator 1 Strength point 4: 239
        const View after = View::Take();
        // Memo1 sits on the About page, which must be active before it can take focus.
        if (focus == "Memo1") Form1->PageControl2->SetActivePage(Control("TAbout"));
        target->setFocus();
        // Makes sure focus really moved, so the shortcuts are tested from that widget.
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        // Returns to the instrument page before taking a View, since the View grabs the preview
        // image and reads the tabs there.
        if (focus == "Memo1") Form1->PageControl2->SetActivePage(Form1->TInst);
        VERIFY_VIEW(View::Take(), before);
        if (focus == "Memo1") Form1->PageControl2->SetActivePage(Control("TAbout"));
        // Ctrl+Shift+Z and Ctrl+Y must both redo: 255 becomes 239, Ctrl+Z sets it back to 255, and
        // Ctrl+Y sets it to 239 again.
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Page()->Store.OscillatorCurves[0].Strength[3], uint8_t(239));
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Page()->Store.OscillatorCurves[0].Strength[3], uint8_t(255));
        QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        if (focus == "Memo1") Form1->PageControl2->SetActivePage(Form1->TInst);
        VERIFY_VIEW(View::Take(), after);

        // Z and Y are note keys: held with Ctrl they play nothing.
        QCOMPARE(int(Page()->Store.NoteValue), 0);
        // The audio device stays paused, so none of the shortcut keys started a note.
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    }

    void menuNamesTheStepsAndFollowsTheHistory() {
        QMenu* menu = Page()->Menu();
        QAction* undo = Page()->EditHistory()->UndoAction();
        QAction* redo = Page()->EditHistory()->RedoAction();
        // First in the menu, apart from what other features add below them.
        QCOMPARE(menu->actions().value(0), undo);
        QCOMPARE(menu->actions().value(1), redo);
        // The separator after Undo and Redo keeps them apart from whatever other items the menu
        // gets.
        QVERIFY(menu->actions().value(2) && menu->actions().value(2)->isSeparator());
        QVERIFY(undo->isShortcutVisibleInContextMenu());

        // Two steps: New on oscillator tab 0, then a Left press on envelope tab 2; the undo text
        // names only the newer one.
        QTest::mouseClick(Form1->NewButton, Qt::LeftButton);
        ClickTab(Page()->TabControl2, 2);
        QTest::keyClick(Bar("ScrollBarDs"), Qt::Key_Left);
        QCOMPARE(undo->text(), QString("Undo Step 2 Length"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        QCOMPARE(undo->text(), QString("Undo New"));
        QCOMPARE(redo->text(), QString("Redo Step 2 Length"));
        undo->trigger();
        QCOMPARE(redo->text(), QString("Redo New"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->text(), QString("Undo"));
        // After both undos the store is back to the start curves and envelopes, except that
        // EnvelopeTab is 2, the tab selected before the second step.
        QVERIFY(SameStore(Page()->Store, [] {
            ParameterStore start{};
            start.OscillatorCurves = StartCurves;
            start.Envelopes = StartEnvelopes;
            start.EnvelopeTab = 2;
            return start;
        }()));
    }
};

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
