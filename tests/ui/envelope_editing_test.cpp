// Editing the envelopes: envelope bars, "Invert" and "Repeat", envelope tabs.
#include <QCheckBox>
#include <QLabel>

#include "tests/ui/ui_fixture.h"

namespace {

using Action = QAbstractSlider::SliderAction;

}  // namespace

// init builds a fresh form on the instrument page before each test, and cleanup deletes it. The
// tests check that envelope edits reach only the store and the shown controls, and never the
// engine or the preview.
class EnvelopeEditingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() { NewFormOnInstrumentPage(); }
    void cleanup() { DeleteForm(); }

    // From the row names, envelope indices are 0 Volume, 1 Oscillator 1, 2 Oscillator 2, 3
    // Pulsewidth and 4 Filter. `bar` names both the ScrollBar and its Label, and `index` selects
    // the field in ksynth::EnvelopeFields. The rows show a page step of 16 (0 to 16) and a line
    // step of 1 (192 to 191).
    void envelopeBarWritesOnlyTheStoreAndItsLabel_data() {
        QTest::addColumn<int>("envelope");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");
        // The start envelopes give the positions the actions move from.
        QTest::newRow("Volume As page right") << 0 << "As" << 0 << int(Action::SliderPageStepAdd) << 16 << "  16";
        QTest::newRow("Filter Av line left") << 4 << "Av" << 1 << int(Action::SliderSingleStepSub) << 191 << " 191";
        QTest::newRow("Oscillator 1 Ds page left") << 1 << "Ds" << 2 << int(Action::SliderPageStepSub) << 112 << " 112";
        QTest::newRow("Oscillator 2 Dv line right") << 2 << "Dv" << 3 << int(Action::SliderSingleStepAdd) << 1 << "   1";
        QTest::newRow("Pulsewidth Ss to maximum") << 3 << "Ss" << 4 << int(Action::SliderToMaximum) << 255 << " 255";
        QTest::newRow("Volume Sv page right") << 0 << "Sv" << 5 << int(Action::SliderPageStepAdd) << 16 << "  16";
        QTest::newRow("Filter Rs line right") << 4 << "Rs" << 6 << int(Action::SliderSingleStepAdd) << 1 << "   1";
        QTest::newRow("Pulsewidth Rv repeats 0") << 3 << "Rv" << 7 << int(Action::SliderSingleStepSub) << 0 << "   0";
    }

    void envelopeBarWritesOnlyTheStoreAndItsLabel() {
        QFETCH(int, envelope);
        QFETCH(QString, bar);
        QFETCH(int, index);
        QFETCH(int, action);
        QFETCH(int, expected);
        QFETCH(QString, text);
        // Volume, tab 0, is shown at start, so only the other envelopes need a click.
        if (envelope != 0) ClickTab(Page()->TabControl2, envelope);
        QCOMPARE(int(Page()->Store.EnvelopeTab), envelope);
        const EngineSnapshot engine = EngineSnapshot::Take();
        const QImage preview = Page()->Image1->Picture;
        // EnvelopeFields holds pointers to members, and `.*` picks the field that `index` names.
        // The value 7 makes a repeated position visible, as in the Rv row, where 0 stays 0.
        Page()->Store.Envelopes[envelope].*ksynth::EnvelopeFields[index] = 7;   // shows a repeated write

        Control<ScrollBar>("ScrollBar" + bar)->triggerAction(Action(action));

        // The expected store is the start store with the envelope tab selected and just the one
        // field changed.
        ParameterStore store = StartStore(0, envelope);
        store.Envelopes[envelope].*ksynth::EnvelopeFields[index] = static_cast<uint8_t>(expected);
        QVERIFY(SameStore(Page()->Store, store));
        QCOMPARE(Control<QLabel>("Label" + bar)->text(), text);
        // The engine gets envelopes at the next key press only.
        QVERIFY(EngineSnapshot::Take() == engine);
        // The preview must not be redrawn for an envelope edit.
        QVERIFY(Page()->Image1->Picture == preview);
    }

    void boxesStore255OrZeroForTheShownEnvelope_data() {
        QTest::addColumn<int>("envelope");
        QTest::addColumn<QString>("box");
        QTest::newRow("Filter Invert") << 4 << "CheckBox1";
        QTest::newRow("Volume Invert") << 0 << "CheckBox1";
        QTest::newRow("Pulsewidth Repeat") << 3 << "CheckBox2";
    }

    void boxesStore255OrZeroForTheShownEnvelope() {
        QFETCH(int, envelope);
        QFETCH(QString, box);
        // Selects the member pointer for the field that the box writes: Invert for CheckBox1,
        // Repeat otherwise.
        auto field = box == "CheckBox1" ? &ksynth::EnvelopeParams::Invert : &ksynth::EnvelopeParams::Repeat;
        auto* checkBox = Control<QCheckBox>(box);
        if (envelope != 0) ClickTab(Page()->TabControl2, envelope);
        const EngineSnapshot engine = EngineSnapshot::Take();

        ClickIndicator(checkBox);
        QVERIFY(checkBox->isChecked());
        ParameterStore store = StartStore(0, envelope);
        // A tick stores 255 in the shown envelope's field only, and leaves the engine unchanged.
        store.Envelopes[envelope].*field = 255;
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);

        // Another envelope shows its own, unticked box; coming back shows the tick.
        const int other = envelope == 0 ? 1 : 0;
        ClickTab(Page()->TabControl2, other);
        QVERIFY(!checkBox->isChecked());
        ClickTab(Page()->TabControl2, envelope);
        QVERIFY(checkBox->isChecked());

        // Unticking stores 0 again, which brings the whole store back to its start for that tab.
        ClickIndicator(checkBox);
        QVERIFY(!checkBox->isChecked());
        QVERIFY(SameStore(Page()->Store, StartStore(0, envelope)));
    }

    void envelopeTabsChangeOnlyWhatIsShown() {
        ParameterStore store = Page()->Store;
        const EngineSnapshot engine = EngineSnapshot::Take();
        const QImage preview = Page()->Image1->Picture;

        // Switching tabs writes only EnvelopeTab to the store, while the bars and labels show the
        // chosen envelope's start values.
        ClickTab(Page()->TabControl2, 4);   // "Filter": (0, 192), (80, 0)
        store.EnvelopeTab = 4;
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(Control<ScrollBar>("ScrollBarAv")->value(), 192);
        QCOMPARE(Control<QLabel>("LabelAv")->text(), QString(" 192"));
        QCOMPARE(Control<ScrollBar>("ScrollBarDs")->value(), 80);
        QCOMPARE(Control<QLabel>("LabelDs")->text(), QString("  80"));

        ClickTab(Page()->TabControl2, 3);   // "Pulsewidth": (96, 255)
        QCOMPARE(Control<QLabel>("LabelAs")->text(), QString("  96"));
        QCOMPARE(Control<QLabel>("LabelDs")->text(), QString("   0"));
        QCOMPARE(int(Page()->Store.EnvelopeTab), 3);

        // Returning to Volume restores the start store exactly, since the tab changes touched
        // nothing else.
        ClickTab(Page()->TabControl2, 0);   // back to "Volume": (0, 255), (80, 0)
        QVERIFY(SameStore(Page()->Store, StartStore()));
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(Control<QLabel>("LabelAs")->text(), QString("   0"));
        QCOMPARE(Control<QLabel>("LabelAv")->text(), QString(" 255"));
        QCOMPARE(Control<QLabel>("LabelDs")->text(), QString("  80"));
        QVERIFY(Page()->Image1->Picture == preview);
    }

};

QTEST_MAIN(EnvelopeEditingTest)
#include "envelope_editing_test.moc"
