// Undo and redo, what one step is: each kind of edit, one press of the mouse to
// its release, each key and wheel notch; and what makes no step.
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

class HistoryStepsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    // Runs before each test function and before each data row, so every case starts on a new
    // window with an empty history; QVERIFY here fails the case when that window cannot be made.
    void init() { QVERIFY(NewActiveFormOnInstrumentPage()); }
    // Deleting the form after each case drops its undo stack with it, so no steps carry over from
    // one row to the next.
    void cleanup() { DeleteForm(); }

    void eachKindOfStep_data() {
        QTest::addColumn<int>("oscillator");
        QTest::addColumn<int>("envelope");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("name");
        // The helpers build closures and do not look anything up yet: Bar, Page and Form1 are
        // called only when the row's edit runs, after init has made the window, because the data
        // function runs before that.
        const auto key = [](const char* bar, Qt::Key k) { return Edit([=] { QTest::keyClick(Bar(bar), k); }); };
        const auto click = [](const char* bar, QStyle::SubControl part) {
            return Edit([=] { ClickPart(Bar(bar), part); });
        };
        const auto wheel = [](const char* bar) { return Edit([=] { TurnWheel(Bar(bar)); }); };
        // Takes a pointer to a check-box member of EditorControls and applies it to Page() when
        // the edit runs, so the row names the box and not a widget that does not exist yet.
        const auto box = [](QCheckBox* EditorControls::*b) { return Edit([=] { ClickIndicator(Page()->*b); }); };
        const Edit newCurves = [] { QTest::mouseClick(Form1->NewButton, Qt::LeftButton); };

        // Oscillator 1 Waveform 255, 0, 255, ...; oscillator 2 Waveform 0, 128, 128, 128, 0, 128, 0, 255, 0.
        QTest::newRow("curve arrow, Oscillator 1") << 0 << 0 << click("ScrollBar2", QStyle::SC_ScrollBarAddLine)
                                                   << "Oscillator 1 Waveform Point 2";
        QTest::newRow("curve trough, Oscillator 1") << 0 << 0 << click("ScrollBar9", QStyle::SC_ScrollBarSubPage)
                                                    << "Oscillator 1 Waveform Point 9";
        QTest::newRow("curve key, Oscillator 2") << 1 << 0 << key("ScrollBar14", Qt::Key_Right)
                                                 << "Oscillator 2 Strength Point 5";
        QTest::newRow("curve wheel, Oscillator 2") << 1 << 0 << wheel("ScrollBar3") << "Oscillator 2 Waveform Point 3";
        QTest::newRow("envelope key, Volume") << 0 << 0 << key("ScrollBarDs", Qt::Key_Right) << "Step 2 Length";
        QTest::newRow("envelope trough, Oscillator 1")
            << 0 << 1 << click("ScrollBarAv", QStyle::SC_ScrollBarSubPage) << "Step 1 Value";
        QTest::newRow("envelope arrow, Oscillator 2")
            << 0 << 2 << click("ScrollBarAs", QStyle::SC_ScrollBarAddLine) << "Step 1 Length";
        QTest::newRow("envelope wheel, Pulsewidth") << 0 << 3 << wheel("ScrollBarAs") << "Step 1 Length";
        QTest::newRow("envelope key, Filter") << 1 << 4 << key("ScrollBarRv", Qt::Key_End) << "Step 4 Value";
        QTest::newRow("Invert on Filter") << 0 << 4 << box(&EditorControls::InvertBox) << "Invert";
        QTest::newRow("Repeat on Oscillator 2") << 0 << 2 << box(&EditorControls::RepeatBox) << "Repeat";
        QTest::newRow("detune key") << 0 << 0 << key("ScrollBarO2DT", Qt::Key_Left) << "OSC2 Detune";
        // The detune step keeps the name "OSC2 Detune" whichever oscillator and envelope tabs are
        // shown, so this row runs on tabs 1 and 3.
        QTest::newRow("detune trough") << 1 << 3 << click("ScrollBarO2DT", QStyle::SC_ScrollBarAddPage)
                                       << "OSC2 Detune";
        QTest::newRow("New on Oscillator 1") << 0 << 0 << newCurves << "New";
        QTest::newRow("New on Oscillator 2") << 1 << 0 << newCurves << "New";
    }

    void eachKindOfStep() {
        QFETCH(int, oscillator);
        QFETCH(int, envelope);
        QFETCH(Edit, edit);
        QFETCH(QString, name);
        // Only the tab switches happen before the baseline is taken; the check below shows that
        // tab clicks alone push nothing.
        if (oscillator != 0) ClickTab(Page()->TabControl1, oscillator);
        if (envelope != 0) ClickTab(Page()->TabControl2, envelope);
        QCOMPARE(Steps()->count(), 0);   // tabs are no steps
        const View before = View::Take();

        edit();
        const View after = View::Take();
        // Guards against an edit that changed nothing, which would let every undo and redo check
        // below pass without testing anything.
        QVERIFY2(!Differences(before, after).isEmpty(), "the edit changed nothing");
        QCOMPARE(Steps()->count(), 1);
        QCOMPARE(Steps()->undoText(), name);
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), "Undo " + name);
        QVERIFY(!Page()->EditHistory()->RedoAction()->isEnabled());

        // Undo must restore the whole View (store, engine, shown controls, tabs and preview
        // image), not just the stored byte.
        Undo();
        VERIFY_VIEW(View::Take(), before);
        QCOMPARE(Page()->EditHistory()->RedoAction()->text(), "Redo " + name);
        QVERIFY(Page()->EditHistory()->RedoAction()->isEnabled());
        QVERIFY(!Page()->EditHistory()->UndoAction()->isEnabled());
        Redo();
        VERIFY_VIEW(View::Take(), after);
        Undo();
        VERIFY_VIEW(View::Take(), before);
        // Undo only moves the stack's index, so the undone step still counts and stays available
        // for redo.
        QCOMPARE(Steps()->count(), 1);
    }

    void thumbDragIsOneStep() {
        ClickTab(Page()->TabControl1, 1);   // oscillator 2 Waveform point 1 holds 128
        ScrollBar* bar = Bar("ScrollBar2");
        const View before = View::Take();
        // Records every value the bar passes through during the drag, to show that the drag really
        // changed the value many times before it was released.
        QSignalSpy scrolls(bar, &ScrollBar::Scroll);

        const QPoint thumb = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
        SendMouse(bar, QEvent::MouseButtonPress, thumb);
        for (int dx = 1; dx <= 20; ++dx) SendMouse(bar, QEvent::MouseMove, thumb + QPoint(dx, 0));
        SendMouse(bar, QEvent::MouseButtonRelease, thumb + QPoint(20, 0));

        QSet<int> positions;
        for (const QList<QVariant>& scroll : scrolls) positions << scroll.at(0).toInt();
        // Twenty one-pixel moves should give at least twenty distinct positions; fewer would mean
        // the drag did not keep changing the value, and the single step below would prove nothing.
        QVERIFY2(positions.size() >= 20, qPrintable(QString("%1 positions").arg(positions.size())));
        QCOMPARE(Steps()->count(), 1);
        const View after = View::Take();
        // The last Scroll value is the one the step stores; index 1 of oscillator 2's Waveform is
        // the point under ScrollBar2.
        QCOMPARE(after.store.OscillatorCurves[1].Waveform[1], uint8_t(scrolls.last().at(0).toInt()));

        Undo();
        VERIFY_VIEW(View::Take(), before);
        Redo();
        VERIFY_VIEW(View::Take(), after);
    }

    void dragBackToItsStartIsNoStep() {
        // Volume step 3 length 0: at the end of its range the thumb's place maps back exactly.
        ScrollBar* bar = Bar("ScrollBarSs");
        const QPoint thumb = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
        SendMouse(bar, QEvent::MouseButtonPress, thumb);
        SendMouse(bar, QEvent::MouseMove, thumb + QPoint(10, 0));
        // The step is pushed while the drag is still going, as soon as the value first changes.
        QCOMPARE(Steps()->count(), 1);
        SendMouse(bar, QEvent::MouseMove, thumb);
        SendMouse(bar, QEvent::MouseButtonRelease, thumb);
        QCOMPARE(bar->value(), 0);
        // Returning to the start value and releasing removes the step again, so an unchanged value
        // leaves no history behind.
        QCOMPARE(Steps()->count(), 0);
        QVERIFY(!Page()->EditHistory()->UndoAction()->isEnabled());
    }

    void twoClicksAreTwoSteps() {
        ScrollBar* bar = Bar("ScrollBar4");   // oscillator 1 Waveform point 3 holds 0
        const View start = View::Take();
        ClickPart(bar, QStyle::SC_ScrollBarAddLine);
        const View once = View::Take();
        ClickPart(bar, QStyle::SC_ScrollBarAddLine);
        // Each press and release is a step of its own: 0, then 1, then 2, and each undo goes back
        // by one click.
        QCOMPARE(bar->value(), 2);
        QCOMPARE(Steps()->count(), 2);
        Undo();
        VERIFY_VIEW(View::Take(), once);
        QCOMPARE(bar->value(), 1);
        Undo();
        VERIFY_VIEW(View::Take(), start);
    }

    void heldArrowIsOneStep() {
        ScrollBar* bar = Bar("ScrollBar6");   // oscillator 1 Waveform point 5 holds 0
        const View before = View::Take();
        const QPoint arrow = PartOf(bar, QStyle::SC_ScrollBarAddLine).center();
        SendMouse(bar, QEvent::MouseButtonPress, arrow);
        // QTRY_VERIFY runs the event loop while it waits, which lets the held arrow's auto-repeat
        // fire several times before the release.
        QTRY_VERIFY(bar->value() >= 3);   // the arrow repeats while held
        SendMouse(bar, QEvent::MouseButtonRelease, arrow);
        const View after = View::Take();
        // However many repeats fired, the stored point ends at the bar's final value and the whole
        // hold is one step.
        QCOMPARE(int(after.store.OscillatorCurves[0].Waveform[5]), bar->value());
        QCOMPARE(Steps()->count(), 1);
        Undo();
        VERIFY_VIEW(View::Take(), before);
        Redo();
        VERIFY_VIEW(View::Take(), after);
    }

    void twoKeysAndTwoWheelNotchesAreFourSteps() {
        ScrollBar* bar = Bar("ScrollBarDs");   // Volume step 2 length 80
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        TurnWheel(bar);
        TurnWheel(bar);
        // Each key press and each wheel notch is a separate step, so two of each make four.
        QCOMPARE(Steps()->count(), 4);
        for (int k = 0; k < 4; ++k) Undo();
        QCOMPARE(Page()->Store.Envelopes[0].Step2Length, uint8_t(80));
        QCOMPARE(bar->value(), 80);
        // The label pads the value to four characters: 80 shows as two spaces and "80".
        QCOMPARE(Page()->EnvelopeLabels[2]->text(), QString("  80"));
    }

    void windowCreationAndNonEditsAreNoSteps() {
        QCOMPARE(Steps()->count(), 0);
        QVERIFY(!Page()->EditHistory()->UndoAction()->isEnabled());
        QVERIFY(!Page()->EditHistory()->RedoAction()->isEnabled());
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), QString("Undo"));
        QCOMPARE(Page()->EditHistory()->RedoAction()->text(), QString("Redo"));

        // Tab and page switches, the Octave item, a piano key, note keys, Stop, the other buttons
        // and bars outside the history must all leave the count at zero.
        ClickTab(Page()->TabControl1, 1);
        ClickTab(Page()->TabControl2, 4);
        ClickTab(Page()->PageControl1, 2);
        ClickIndicator(Page()->RadioGroup1->Item(3));
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);
        // Keys sent to the New button, with no Ctrl held, are taken as note and octave keys and
        // not as clicks.
        QTest::keyClick(Form1->NewButton, Qt::Key_Q);   // a note key
        QTest::keyClick(Form1->NewButton, Qt::Key_F2);  // "Octave" item 2
        QTest::mouseClick(Form1->StopButton, Qt::LeftButton);
        for (const char* button : {"Button2", "Button3", "Button4"}) {
            QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        }
        // ScrollBar19 is taken straight from the page, not by name; a page click on it changes its
        // value but pushes no step.
        ClickPart(Page()->ScrollBar19, QStyle::SC_ScrollBarAddPage);
        QTest::keyClick(Bar("ScrollBarPMSpeed"), Qt::Key_Right);
        ClickTab(Form1->PageControl2, 0);
        QCOMPARE(Steps()->count(), 0);
    }
};

QTEST_MAIN(HistoryStepsTest)
#include "history_steps_test.moc"
