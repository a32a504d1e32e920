// Playing from the computer keyboard and from MIDI: the keys reach the same
// handlers as the mouse, the sounding key is lit, and the window says when it is silent.
#include <SDL.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>

#include "tests/ui/ui_fixture.h"

namespace {

// The tracker piano by X keycode and by the key on a US layout.
struct NoteKeyCase {
    // X hardware keycode of the key's place on the keyboard; the QWERTZ data row shows that this
    // place, not the reported key value, decides the note.
    quint32 keycode;
    // Key value a US layout reports at that place; rows built with keycode 0 depend on it alone.
    Qt::Key key;
    // objectName of the PianoKey this key must play, looked up with Control<PianoKey>.
    const char* button;
};
// Rows map Z..M to the "d" buttons, Q..U to the "0" buttons, I..] to the "u" buttons, and Comma,
// L, Period, Semicolon and Slash to C..E of the "0" buttons a second time, so one button can
// appear under two keycodes.
const NoteKeyCase NoteKeys[] = {
    {52, Qt::Key_Z, "ButtonCd"},       {39, Qt::Key_S, "ButtonCSd"},    {53, Qt::Key_X, "ButtonDd"},
    {40, Qt::Key_D, "ButtonDSd"},      {54, Qt::Key_C, "ButtonEd"},     {55, Qt::Key_V, "ButtonFd"},
    {42, Qt::Key_G, "ButtonFSd"},      {56, Qt::Key_B, "ButtonGd"},     {43, Qt::Key_H, "ButtonGSd"},
    {57, Qt::Key_N, "ButtonAd"},       {44, Qt::Key_J, "ButtonASd"},    {58, Qt::Key_M, "ButtonBd"},
    {24, Qt::Key_Q, "ButtonC0"},       {11, Qt::Key_2, "ButtonCS0"},    {25, Qt::Key_W, "ButtonD0"},
    {12, Qt::Key_3, "ButtonDS0"},      {26, Qt::Key_E, "ButtonE0"},     {27, Qt::Key_R, "ButtonF0"},
    {14, Qt::Key_5, "ButtonFS0"},      {28, Qt::Key_T, "ButtonG0"},     {15, Qt::Key_6, "ButtonGS0"},
    {29, Qt::Key_Y, "ButtonA0"},       {16, Qt::Key_7, "ButtonAS0"},    {30, Qt::Key_U, "ButtonB0"},
    {59, Qt::Key_Comma, "ButtonC0"},   {46, Qt::Key_L, "ButtonCS0"},    {60, Qt::Key_Period, "ButtonD0"},
    {47, Qt::Key_Semicolon, "ButtonDS0"}, {61, Qt::Key_Slash, "ButtonE0"},
    {31, Qt::Key_I, "ButtonCu"},       {18, Qt::Key_9, "ButtonCSu"},    {32, Qt::Key_O, "ButtonDu"},
    {19, Qt::Key_0, "ButtonDSu"},      {33, Qt::Key_P, "ButtonEu"},     {34, Qt::Key_BracketLeft, "ButtonFu"},
    {21, Qt::Key_Equal, "ButtonFSu"},  {35, Qt::Key_BracketRight, "ButtonGu"},
};

// Keycode of the Q row in NoteKeys, used by the tests that press Q directly.
constexpr quint32 KeycodeQ = 24;
// X keycode sent together with Qt::Key_Escape.
constexpr quint32 KeycodeEscape = 9;

// A key event as the platform delivers it, sent to the widget that has the focus.
void SendKey(QWidget* focus, QEvent::Type type, int key, quint32 keycode, ulong timestamp = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    // nativeScanCode carries the keycode, native virtual key and native modifiers are 0, and the
    // text is empty, so the handler can only go by key, keycode, modifiers and the repeat flag.
    QKeyEvent event(type, key, modifiers, keycode, 0, 0, QString(), autoRepeat);
    // The timestamp lets a test give a release and the press after it the same time, as X does for
    // a held key.
    event.setTimestamp(timestamp);
    // sendEvent delivers synchronously, so every check after a call sees the event's full effect.
    QApplication::sendEvent(focus, &event);
}

// A plain press with no modifiers and no auto-repeat flag.
void Press(QWidget* focus, int key, quint32 keycode, ulong timestamp = 0) {
    SendKey(focus, QEvent::KeyPress, key, keycode, timestamp);
}

// Maps the data column's text to a focus owner; any text other than "scroll bar" or "tab" falls to
// RepeatBox, which the rows call "check box".
QWidget* FocusTarget(const QString& which) {
    if (which == "scroll bar") return Page()->CurveBars[3];
    if (which == "tab") return Page()->TabControl2->Tabs();
    return Page()->RepeatBox;
}

// Collects sounding keys in Page()->Keys order, so comparing with a one-element list checks that
// exactly that key is lit and no other.
QList<PianoKey*> LitKeys() {
    QList<PianoKey*> lit;
    for (PianoKey* key : Page()->Keys) {
        if (key->IsSounding()) lit << key;
    }
    return lit;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // The synth tables are built once, before any test reads NoteTable or FrequencyTable.
    void initTestCase() { ksynth::BuildTables(); }
    // Each test starts on a fresh form with the instrument page shown; cleanup deletes it again.
    void init() { NewFormOnInstrumentPage(); }
    void cleanup() { DeleteForm(); }

    // Each NoteKeys entry yields four rows: its keycode with each of the three focus owners, and
    // keycode 0 with the scroll bar. One QWERTZ row follows.
    void noteKeyPlaysItsPianoKey_data() {
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("button");
        for (const NoteKeyCase& c : NoteKeys) {
            for (const char* focus : {"scroll bar", "tab", "check box"}) {
                // 0u, 52u and int(...) are written that way because QTest requires each value to
                // match its column's exact type, quint32 or int.
                QTest::addRow("keycode %u on a %s", c.keycode, focus) << c.keycode << int(c.key) << focus << c.button;
            }
            // The offscreen platform gives no keycode: the US layout stands in.
            QTest::addRow("US key %s without keycode", qPrintable(QKeySequence(c.key).toString()))
                << 0u << int(c.key) << "scroll bar" << c.button;
        }
        // On a QWERTZ keyboard the key at Z's place sends Y: the place counts.
        QTest::addRow("QWERTZ Y at Z's place") << 52u << int(Qt::Key_Y) << "tab" << "ButtonCd";
    }

    void noteKeyPlaysItsPianoKey() {
        QFETCH(quint32, keycode);
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(QString, button);
        // With item index 2, a key's octave is 2 plus the high nibble of its Tag, as the PhaseStep
        // check below computes; for ButtonA0 (Tag 25) that is octave 3 and semitone 9.
        ClickIndicator(Page()->RadioGroup1->Item(2));   // item "3"
        // Tag holds 16 × row + semitone, so Tag & 15 is the semitone and Tag >> 4 is the row 0..2.
        auto* piano = Control<PianoKey>(button);
        QSignalSpy notes(Page(), &InstrumentEditor::NoteStarted);
        QWidget* target = FocusTarget(focus);
        // The event is sent straight to this widget; the three rows check that a scroll bar, a tab
        // bar and a check box all let note keys play instead of using them themselves.
        target->setFocus();

        Press(target, key, keycode);

        // One note, the one a mouse click on that key plays.
        QCOMPARE(notes.count(), 1);
        // The stored note byte is the NoteTable entry for the key's semitone, the same one a mouse
        // click sets.
        QCOMPARE(int(Page()->Store.NoteValue), int(ksynth::NoteTable[piano->Tag & 15]));
        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep),
                 ksynth::NoteToPhaseStep(ksynth::NoteTable[piano->Tag & 15], uint8_t(2 + (piano->Tag >> 4))));
        // Playing a note unpauses the SDL audio device.
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
        // Exactly the played key is lit.
        QCOMPARE(LitKeys(), QList<PianoKey*>{piano});
    }

    void keysThatPlayNothing_data() {
        // Modifiers travel as int and are cast back to Qt::KeyboardModifiers when sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::newRow("auto-repeat") << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+Q") << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Q") << int(Qt::AltModifier) << false;
        QTest::newRow("Meta+Q") << int(Qt::MetaModifier) << false;
    }

    void keysThatPlayNothing() {
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QSignalSpy notes(Page(), &InstrumentEditor::NoteStarted);
        // Sent with a nonzero timestamp of 100 so the event differs from the others only in the
        // flag or modifier under test.
        SendKey(Page()->CurveBars[0], QEvent::KeyPress, Qt::Key_Q, KeycodeQ, 100,
                Qt::KeyboardModifiers(modifiers), autoRepeat);
        QCOMPARE(notes.count(), 0);
        // The device stays paused, which also shows that a fresh form starts with audio paused.
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    }

    void heldKeyPlaysOnceThroughXRepeats() {
        QWidget* focus = Page()->CurveBars[0];
        QSignalSpy notes(Page(), &InstrumentEditor::NoteStarted);
        // The first press at 1000 starts the note.
        Press(focus, Qt::Key_Q, KeycodeQ, 1000);
        // X repeats a held key as release + press pairs with one timestamp, not
        // always marked as repeats.
        for (ulong at : {1660ul, 1700ul, 1740ul}) {
            SendKey(focus, QEvent::KeyRelease, Qt::Key_Q, KeycodeQ, at);
            Press(focus, Qt::Key_Q, KeycodeQ, at);
        }
        // All three pairs together add no note.
        QCOMPARE(notes.count(), 1);
        // The real release: the note keeps sounding, and the next press plays again.
        SendKey(focus, QEvent::KeyRelease, Qt::Key_Q, KeycodeQ, 1800);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
        // A press after the real release starts a second note.
        Press(focus, Qt::Key_Q, KeycodeQ, 2500);
        QCOMPARE(notes.count(), 2);
    }

    void escapeStops() {
        // A note is started by mouse first, so Escape has something to stop.
        QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);
        QSignalSpy stops(Page(), &InstrumentEditor::NoteStopped);
        // Escape sent to the oscillator tab bar still reaches the stop action.
        Press(Page()->TabControl1->Tabs(), Qt::Key_Escape, KeycodeEscape);
        QCOMPARE(stops.count(), 1);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
        QVERIFY(LitKeys().isEmpty());
        // The stop button's tooltip names its shortcut.
        QCOMPARE(Form1->StopButton->toolTip(), QString("Stop (Esc)"));
    }

    void functionKeysSelectOctaveItems_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("item");
        // Fn selects item n − 1: F1 gives 0, F4 gives 3, F6 gives 5.
        QTest::newRow("F1") << int(Qt::Key_F1) << 0;
        QTest::newRow("F4") << int(Qt::Key_F4) << 3;
        QTest::newRow("F6") << int(Qt::Key_F6) << 5;
    }

    void functionKeysSelectOctaveItems() {
        QFETCH(int, key);
        QFETCH(int, item);
        // Starting at item 1 and octave 1 makes each row a change.
        Page()->RadioGroup1->SetItemIndex(1);
        Page()->Store.Octave = 1;
        // Counting Click shows that the function key goes through the same signal as a mouse click
        // on an item.
        QSignalSpy clicks(Page()->RadioGroup1, &RadioGroup::Click);
        // Keycode 0, with a check box as the receiver.
        Press(Page()->InvertBox, key, 0);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(Page()->RadioGroup1->ItemIndex(), item);
        // The stored octave equals the chosen item index.
        QCOMPARE(int(Page()->Store.Octave), item);
    }

    void midiNotesPlayTheirPitchAndLightTheirKey() {
        ClickIndicator(Page()->RadioGroup1->Item(3));   // item "4": octave indices 3..5 on screen
        // The arguments are semitone and octave index; 12 × (4 + 1) + 9 gives the note 69.
        Form1->MidiNoteOn(nullptr, 9, 4);              // MIDI note 69
        // A's note byte 184 at octave 4 gives (256 + 184) × 8 >> (7 − 4) = 440, the index the
        // layout test's formula yields.
        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep), ksynth::FrequencyTable[440]);
        // Octave 4 minus item index 3 is row 1, the "0" buttons, so ButtonA0 lights.
        QCOMPARE(LitKeys(), QList<PianoKey*>{Control<PianoKey>("ButtonA0")});
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);

        // Off the keys on screen: it sounds, and no key is lit.
        Form1->MidiNoteOn(nullptr, 11, 7);   // MIDI note 107
        // B's byte 238 at octave 7: (256 + 238) × 8 >> 0 = 3952.
        QCOMPARE(uint32_t(ksynth::Voices[0].PhaseStep), ksynth::FrequencyTable[3952]);
        // A MIDI note does not change the selected octave.
        QCOMPARE(int(Page()->Store.Octave), 3);
        // Octave 7 lies past the 3..5 on screen, so nothing is lit.
        QVERIFY(LitKeys().isEmpty());

        // MidiStop pauses the audio device as the stop button does.
        Form1->MidiStop(nullptr);
        QCOMPARE(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    }

    void litKeyFollowsEveryWayOfPlaying() {
        QTest::mouseClick(Control<PianoKey>("ButtonE0"), Qt::LeftButton);
        QCOMPARE(LitKeys(), QList<PianoKey*>{Control<PianoKey>("ButtonE0")});
        // Keycode 39 plays ButtonCSd and moves the light off ButtonE0, so only one key is lit at a
        // time.
        Press(Page()->CurveBars[0], Qt::Key_S, 39);
        QCOMPARE(LitKeys(), QList<PianoKey*>{Control<PianoKey>("ButtonCSd")});
        // Semitone 7 is G, and row 2 is the "u" buttons.
        Form1->MidiNoteOn(nullptr, 7, 2);   // item "1": offset 2
        QCOMPARE(LitKeys(), QList<PianoKey*>{Control<PianoKey>("ButtonGu")});
        // The stop button clears the light.
        QTest::mouseClick(Form1->StopButton, Qt::LeftButton);
        QVERIFY(LitKeys().isEmpty());
    }

    void keysLookLikeAPiano() {
        // One key is made to sound so the lit colour can be checked apart from the unlit ones.
        QTest::mouseClick(Control<PianoKey>("ButtonFS0"), Qt::LeftButton);
        // Key geometry is relative to TInst, so the page's own grab shares its coordinates.
        const QImage page = Form1->TInst->grab().toImage();
        for (PianoKey* key : Page()->Keys) {
            // A point of the key that no other key covers.
            const QPoint inside = key->geometry().bottomLeft() + QPoint(key->width() / 2, -4);
            const int lightness = QColor(page.pixel(inside)).lightness();
            // The sounding key is checked on its own below.
            if (key->IsSounding()) continue;
            if (key->IsBlack()) {
                // Unlit black keys must read darker than 64, unlit white keys lighter than 224,
                // leaving the band between for the lit colour.
                QVERIFY2(lightness < 64, qPrintable(key->objectName()));
            } else {
                QVERIFY2(lightness > 224, qPrintable(key->objectName()));
            }
            QVERIFY(!key->accessibleName().isEmpty());
        }
        QCOMPARE(Control<PianoKey>("ButtonCS0")->accessibleName(), QString("C#, middle octave"));
        // Both keys mapped to ButtonCS0 in NoteKeys, 2 and L, appear in its tooltip.
        QCOMPARE(Control<PianoKey>("ButtonCS0")->toolTip(), QString("C#, middle octave (key 2 or L)"));
        // No key in NoteKeys plays ButtonBu, so its tooltip has no key part.
        QCOMPARE(Control<PianoKey>("ButtonBu")->toolTip(), QString("B, upper octave"));
        // The lit key differs from both unlit colours.
        const QColor lit(page.pixel(Control<PianoKey>("ButtonFS0")->geometry().center()));
        QVERIFY(lit.lightness() >= 64 && lit.lightness() <= 224);
    }

    void silenceIsExplainedBelowTheKeys_data() {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<bool>("shown");
        QTest::newRow("driver that does not exist") << QByteArray("no-such-driver") << true;
        QTest::newRow("disk driver") << QByteArray("disk") << false;
    }

    void silenceIsExplainedBelowTheKeys() {
        QFETCH(QByteArray, driver);
        QFETCH(bool, shown);
        // The form made by init is deleted so that a new one opens audio with the driver set
        // below.
        DeleteForm();
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // SDL reads SDL_AUDIODRIVER when it opens audio.
        qputenv("SDL_AUDIODRIVER", driver);
        // The disk driver writes its output to this file, kept inside the scratch folder.
        qputenv("SDL_DISKAUDIOFILE", scratch.filePath("audio.raw").toLocal8Bit());
        NewFormOnInstrumentPage();
        // Later forms, including the one made at the end of this test, get the dummy driver again.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QLabel* line = Page()->AudioStatusLine;
        // QTRY_COMPARE keeps polling the value while running the event loop, for the case that the
        // line is updated after the form appears.
        QTRY_COMPARE(line->isVisible(), shown);
        if (shown) {
            // The length check requires a nonempty reason between the parentheses.
            QVERIFY2(line->text().startsWith("No audio output (") && line->text().endsWith("): notes are silent.") &&
                         line->text().size() > QString("No audio output (): notes are silent.").size(),
                     qPrintable(line->text()));
            // The keys still set up their note, silently.
            QTest::mouseClick(Control<PianoKey>("ButtonA0"), Qt::LeftButton);
            // 184 is A's note byte: the note is set up even though nothing sounds.
            QCOMPARE(int(Page()->Store.NoteValue), 184);
        }
        DeleteForm();   // before the scratch folder goes
        // A fresh form on the dummy driver leaves cleanup something to delete.
        NewFormOnInstrumentPage();
    }

    void octaveItemsLieInsideTheFrame() {
        RadioGroup* group = Page()->RadioGroup1;
        // The frame's top is taken as half the caption's font height, so items must start below
        // it.
        const int frameTop = group->fontMetrics().height() / 2;
        for (int i = 0; i < 6; ++i) {
            const QRect item = group->Item(i)->geometry();
            // Each item must keep at least a 1 to 2 pixel margin inside the frame on every side.
            QVERIFY2(item.top() > frameTop + 1 && item.bottom() < group->height() - 2 && item.left() > 1 &&
                         item.right() < group->width() - 2,
                     qPrintable(QString("item %1 at %2,%3 %4x%5").arg(i).arg(item.x()).arg(item.y())
                                    .arg(item.width()).arg(item.height())));
        }
        // The same rectangle the layout test expects for RadioGroup1.
        QCOMPARE(group->geometry(), QRect(348, 368, 315, 30));
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
