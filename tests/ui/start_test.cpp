// What a new window leaves in its store, in the engine and on its controls.
#include <SDL.h>

#include <QCheckBox>
#include <QLabel>

#include "tests/ui/ui_fixture.h"

namespace {

// The default instrument written out by hand rather than taken from
// instrument/Instrument.h, which this test checks.
const std::array<OscillatorShape, 2> ManualCurves = {{
    {{255, 0, 255, 0, 255, 0, 255, 0, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
    {{0, 128, 128, 128, 0, 128, 0, 255, 0}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
}};
const std::array<ksynth::EnvelopeParams, 5> ManualEnvelopes = {{
    {0, 255, 80, 0, 0, 0, 0, 0, 0, 0},
    {0, 255, 128, 0, 0, 0, 0, 0, 0, 0},
    {0, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {96, 255, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 192, 80, 0, 0, 0, 0, 0, 0, 0},
}};

}  // namespace

// Each test slot gets its own window: init builds it on a freshly reset engine and cleanup deletes
// it, so no slot sees another's state.
class StartTest : public QObject {
    Q_OBJECT

private slots:
    // The engine's tables are built once for the whole run, before the first window.
    void initTestCase() { ksynth::BuildTables(); }
    void init() { NewForm(); }
    void cleanup() { DeleteForm(); }

    void storeHoldsTheStartInstrumentAndZeroElsewhere() {
        // Value-initialised, so every field other than the curves and envelopes is zero, including
        // both tabs; SameStore compares byte by byte, so any stray nonzero byte fails.
        ParameterStore expected{};
        expected.OscillatorCurves = ManualCurves;
        expected.Envelopes = ManualEnvelopes;
        QVERIFY(SameStore(Page()->Store, expected));
    }

    void voiceZeroHoldsBothOscillatorsCurves() {
        // Only voice 0 is compared with the start curves; every other voice must still hold empty
        // points.
        const ksynth::VoiceState& voice = ksynth::Voices[0];
        QCOMPARE(voice.Osc1Waveform.Snapshot(), ManualCurves[0].Waveform);
        QCOMPARE(voice.Osc1Strength.Snapshot(), ManualCurves[0].Strength);
        // Oscillator 2 is not on screen, yet its curves reached the voice.
        QCOMPARE(voice.Osc2Waveform.Snapshot(), ManualCurves[1].Waveform);
        QCOMPARE(voice.Osc2Strength.Snapshot(), ManualCurves[1].Strength);
        QCOMPARE(int(voice.Osc2Detune), 0);
        for (int v = 1; v < ksynth::VoiceCount; ++v) {
            // c/2 picks the oscillator and c%2 the curve, so c = 0..3 covers Osc1 Waveform, Osc1
            // Strength, Osc2 Waveform and Osc2 Strength.
            for (unsigned c = 0; c < 4; ++c) {
                QCOMPARE(ksynth::Voices[v].Curve(c / 2, c % 2).Snapshot(), ksynth::CurvePoints{});
            }
        }
    }

    void slotZeroHoldsTheFiveLoadedEnvelopes() {
        const auto& slot = ksynth::InstrumentSlots[0].Envelopes;
        // Worked by hand: a first step of length 0 starts at its value x 256, and
        // each increment is (value - previous value) x 256 / length.
        QCOMPARE(slot[0].Level, 255 * 256);          // 65280
        QCOMPARE(slot[0].StepIncrement[1], -816);    // -65280 / 80
        QCOMPARE(slot[0].StepRemaining[1], 80);
        QCOMPARE(slot[1].StepIncrement[1], -510);    // -65280 / 128
        QCOMPARE(slot[3].Level, 0);                  // rises over 96 ticks
        QCOMPARE(slot[3].StepIncrement[0], 680);     // 65280 / 96
        QCOMPARE(slot[4].Level, 192 * 256);
        QCOMPARE(int(ksynth::TickCountdown), 0);

        // And in every field exactly what loading the start envelopes gives.
        const auto loaded = slot;
        ksynth::ResetEngine();
        // Each start envelope is loaded into slot 0, at its own index 0..4.
        for (uint8_t e = 0; e < 5; ++e) ksynth::LoadEnvelope(0, e, ManualEnvelopes[e]);
        for (int e = 0; e < 5; ++e) QVERIFY2(SameEnvelopeState(loaded[e], slot[e]), qPrintable(QString::number(e)));
    }

    void deviceIsOpenAndPaused() {
        // The audio subsystem is up but the device stays paused, since no note has started.
        QVERIFY(SDL_WasInit(SDL_INIT_AUDIO) != 0);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    }

    void aboutPageInFront() {
        // isVisible is false for every page until the window is shown.
        Form1->show();
        QCOMPARE(Form1->PageControl2->ActivePage(), Control("TAbout"));
        QVERIFY(Control("TAbout")->isVisible());
        QVERIFY(!Control("TPatt")->isVisible());
        QVERIFY(!Control("TInst")->isVisible());
    }

    void controlsShowOscillator1AndVolume_data() {
        // Each row names a bar, the position it must hold, its label and the label's text.
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Oscillator 1: Waveform alternates 255 and 0, Strength is all 255.
        for (int n = 1; n <= 9; ++n) {
            const bool high = n % 2 == 1;
            QTest::addRow("ScrollBar%d", n) << QString("ScrollBar%1").arg(n) << (high ? 255 : 0)
                                            << QString("Label%1").arg(n) << QString(high ? " 255" : "   0");
            // Bars 10 to 18 show the nine Strength points, and their labels are LabelST1 to
            // LabelST9.
            QTest::addRow("ScrollBar%d", n + 9) << QString("ScrollBar%1").arg(n + 9) << 255
                                                << QString("LabelST%1").arg(n) << QString(" 255");
        }
        // "Volume": (0, 255), (80, 0), then nothing.
        const std::pair<const char*, int> envelope[] = {{"As", 0}, {"Av", 255}, {"Ds", 80}, {"Dv", 0},
                                                         {"Ss", 0}, {"Sv", 0},   {"Rs", 0},  {"Rv", 0}};
        // Each label holds its value right-justified to four characters. For example, 80 shows as
        // "  80".
        const char* texts[] = {"   0", " 255", "  80", "   0", "   0", "   0", "   0", "   0"};
        for (int k = 0; k < 8; ++k) {
            const QString suffix = envelope[k].first;
            QTest::newRow(qPrintable("ScrollBar" + suffix))
                << "ScrollBar" + suffix << envelope[k].second << "Label" + suffix << QString(texts[k]);
        }
        // Osc2Detune starts at 0, so its bar and label read zero.
        QTest::newRow("ScrollBarO2DT") << "ScrollBarO2DT" << 0 << "LabelO2DT" << "   0";
        QTest::newRow("ScrollBar19") << "ScrollBar19" << 0 << "Label29" << "   0";
    }

    void controlsShowOscillator1AndVolume() {
        QFETCH(QString, bar);
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(QString, text);
        // Both the bar's position and its label text must match, since either one could be left
        // stale.
        QCOMPARE(Control<ScrollBar>(bar)->value(), position);
        QCOMPARE(Control<QLabel>(label)->text(), text);
    }

    void checkBoxesShowVolumeEnvelope() {
        // Tab 0, the Volume envelope, has neither its invert nor its repeat flag set.
        QVERIFY(!Page()->InvertBox->isChecked());
        QVERIFY(!Page()->RepeatBox->isChecked());
    }

    void previewShowsOscillator1() {
        // PreviewOf paints through the same PaintPreview onto a 255 x 255 picture, so the match
        // must be exact to the pixel.
        QCOMPARE(Page()->Image1->Picture.size(), QSize(255, 255));
        QVERIFY(Page()->Image1->Picture == PreviewOf(ManualCurves[0]));
    }
};

// Builds the application object and runs every private slot in turn.
QTEST_MAIN(StartTest)
#include "start_test.moc"
