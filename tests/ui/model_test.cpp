// The instrument model under the window: one change is one redraw, "New" is one
// change, a whole instrument reaches store, engine and controls, and its undo
// step puts everything back while the tabs stay.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>

#include "tests/ui/shown.h"
#include "tests/ui/ui_fixture.h"
#include "ui/InstrumentModel.h"
#include "ui/exporter.h"
#include "ui/history.h"

namespace {

// Every draw of the preview writes its bitmap through QImage::bits(), which moves
// the image's cache key on by one (editing_test calibrates this).
qint64 PreviewKey() {
    return Page()->Image1->Picture.cacheKey();
}

// An instrument unlike the default in every byte that can differ.
Instrument OtherInstrument() {
    // Starts from zeros; each array gets its own base so the oscillators also differ from each
    // other.
    Instrument other{};
    for (std::size_t p = 0; p < ksynth::CurvePointCount; ++p) {
        const auto n = static_cast<uint8_t>(p);
        other.OscillatorCurves[0].Waveform[p] = static_cast<uint8_t>(10 + n);
        other.OscillatorCurves[0].Strength[p] = static_cast<uint8_t>(100 + n);
        other.OscillatorCurves[1].Waveform[p] = static_cast<uint8_t>(30 + n);
        other.OscillatorCurves[1].Strength[p] = static_cast<uint8_t>(60 + n);
    }
    for (std::size_t e = 0; e < ksynth::EnvelopeCount; ++e) {
        const auto n = static_cast<uint8_t>(e);
        // Only the first and eighth bytes vary with the envelope index.
        other.Envelopes[e] = {static_cast<uint8_t>(1 + n), 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(8 + n), 255, 255};
    }
    other.Osc2Detune = -7;
    return other;
}

}  // namespace

class ModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() { NewFormOnInstrumentPage(); }
    void cleanup() { DeleteForm(); }

    void oneChangeIsOneRedraw_data() {
        // Index of the setter the switch below calls, and how many preview draws it must cause.
        QTest::addColumn<int>("setter");
        QTest::addColumn<int>("draws");
        // Oscillator 1 and the "Volume" envelope are shown.
        QTest::newRow("point of the shown oscillator") << 0 << 1;
        // Only the shown oscillator's preview is redrawn.
        QTest::newRow("point of the other oscillator") << 1 << 0;
        QTest::newRow("shown oscillator") << 2 << 1;
        QTest::newRow("other oscillator") << 3 << 0;
        // Envelope bytes and detune are not part of the preview.
        QTest::newRow("envelope byte") << 4 << 0;
        QTest::newRow("detune") << 5 << 0;
        QTest::newRow("whole instrument") << 6 << 1;
    }

    void oneChangeIsOneRedraw() {
        QFETCH(int, setter);
        QFETCH(int, draws);
        InstrumentModel* model = Page()->Model();
        QSignalSpy changes(model, &InstrumentModel::Changed);
        const qint64 before = PreviewKey();
        const Instrument other = OtherInstrument();
        switch (setter) {
        case 0: model->SetCurvePoint(0, ksynth::Strength, 4, 17); break;
        case 1: model->SetCurvePoint(1, ksynth::Waveform, 4, 17); break;
        case 2: model->SetOscillator(0, other.OscillatorCurves[0]); break;
        case 3: model->SetOscillator(1, other.OscillatorCurves[1]); break;
        case 4: model->SetEnvelopeByte(0, 3, 17); break;
        case 5: model->SetOsc2Detune(-3); break;
        default: model->SetInstrument(other); break;
        }
        // Every setter, including the whole-instrument one, emits Changed exactly once.
        QCOMPARE(changes.count(), 1);
        // Each draw moves the cache key by one, so the difference counts draws.
        QCOMPARE(PreviewKey() - before, qint64(draws));
    }

    void newIsOneChangeOneRedrawAndEighteenEngineWrites() {
        QSignalSpy changes(Page()->Model(), &InstrumentModel::Changed);
        const qint64 before = PreviewKey();
        // The voice's edit counter before the click, so only the writes caused by "New" are
        // counted.
        const uint32_t writes = ksynth::Voices[0].ShapeEdits.load();
        QTest::mouseClick(Form1->NewButton, Qt::LeftButton);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(PreviewKey() - before, qint64(1));
        QCOMPARE(ksynth::Voices[0].ShapeEdits.load() - writes, uint32_t(18));
        // "New" leaves a single undo step.
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);
    }

    void wholeInstrumentReachesStoreEngineAndControls() {
        // Other tabs are selected first to show that setting an instrument keeps them.
        ClickTab(Page()->TabControl1, 1);
        ClickTab(Page()->TabControl2, 3);
        const EngineSnapshot engineBefore = EngineSnapshot::Take();
        const Instrument other = OtherInstrument();

        Page()->Model()->SetInstrument(other);

        // The expected store starts from zeros and gets the instrument's curves and envelopes plus
        // the two tab indices.
        ParameterStore store{};
        store.OscillatorCurves = other.OscillatorCurves;
        store.Envelopes = other.Envelopes;
        store.OscillatorTab = 1;
        store.EnvelopeTab = 3;
        QVERIFY(SameStore(Page()->Store, store));
        // Curves and detune at once; the envelopes wait for the next key press.
        EngineSnapshot engine = engineBefore;
        // Even c is a waveform, odd c a strength, c / 2 the oscillator; c = 3 is oscillator 2's
        // strength.
        for (unsigned c = 0; c < 4; ++c) {
            const OscillatorShape& shape = other.OscillatorCurves[c / 2];
            engine.Curves[c] = c % 2 == 0 ? shape.Waveform : shape.Strength;
        }
        engine.Detune = -7;
        QVERIFY(EngineSnapshot::Take() == engine);
        QVERIFY(Shown::Take() == ShownOf(other, 1, 3));
        // The preview shows oscillator 2 because TabControl1 is on index 1.
        QVERIFY(Page()->Image1->Picture == PreviewOf(other.OscillatorCurves[1]));
        QVERIFY(Page()->Model()->Value() == other);
    }

    void exportTakesTheDetuneFromTheModel() {
        Page()->ScrollBarO2DT->triggerAction(QAbstractSlider::SliderToMinimum);
        // The export value must come from the model (−16 at the bar's minimum), not from this
        // voice byte.
        ksynth::Voices[0].Osc2Detune = 3;   // a voice byte the model did not write
        QCOMPARE(int(Form1->NoteExporter()->CurrentInstrument().Osc2Detune), -16);
    }

    void wholeInstrumentStepUndoesAndRedoesWithTheTabsStaying() {
        ClickTab(Page()->TabControl1, 1);
        ClickTab(Page()->TabControl2, 4);
        const ParameterStore storeBefore = Page()->Store;
        const EngineSnapshot engineBefore = EngineSnapshot::Take();
        const Shown shownBefore = Shown::Take();
        const Instrument other = OtherInstrument();

        // One call replaces the whole instrument as one undo step with the given label.
        Page()->EditHistory()->ReplaceInstrument(other, "Paste instrument");
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);
        // The undo action's text is "Undo " followed by the label.
        QCOMPARE(Page()->EditHistory()->UndoAction()->text(), QString("Undo Paste instrument"));
        QVERIFY(Page()->Model()->Value() == other);
        const ParameterStore storeAfter = Page()->Store;
        const EngineSnapshot engineAfter = EngineSnapshot::Take();
        QVERIFY(Shown::Take() == ShownOf(other, 1, 4));

        Page()->EditHistory()->UndoAction()->trigger();
        QVERIFY(SameStore(Page()->Store, storeBefore));
        QVERIFY(EngineSnapshot::Take() == engineBefore);
        QVERIFY(Shown::Take() == shownBefore);
        // Undo keeps the selected tabs where they were.
        QCOMPARE(Page()->TabControl1->TabIndex(), 1);
        QCOMPARE(Page()->TabControl2->TabIndex(), 4);
        // The preview goes back to the starting curve of oscillator 2, the shown one.
        QVERIFY(Page()->Image1->Picture == PreviewOf(StartCurves[1]));

        Page()->EditHistory()->RedoAction()->trigger();
        QVERIFY(SameStore(Page()->Store, storeAfter));
        QVERIFY(EngineSnapshot::Take() == engineAfter);
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);

        // The same instrument again changes nothing and is no step.
        Page()->EditHistory()->ReplaceInstrument(other, "Paste instrument");
        // The stack keeps one step, so replacing with the same instrument adds none.
        QCOMPARE(Page()->EditHistory()->Stack()->count(), 1);
    }
};

QTEST_MAIN(ModelTest)
#include "model_test.moc"
