// Editing the oscillators: curve bars, oscillator tabs, the preview, detune and "New".
#include <functional>
#include <random>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "tests/ui/ui_fixture.h"

namespace {

using Action = QAbstractSlider::SliderAction;

// Returns a reference into the page's store for one oscillator: row 0 is the Waveform curve and
// any other row the Strength curve. Writing through it changes the store directly, without going
// through any control's handler, so a test can spoil a point before an action.
ksynth::CurvePoints& StoreCurve(int oscillator, int row) {
    OscillatorShape& shape = Page()->Store.OscillatorCurves[oscillator];
    return row == 0 ? shape.Waveform : shape.Strength;
}

// The button is NoButton for moves and LeftButton for press and release, while `held` gives the
// buttons down during the event, so a release passes NoButton there. sendEvent delivers the event
// synchronously, so the bar has handled it before the call returns.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Every draw of the preview writes its bitmap through QImage::bits(), and each such
// write access moves the image's cache key on by one; the test calibrates this first.
qint64 PreviewKey() {
    // Only the difference between two reads means anything: previewDraws reads the key before and
    // after each action and counts draws as the gap.
    return Page()->Image1->Picture.cacheKey();
}

}  // namespace

// init builds a fresh form on the instrument page before each test and cleanup deletes it, so no
// test sees another's edits.
class EditingTest : public QObject {
    Q_OBJECT

private:
    // The engine as init found it, right after the form was built. It is the reference for
    // VerifyCurveEdit and for tests that expect the engine to be put back to its start.
    EngineSnapshot engineAtStart_{};

    // After a curve edit: the point holds `expected` in store, engine, bar and label,
    // everything else in store and engine is as at start, and the preview shows the
    // selected oscillator.
    void VerifyCurveEdit(int oscillator, int bar, int expected, const QString& text) const {
        // Bars are numbered from 1: bars 1 to 9 are Waveform points 0 to 8, and bars 10 to 18 are
        // Strength points 0 to 8. For example, bar 12 gives row 11 / 9 = 1 and point 11 % 9 = 2,
        // that is Strength point 2.
        const int row = (bar - 1) / 9;
        const int point = (bar - 1) % 9;
        // The expected store is the start store for the shown oscillator with only this one point
        // changed, so comparing whole stores catches a write to any other point or oscillator.
        ParameterStore store = StartStore(oscillator);
        std::array<OscillatorShape, 2>& curves = store.OscillatorCurves;
        (row == 0 ? curves[oscillator].Waveform : curves[oscillator].Strength)[point] = static_cast<uint8_t>(expected);
        QVERIFY(SameStore(Page()->Store, store));
        EngineSnapshot engine = engineAtStart_;
        // Engine curves are indexed 2 * oscillator + row. Oscillator 1 (index 0) Waveform is curve
        // 0, and oscillator 2 (index 1) Strength is curve 3.
        engine.Curves[2 * oscillator + row][point] = static_cast<uint8_t>(expected);
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(Control<ScrollBar>(QString("ScrollBar%1").arg(bar))->value(), expected);
        // Waveform labels are Label1 to Label9 and Strength labels LabelST1 to LabelST9, both
        // numbered from point 1, not 0.
        const QString label = row == 0 ? QString("Label%1").arg(point + 1) : QString("LabelST%1").arg(point + 1);
        QCOMPARE(Control<QLabel>(label)->text(), text);
        // The preview is compared with a picture computed from the expected curves, so it must
        // have been redrawn from the new value.
        QVERIFY(Page()->Image1->Picture == PreviewOf(curves[oscillator]));
    }

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() {
        NewFormOnInstrumentPage();
        engineAtStart_ = EngineSnapshot::Take();
    }
    void cleanup() { DeleteForm(); }

    // `start` is the bar's position before the action, and `text` is the label, right-aligned to
    // four characters. The rows show a page step of 16 (255 to 239) and a line step of 1 on a 0 to
    // 255 range, clamped at both ends (250 plus a page gives 255).
    void curveBarWritesStoreEngineLabelAndPreview_data() {
        QTest::addColumn<int>("oscillator");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("ScrollBar1 page left") << 0 << 1 << int(Action::SliderPageStepSub) << 255 << 239 << " 239";
        QTest::newRow("ScrollBar3 on oscillator 2") << 1 << 3 << int(Action::SliderSingleStepAdd) << 128 << 129 << " 129";
        QTest::newRow("ScrollBar9 page right clamps") << 0 << 9 << int(Action::SliderPageStepAdd) << 250 << 255 << " 255";
        QTest::newRow("ScrollBar10 to minimum") << 0 << 10 << int(Action::SliderToMinimum) << 255 << 0 << "   0";
        QTest::newRow("ScrollBar18 on oscillator 2") << 1 << 18 << int(Action::SliderSingleStepSub) << 255 << 254 << " 254";
        // At the end of the range the position repeats, and the point is still written.
        QTest::newRow("ScrollBar5 repeats 255") << 0 << 5 << int(Action::SliderSingleStepAdd) << 255 << 255 << " 255";
        QTest::newRow("ScrollBar2 repeats 0") << 0 << 2 << int(Action::SliderPageStepSub) << 0 << 0 << "   0";
    }

    void curveBarWritesStoreEngineLabelAndPreview() {
        QFETCH(int, oscillator);
        QFETCH(int, bar);
        QFETCH(int, action);
        QFETCH(int, start);
        QFETCH(int, expected);
        QFETCH(QString, text);
        // Oscillator 2's curves are shown only after its tab is clicked. The check confirms that
        // the store's tab followed, so the bars now edit oscillator index 1.
        if (oscillator == 1) ClickTab(Page()->TabControl1, 1);
        QCOMPARE(int(Page()->Store.OscillatorTab), oscillator);

        const int row = (bar - 1) / 9;
        const int point = (bar - 1) % 9;
        auto* scrollBar = Control<ScrollBar>(QString("ScrollBar%1").arg(bar));
        // A position set from code raises no Scroll (positionFromCodeRaisesNothing checks this),
        // so this sets the start without writing any point.
        scrollBar->setValue(start);
        // Spoil the point in store and engine so that a repeated position shows its write.
        StoreCurve(oscillator, row)[point] = 7;
        // The engine's copy of the point is spoiled too, so VerifyCurveEdit's engine check fails
        // unless the action also wrote the engine, even when the position repeats.
        ksynth::Voices[0].Curve(oscillator, row)[point] = 7;

        // triggerAction moves the bar as a user step would, and so raises the Scroll that writes
        // the point.
        scrollBar->triggerAction(Action(action));
        VerifyCurveEdit(oscillator, bar, expected, text);
    }

    // Clicks the centre of the bar's add-line arrow, as PartOf locates it. From 0 this must raise
    // exactly one Scroll carrying the new position, 1.
    void curveBarArrowClick() {
        auto* bar = Control<ScrollBar>("ScrollBar4");   // oscillator 1 point 3, at 0
        QSignalSpy scrolls(bar, &ScrollBar::Scroll);
        QTest::mouseClick(bar, Qt::LeftButton, {}, PartOf(bar, QStyle::SC_ScrollBarAddLine).center());
        QCOMPARE(scrolls.count(), 1);
        // The signal's first argument is the new position.
        QCOMPARE(scrolls.at(0).at(0).toInt(), 1);
        VerifyCurveEdit(0, 4, 1, "   1");
    }

    // Pressing the thumb and moving 20 pixels right raises one Scroll for the drag. The release
    // raises a second one at the same position, and spoiling the store point between the two
    // proves the release writes it again.
    void curveBarThumbDragAndRelease() {
        auto* bar = Control<ScrollBar>("ScrollBar12");   // oscillator 1 Strength point 2, at 255
        bar->setValue(100);
        QSignalSpy scrolls(bar, &ScrollBar::Scroll);
        const QPoint thumb = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
        SendMouse(bar, QEvent::MouseButtonPress, thumb, Qt::LeftButton);
        SendMouse(bar, QEvent::MouseMove, thumb + QPoint(20, 0), Qt::LeftButton);
        const int dragged = bar->value();
        QVERIFY(dragged > 100);
        QCOMPARE(scrolls.count(), 1);   // the drag
        StoreCurve(0, 1)[2] = 7;        // the release must write the point again
        SendMouse(bar, QEvent::MouseButtonRelease, thumb + QPoint(20, 0), Qt::NoButton);
        QCOMPARE(scrolls.count(), 2);   // and the release, at the same position
        QCOMPARE(scrolls.at(1).at(0).toInt(), dragged);
        // The label is always four characters, whatever the dragged value, and holds that value
        // right-aligned.
        QCOMPARE(Control<QLabel>("LabelST3")->text().size(), 4);
        QCOMPARE(Control<QLabel>("LabelST3")->text().trimmed().toInt(), dragged);
        VerifyCurveEdit(0, 12, dragged, Control<QLabel>("LabelST3")->text());
    }

    void contextMenuCannotMoveABarPastItsHandler() {
        // Qt's own scroll bar menu would offer "Scroll here", which moves the bar
        // without a scroll event. If a menu opens, pick its first item.
        auto* bar = Control<ScrollBar>("ScrollBar1");   // oscillator 1 Waveform point 0, at 255
        bool menuOpened = false;
        // A zero-time timer fires in the first event loop that runs: inside the menu's own loop if
        // one is shown modally, otherwise in processEvents below, where no popup exists and
        // nothing happens.
        QTimer::singleShot(0, bar, [&menuOpened] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menuOpened = true;
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 6), bar->mapToGlobal(QPoint(4, 6)));
        QApplication::sendEvent(bar, &event);
        QCoreApplication::processEvents();

        // No menu may open, and the bar stays at 255, its start value, so the whole store and
        // engine must still match the start.
        QVERIFY(!menuOpened);
        QCOMPARE(bar->value(), 255);
        VerifyCurveEdit(0, 1, 255, " 255");
    }

    // Each ScrollBar on the form is moved from code to its other end (to the minimum if at the
    // maximum, otherwise to the maximum), so every bar really changes. None may raise Scroll, and
    // store and engine must stay as they were.
    void positionFromCodeRaisesNothing() {
        const ParameterStore store = Page()->Store;
        const EngineSnapshot engine = EngineSnapshot::Take();
        for (ScrollBar* bar : Form1->findChildren<ScrollBar*>()) {
            QSignalSpy scrolls(bar, &ScrollBar::Scroll);
            bar->setValue(bar->value() == bar->maximum() ? bar->minimum() : bar->maximum());
            QVERIFY2(scrolls.isEmpty(), qPrintable(bar->objectName()));
        }
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);
    }

    void oscillatorTabsChangeOnlyWhatIsShown() {
        ParameterStore store = Page()->Store;
        const EngineSnapshot engine = EngineSnapshot::Take();

        // A tab switch changes only OscillatorTab in the store and nothing in the engine, while
        // bars, labels and preview switch to the other oscillator's start curves.
        ClickTab(Page()->TabControl1, 1);
        store.OscillatorTab = 1;
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);
        // Oscillator 2: Waveform 0, 128, 128, 128, 0, 128, 0, 255, 0.
        QCOMPARE(Control<ScrollBar>("ScrollBar1")->value(), 0);
        QCOMPARE(Control<ScrollBar>("ScrollBar2")->value(), 128);
        QCOMPARE(Control<ScrollBar>("ScrollBar8")->value(), 255);
        QCOMPARE(Control<QLabel>("Label2")->text(), QString(" 128"));
        QCOMPARE(Control<QLabel>("Label5")->text(), QString("   0"));
        QCOMPARE(Control<QLabel>("LabelST5")->text(), QString(" 255"));
        // StartCurves[1] is oscillator 2's start shape, so the preview must show that oscillator
        // alone.
        QVERIFY(Page()->Image1->Picture == PreviewOf(StartCurves[1]));

        ClickTab(Page()->TabControl1, 0);
        store.OscillatorTab = 0;
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(Control<ScrollBar>("ScrollBar2")->value(), 0);
        QCOMPARE(Control<QLabel>("Label2")->text(), QString("   0"));
        QVERIFY(Page()->Image1->Picture == PreviewOf(StartCurves[0]));
    }

    void oscillatorTabSendsItsCurvesAgain() {
        // A voice point that has drifted from the store is put right by selecting its tab.
        ksynth::Voices[0].Osc2Waveform[3] = 7;
        ksynth::Voices[0].Osc2Strength[8] = 7;
        ClickTab(Page()->TabControl1, 1);
        QVERIFY(EngineSnapshot::Take() == engineAtStart_);
        QVERIFY(SameStore(Page()->Store, StartStore(1)));
    }

    // The cases run in order on one form, so each starts from the state the earlier ones left. For
    // example, "New" runs while oscillator 2 is shown, and "oscillator tab back" returns from tab
    // 1.
    void previewDraws() {
        // Calibration: one draw moves the key by one.
        qint64 before = PreviewKey();
        Page()->DrawPreview();
        QCOMPARE(PreviewKey() - before, 1);

        struct Case {
            const char* what;
            std::function<void()> act;
            int draws;
        };
        // Returns a closure that captures the bar name and the action by value, so it can run
        // later inside the loop.
        const auto scroll = [](const char* bar, Action action) {
            return [=] { Control<ScrollBar>(bar)->triggerAction(action); };
        };
        const Case cases[] = {
            {"curve bar line step", scroll("ScrollBar3", Action::SliderSingleStepAdd), 1},
            // ScrollBar1 holds 255: the position repeats and the preview is still drawn.
            {"curve bar at its end", scroll("ScrollBar1", Action::SliderSingleStepAdd), 1},
            {"strength bar page step", scroll("ScrollBar14", Action::SliderPageStepSub), 1},
            // The refresh writes its 18 points without drawing, then draws once.
            {"oscillator tab", [] { ClickTab(Page()->TabControl1, 1); }, 1},
            // 18 points as one change: one draw.
            {"New", [] { QTest::mouseClick(Form1->NewButton, Qt::LeftButton); }, 1},
            {"oscillator tab back", [] { ClickTab(Page()->TabControl1, 0); }, 1},
            {"envelope bar", scroll("ScrollBarDv", Action::SliderPageStepAdd), 0},
            {"envelope tab", [] { ClickTab(Page()->TabControl2, 4); }, 0},
            {"Invert", [] { ClickIndicator(Page()->InvertBox); }, 0},
            {"Repeat", [] { ClickIndicator(Page()->RepeatBox); }, 0},
            {"detune", scroll("ScrollBarO2DT", Action::SliderSingleStepSub), 0},
            {"Octave item", [] { ClickIndicator(Page()->RadioGroup1->Item(2)); }, 0},
            {"piano key", [] { QTest::mouseClick(Control<PianoKey>("ButtonC0"), Qt::LeftButton); }, 0},
            {"Stop", [] { QTest::mouseClick(Form1->StopButton, Qt::LeftButton); }, 0},
        };
        for (const Case& c : cases) {
            before = PreviewKey();
            c.act();
            // On failure, the message names the case and the number of draws it actually caused.
            QVERIFY2(PreviewKey() - before == c.draws,
                     qPrintable(QString("%1: %2 draws").arg(c.what).arg(PreviewKey() - before)));
        }
    }

    // The rows show a range of -16 to 15, a page step of 1 (3 to 4), and labels right-aligned to
    // four characters, with the sign included.
    void detuneWritesOnlyVoice0AndOutlastsTabs_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("to minimum") << 0 << int(Action::SliderToMinimum) << -16 << " -16";
        QTest::newRow("to maximum") << 0 << int(Action::SliderToMaximum) << 15 << "  15";
        QTest::newRow("line left from 0") << 0 << int(Action::SliderSingleStepSub) << -1 << "  -1";
        QTest::newRow("page right from 3") << 3 << int(Action::SliderPageStepAdd) << 4 << "   4";
        QTest::newRow("repeats -16") << -16 << int(Action::SliderSingleStepSub) << -16 << " -16";
    }

    void detuneWritesOnlyVoice0AndOutlastsTabs() {
        QFETCH(int, start);
        QFETCH(int, action);
        QFETCH(int, expected);
        QFETCH(QString, text);
        const ParameterStore store = Page()->Store;
        Page()->ScrollBarO2DT->setValue(start);
        // The bar is positioned from code, which raises nothing, and the engine's detune is
        // spoiled to 99, so even the repeated -16 row shows the write.
        ksynth::Voices[0].Osc2Detune = 99;

        Page()->ScrollBarO2DT->triggerAction(Action(action));
        // Only Detune may differ from the start engine, and the store is compared unchanged.
        EngineSnapshot engine = engineAtStart_;
        engine.Detune = static_cast<int8_t>(expected);
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(Page()->LabelO2DT->text(), text);
        QVERIFY(SameStore(Page()->Store, store));

        // The detune stays through tab changes.
        ClickTab(Page()->TabControl1, 1);
        ClickTab(Page()->TabControl1, 0);
        // After two tab switches, voice 0 still holds the detune that the bar wrote.
        QCOMPARE(int(ksynth::Voices[0].Osc2Detune), expected);
    }

    void newRandomisesTheShownOscillatorOnly_data() {
        QTest::addColumn<int>("oscillator");
        QTest::newRow("Oscillator 1") << 0;
        QTest::newRow("Oscillator 2") << 1;
    }

    void newRandomisesTheShownOscillatorOnly() {
        QFETCH(int, oscillator);
        if (oscillator == 1) ClickTab(Page()->TabControl1, 1);
        // Detune is set to -16 first, so the check below shows that New leaves it alone.
        Page()->ScrollBarO2DT->triggerAction(QAbstractSlider::SliderToMinimum);
        const ParameterStore store = Page()->Store;
        const EngineSnapshot engine = EngineSnapshot::Take();

        // Bytes alternate Waveform point, Strength point, from point 0 on.
        constexpr unsigned Seed = 20240611;
        // The page's generator and a local std::mt19937 share the seed. The test expects the page
        // to draw bytes with the same distribution, in the order the loop below uses.
        Page()->Random.seed(Seed);
        std::mt19937 generator(Seed);
        std::uniform_int_distribution<int> randomByte(0, 255);
        OscillatorShape expected{};
        for (int point = 0; point < 9; ++point) {
            expected.Waveform[point] = static_cast<uint8_t>(randomByte(generator));
            expected.Strength[point] = static_cast<uint8_t>(randomByte(generator));
        }

        QTest::mouseClick(Form1->NewButton, Qt::LeftButton);

        // Only the shown oscillator's curves may change, in both store and engine. The other
        // oscillator and the detune stay as they were before the click.
        ParameterStore changed = store;
        changed.OscillatorCurves[oscillator] = expected;
        QVERIFY(SameStore(Page()->Store, changed));
        EngineSnapshot engineChanged = engine;
        engineChanged.Curves[2 * oscillator] = expected.Waveform;
        engineChanged.Curves[2 * oscillator + 1] = expected.Strength;
        QVERIFY(EngineSnapshot::Take() == engineChanged);
        QCOMPARE(int(ksynth::Voices[0].Osc2Detune), -16);
        for (int point = 0; point < 9; ++point) {
            QCOMPARE(Page()->CurveBars[point]->value(), int(expected.Waveform[point]));
            QCOMPARE(Page()->CurveBars[point + 9]->value(), int(expected.Strength[point]));
            QCOMPARE(Page()->CurveLabels[point]->text().trimmed().toInt(), int(expected.Waveform[point]));
            QCOMPARE(Page()->CurveLabels[point + 9]->text().trimmed().toInt(), int(expected.Strength[point]));
            // Waveform labels keep their four-character width for any random byte.
            QCOMPARE(Page()->CurveLabels[point]->text().size(), 4);
        }
        QVERIFY(Page()->Image1->Picture == PreviewOf(expected));
    }
};

QTEST_MAIN(EditingTest)
#include "editing_test.moc"
