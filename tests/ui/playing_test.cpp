// Playing: piano keys, "Octave", "Stop", the pages, the dead controls and the end.
#include <SDL.h>

#include <QCloseEvent>
#include <QLabel>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "audio/SDLaudio.h"
#include "tests/ui/ui_fixture.h"

// Each slot gets a new window on the instrument page and deletes it afterwards, so the store,
// voice 0 and the audio device start over; the tables are built once for the run.
class PlayingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() { NewFormOnInstrumentPage(); }
    void cleanup() { DeleteForm(); }

    // Read against the formula, the rows pin the octave index each key reaches from the item.
    // ButtonCd at item 0 reaches index 0, giving 262 × 2^-4 = 16. ButtonA0 and ButtonFS0 at item 3
    // reach 4, ButtonCSu at item 1 reaches 3, and ButtonBu at item 5 reaches 7.
    void keySetsPitchRestartsEnvelopesAndResumes_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("item");    // "Octave" item index: item "1" is 0
        QTest::addColumn<int>("note");    // NoteTable entry of the key's semitone
        QTest::addColumn<int>("hertz");   // (256 + note) x 2^(octave index - 4), fraction dropped
        QTest::newRow("ButtonA0, item 4") << "ButtonA0" << 3 << 184 << 440;
        QTest::newRow("ButtonCd, item 1") << "ButtonCd" << 0 << 6 << 16;      // (262 x 8) >> 7
        QTest::newRow("ButtonBu, item 6") << "ButtonBu" << 5 << 238 << 3952;  // 494 x 8
        QTest::newRow("ButtonCSu, item 2") << "ButtonCSu" << 1 << 21 << 138;  // (277 x 8) >> 4
        QTest::newRow("ButtonFS0, item 4") << "ButtonFS0" << 3 << 114 << 370;
    }

    void keySetsPitchRestartsEnvelopesAndResumes() {
        QFETCH(QString, key);
        QFETCH(int, item);
        QFETCH(int, note);
        QFETCH(int, hertz);
        // Store.Octave keeps the item index itself, not the octave index a key reaches from it.
        ClickIndicator(Page()->RadioGroup1->Item(item));
        QCOMPARE(int(Page()->Store.Octave), item);

        // An envelope edit waits in the store: "Oscillator 2" step 1 now lasts 16 ticks.
        ClickTab(Page()->TabControl2, 2);
        // A page step takes this bar's step length from 0 to 16 in the store only; the engine's
        // envelope still reads 0 until a key starts a note.
        Control<ScrollBar>("ScrollBarAs")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        ksynth::EnvelopeState& oscillator2 = ksynth::InstrumentSlots[0].Envelopes[2];
        QCOMPARE(int(oscillator2.StepLength[0]), 0);

        // Hold the renderer off so that what the key wrote stays to be seen.
        SDLaudio::AudioLockGuard renderer;
        ksynth::VoiceState& voice = ksynth::Voices[0];
        // Nonzero values go in fields a note start clears, beside Phase and FilterState values it
        // must keep, so each comparison below tells a write from a leftover.
        voice.XorSource = 1;
        voice.PulseWidth = 2;
        voice.NoiseMode = 3;
        voice.LeftShift = 4;
        voice.RightShift = 5;
        voice.Phase = 123456;
        voice.FilterState = 6;
        ksynth::TickCountdown = 77;
        ksynth::InstrumentSlots[0].Envelopes[0].Level = 1;

        QTest::mouseClick(Control<PianoKey>(key), Qt::LeftButton);

        QCOMPARE(int(Page()->Store.NoteValue), note);
        // The step is looked up by whole hertz, so the truncated hertz column indexes
        // FrequencyTable directly.
        QCOMPARE(uint32_t(voice.PhaseStep), ksynth::FrequencyTable[hertz]);
        QCOMPARE(int(voice.XorSource), 0);
        QCOMPARE(int(voice.PulseWidth), 0);
        QCOMPARE(int(voice.NoiseMode), 0);
        QCOMPARE(int(voice.LeftShift), 0);
        QCOMPARE(int(voice.RightShift), 0);
        // Phase and FilterState come through as seeded: the key changes the pitch and restarts the
        // envelopes without restarting the waveform or the filter.
        QCOMPARE(uint32_t(voice.Phase), 123456u);
        QCOMPARE(int(voice.FilterState), 6);
        QCOMPARE(int(ksynth::TickCountdown), 0);
        // Every envelope starts again from the store, the edited one included.
        QCOMPARE(ksynth::InstrumentSlots[0].Envelopes[0].Level, 65280);
        // The stored 16 reaches the engine only now, with the whole step left to run and the level
        // starting at 0; 16 increments of 4080 make 65280, the level envelope 0 restarts at.
        QCOMPARE(int(oscillator2.StepLength[0]), 16);
        QCOMPARE(oscillator2.StepRemaining[0], 16);
        QCOMPARE(oscillator2.Level, 0);
        QCOMPARE(oscillator2.StepIncrement[0], 4080);   // 255 x 256 / 16
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    }

    // A new item after a key only changes what the next key plays; the sounding voice keeps the
    // PhaseStep the key gave it.
    void octaveItemKeepsTheSoundingPitch() {
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);
        const uint32_t sounding = ksynth::Voices[0].PhaseStep;
        ClickIndicator(Page()->RadioGroup1->Item(5));
        QCOMPARE(int(Page()->Store.Octave), 5);
        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep), sounding);
    }

    void stopPauses() {
        Form1->StopButton->click();   // nothing plays: stays paused
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
        QTest::mouseClick(Control<PianoKey>("ButtonC0"), Qt::LeftButton);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
        QTest::mouseClick(Form1->StopButton, Qt::LeftButton);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
        QTest::mouseClick(Control<PianoKey>("ButtonE0"), Qt::LeftButton);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    }

    void secondKeyRetriggersWithoutResettingThePhase() {
        QTest::mouseClick(Control<PianoKey>("ButtonC0"), Qt::LeftButton);   // octave index 1: 65 Hz
        SDLaudio::AudioLockGuard renderer;
        ksynth::Voices[0].Phase = 0xABCDEF;
        // Seeded to 3 so that the stored 80 coming back shows the second key restarts the
        // envelopes too.
        ksynth::InstrumentSlots[0].Envelopes[0].StepRemaining[1] = 3;

        QTest::mouseClick(Control<PianoKey>("ButtonAu"), Qt::LeftButton);   // octave index 2: 110 Hz

        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep), ksynth::FrequencyTable[110]);
        QCOMPARE(uint32_t(ksynth::Voices[0].Phase), 0xABCDEFu);
        QCOMPARE(ksynth::InstrumentSlots[0].Envelopes[0].StepRemaining[1], 80);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    }

    void patternEditorFallsBackToAbout() {
        const ParameterStore store = Page()->Store;
        // The pattern editor tab does not open: the About page at tab index 0 stays active
        // instead.
        ClickTab(Form1->PageControl2, 1);
        QCOMPARE(Form1->PageControl2->ActivePage(), Control("TAbout"));
        QCOMPARE(Form1->PageControl2->TabIndex(), 0);
        QVERIFY(Control("TAbout")->isVisible());
        QVERIFY(!Control("TPatt")->isVisible());

        ClickTab(Form1->PageControl2, 2);
        QCOMPARE(Form1->PageControl2->ActivePage(), Control("TInst"));
        QVERIFY(Control("TInst")->isVisible());
        QVERIFY(!Control("TAbout")->isVisible());
        QVERIFY(SameStore(Page()->Store, store));
    }

    void controlsWithoutHandlersChangeNothing() {
        const ParameterStore store = Page()->Store;
        const EngineSnapshot engine = EngineSnapshot::Take();
        // Button2, Button3 and Button4 get clicks, then every bar on the four effect pages and
        // ScrollBar19 gets a page step.
        for (const char* button : {"Button2", "Button3", "Button4"}) {
            QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        }
        QStringList effectLabels;
        for (int page = 0; page < 4; ++page) {
            // findChildren searches only the active page, so each of the four tabs is made active
            // in turn.
            Page()->PageControl1->SetTabIndex(page);
            for (auto* bar : Page()->PageControl1->ActivePage()->findChildren<ScrollBar*>()) {
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                // The label is found from the bar's name past its first nine characters, the
                // length of "ScrollBar": a bar named ScrollBar7 would lead to Label7.
                effectLabels << Control<QLabel>("Label" + bar->objectName().mid(9))->text();
            }
        }
        Page()->ScrollBar19->triggerAction(QAbstractSlider::SliderPageStepAdd);

        // Fifteen bars turn up across the four pages, and each label reads " 255" after its step,
        // while the store, the engine and the paused device stay as they were.
        QCOMPARE(effectLabels.size(), 15);
        QCOMPARE(effectLabels, QStringList(15, " 255"));
        QCOMPARE(Page()->InstrumentLabel->text(), QString("   0"));
        QVERIFY(SameStore(Page()->Store, store));
        QVERIFY(EngineSnapshot::Take() == engine);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    }

    void closingEndsTheLoopAndDestructionClosesTheDevice_data() {
        QTest::addColumn<bool>("quitButton");
        QTest::newRow("Quit") << true;
        QTest::newRow("title bar close") << false;
    }

    void closingEndsTheLoopAndDestructionClosesTheDevice() {
        QFETCH(bool, quitButton);
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);   // the device plays
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Queued with a zero delay so the close arrives only once exec below is running the loop
        // it has to end.
        QTimer::singleShot(0, Form1, [quitButton] {
            if (quitButton) {
                QTest::mouseClick(Form1->QuitButton, Qt::LeftButton);
            } else {
                // What the window system sends when the title bar's close button is pressed.
                QCloseEvent close;
                // Sent to the QWindow rather than the widget, the path a close from the window
                // system takes.
                QCoreApplication::sendEvent(Form1->windowHandle(), &close);
            }
        });
        QTimer failSafe;
        failSafe.setSingleShot(true);
        // A close that failed to end the loop would hang the run; after five seconds exit code 99
        // fails the comparison with 0 instead.
        connect(&failSafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        failSafe.start(5000);

        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!Form1->isVisible());
        // The window is closed, not yet destroyed: the device is still open.
        QVERIFY(SDL_WasInit(SDL_INIT_AUDIO) != 0);

        DeleteForm();
        // Deleting the window stops the device and quits SDL's audio subsystem, which the closed
        // but still living window kept up.
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
        QCOMPARE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
};

QTEST_MAIN(PlayingTest)
#include "playing_test.moc"
