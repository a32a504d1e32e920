// The main window's handlers: lifecycle, pages, note triggering, the computer
// keyboard and MIDI, and the instrument editor's edits.
#include "ui/ukurvil.h"

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "audio/AudioDevice.h"
#include "audio/SDLaudio.h"
#include "engine/ksynth.h"
#include "ui/exporter.h"
#include "ui/InstrumentModel.h"
#include "ui/history.h"
#include "ui/keymap.h"
#include "ui/pianokey.h"
#include "ui/preview.h"
#include "ui/sharing.h"
#include "ui/widgets.h"

using namespace layout;

TForm1* Form1 = nullptr;

TForm1::TForm1() : QWidget(nullptr) {
    BuildWindow();
    Model = new InstrumentModel(Store, this);
    connect(Model, &InstrumentModel::Changed, this, &TForm1::InstrumentChanged);
    EditHistory = new History(this);
    NoteExporter = new Exporter(this);
    InstrumentSharing = new Sharing(this);
    // Keys play wherever the focus is in this window, so the window sees them first.
    qApp->installEventFilter(this);
    FormCreate(this);
}

TForm1::~TForm1() {
    FormDestroy(this);
}

// ---- Lifecycle and pages -------------------------------------------------------

namespace {

constexpr std::chrono::milliseconds AudioCloseDeadline{500};

// Window thread, once an open attempt has ended: plays a note asked for
// meanwhile and tells whether notes sound.
void AudioSettled(TForm1* form) {
    if (SDLaudio::DeviceSettle() == SDLaudio::DeviceState::Open) {
        form->ShowAudioStatus("");
        return;
    }
    const QString error = QString::fromLocal8Bit(SDLaudio::AudioError());
    form->ShowAudioStatus(QString("No audio output (%1): notes are silent.").arg(error));
    // Said once on stderr; later failed reopens only update the line.
    static bool told = false;
    if (!told) std::fprintf(stderr, "tonare: no audio output (%s): notes are silent.\n", qPrintable(error));
    told = true;
}

// Starts an attempt; its end reaches the window as a queued call.
void OpenAudio(TForm1* form) {
    form->ShowAudioStatus("Audio output is starting: notes will sound once it is open.");
    SDLaudio::DeviceOpenAsync([form] {
        QMetaObject::invokeMethod(form, [form] { AudioSettled(form); }, Qt::QueuedConnection);
    });
}

}  // namespace

void TForm1::FormCreate(QObject*) {
    // Both oscillators' curves go to voice 0; the page shows oscillator 1 and the
    // "Volume" envelope, matching the tabs.
    Model->SetInstrument(DefaultInstrument);

    // Both voices select instrument slot 0, so slot 0 gets each envelope twice.
    for (uint8_t e = 0; e < ksynth::EnvelopeCount; ++e) {
        ksynth::LoadEnvelope(0, e, Store.Envelopes[e]);
        ksynth::LoadEnvelope(1, e, Store.Envelopes[e]);
    }

    // The device opens off the window thread: a frozen sound server must not
    // keep the window from showing.
    OpenAudio(this);

    Random.seed(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
}

void TForm1::FormDestroy(QObject*) {
    // A frozen sound server can hold the close forever: give up after a moment
    // (the program keeps no data) and let main end the process without it.
    SDLaudio::DeviceClose(AudioCloseDeadline);
}

void TForm1::PageControl2Change(QObject*) {
    // The pattern editor does not exist yet.
    if (PageControl2->ActivePage() == TPatt) PageControl2->SetActivePage(TAbout);
}

void TForm1::Button1Click(QObject*) {
    const int oscillator = Store.OscillatorTab;
    const OscillatorShape before = Model->Oscillator(oscillator);
    // The bytes alternate waveform point, strength point, from point 0 on.
    std::uniform_int_distribution<int> randomByte(0, 255);
    OscillatorShape shape{};
    for (std::size_t point = 0; point < ksynth::CurvePointCount; ++point) {
        shape.Waveform[point] = static_cast<uint8_t>(randomByte(Random));
        shape.Strength[point] = static_cast<uint8_t>(randomByte(Random));
    }
    Model->SetOscillator(oscillator, shape);
    EditHistory->NewEdited(oscillator, before, shape);
}

void TForm1::Button5Click(QObject*) {
    SDLaudio::DeviceStop();
    ShowSoundingKey(nullptr);
}

void TForm1::Button6Click(QObject*) {
    Form1->close();
}

// ---- Note triggering -----------------------------------------------------------

void TForm1::ButtonPlayNote(QObject* Sender) {
    auto* key = qobject_cast<PianoKey*>(Sender);
    if (!key) return;
    Store.NoteValue = ksynth::NoteTable[key->Tag & 15];
    PlayNote(static_cast<uint8_t>(key->Tag >> 4));
    ShowSoundingKey(key);
}

void TForm1::RadioGroup1Click(QObject*) {
    Store.Octave = static_cast<uint8_t>(RadioGroup1->ItemIndex());
}

void TForm1::ShowAudioStatus(const QString& text) {
    AudioStatusLine->setText(text);
    AudioStatusLine->setVisible(!text.isEmpty());
}

void TForm1::PlayNote(uint8_t offset) {
    const auto octave = static_cast<uint8_t>(Store.Octave + offset);
    const uint32_t phaseStep = ksynth::NoteToPhaseStep(Store.NoteValue, octave);
    NoteExporter->NotePlayed(Store.NoteValue, octave);
    if (SDLaudio::DeviceRequestPlay()) {
        {
            // The renderer must see the note start whole: no frame between these writes.
            SDLaudio::AudioLockGuard lock;
            ksynth::StartNote(phaseStep, Store.Envelopes);
        }
        SDLaudio::AudioSetPaused(false);
        return;
    }
    // Not open, or its audio thread has ended: no callback can run, so the note
    // needs no lock; it sounds once the device opens. One attempt per key press.
    ksynth::StartNote(phaseStep, Store.Envelopes);
    if (SDLaudio::DeviceIsDead()) OpenAudio(this);
}

// ---- Computer keyboard and MIDI ------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    if (event->type() == QEvent::KeyPress) return FormKeyDown(watched, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) FormKeyUp(watched, static_cast<QKeyEvent*>(event));
    return false;
}

namespace {

// One key, by its physical place where the platform tells it.
quint64 KeyIdentity(const QKeyEvent* key) {
    return key->nativeScanCode() != 0 ? key->nativeScanCode() : (quint64{1} << 32 | static_cast<quint32>(key->key()));
}

}  // namespace

bool TForm1::FormKeyDown(QObject*, QKeyEvent* Key) {
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const quint64 identity = KeyIdentity(Key);
    const auto release = keyReleases_.constFind(identity);
    const bool repeat = Key->isAutoRepeat() || (release != keyReleases_.cend() && *release == Key->timestamp());
    if (const std::optional<keymap::Tag> tag = keymap::NoteKey(Key->nativeScanCode(), Key->key())) {
        if (!repeat) KeyAt(*tag >> 4, *tag & 15)->click();
        return true;
    }
    if (Key->key() == Qt::Key_Escape) {
        if (!repeat) Button5->click();
        return true;
    }
    const int item = Key->key() - Qt::Key_F1;
    if (item >= 0 && item < OctaveItems) {
        if (!repeat) RadioGroup1->Item(item)->click();
        return true;
    }
    return false;
}

void TForm1::FormKeyUp(QObject*, QKeyEvent* Key) {
    // A release ends nothing (a note sounds until the next key or "Stop"); it is
    // remembered only to tell X's repeats from a fresh press.
    if (!Key->isAutoRepeat()) keyReleases_.insert(KeyIdentity(Key), Key->timestamp());
}

void TForm1::MidiNoteOn(QObject*, int Semitone, int OctaveIndex) {
    Store.NoteValue = ksynth::NoteTable[static_cast<std::size_t>(Semitone)];
    // PlayNote adds the selected octave in bytes, so this offset lands on OctaveIndex
    // whatever item is selected.
    PlayNote(static_cast<uint8_t>(OctaveIndex - Store.Octave));
    const int offset = OctaveIndex - Store.Octave;
    ShowSoundingKey(offset >= 0 && offset < OctaveOffsets ? KeyAt(offset, Semitone) : nullptr);
}

void TForm1::MidiStop(QObject*) {
    Button5->click();
}

PianoKey* TForm1::KeyAt(int offset, int semitone) const {
    return Keys[static_cast<std::size_t>(SemitonesPerOctave * offset + semitone)];
}

void TForm1::ShowSoundingKey(PianoKey* key) {
    for (PianoKey* each : Keys) each->SetSounding(each == key);
}

// ---- Instrument editing --------------------------------------------------------

void TForm1::CurveBarChange(int bar, int position) {
    const int oscillator = Store.OscillatorTab;
    const int row = bar / ksynth::CurvePointCount;
    const int point = bar % ksynth::CurvePointCount;
    const uint8_t before = Model->CurvePoint(oscillator, row, point);
    const auto after = static_cast<uint8_t>(position);
    Model->SetCurvePoint(oscillator, row, point, after);
    EditHistory->CurvePointEdited(oscillator, bar, before, after, CurveBars[bar]->Gesture());
}

void TForm1::EnvelopeBarChange(int index, int position) {
    const int envelope = Store.EnvelopeTab;
    const uint8_t before = Model->EnvelopeByte(envelope, index);
    const auto after = static_cast<uint8_t>(position);
    Model->SetEnvelopeByte(envelope, index, after);
    EditHistory->EnvelopeByteEdited(envelope, index, before, after, EnvelopeBars[index]->Gesture());
}

void TForm1::CheckBox1Click(QObject*) {
    const int envelope = Store.EnvelopeTab;
    const uint8_t before = Model->EnvelopeByte(envelope, InstrumentModel::InvertByte);
    const uint8_t after = CheckBox1->isChecked() ? BoxChecked : BoxUnchecked;
    Model->SetEnvelopeByte(envelope, InstrumentModel::InvertByte, after);
    EditHistory->EnvelopeByteEdited(envelope, InstrumentModel::InvertByte, before, after, 0);
}

void TForm1::CheckBox2Click(QObject*) {
    const int envelope = Store.EnvelopeTab;
    const uint8_t before = Model->EnvelopeByte(envelope, InstrumentModel::RepeatByte);
    const uint8_t after = CheckBox2->isChecked() ? BoxChecked : BoxUnchecked;
    Model->SetEnvelopeByte(envelope, InstrumentModel::RepeatByte, after);
    EditHistory->EnvelopeByteEdited(envelope, InstrumentModel::RepeatByte, before, after, 0);
}

void TForm1::ScrollBarO2DTScroll(QObject*, int ScrollPos) {
    const int8_t before = Model->Osc2Detune();
    const auto after = static_cast<int8_t>(ScrollPos);
    Model->SetOsc2Detune(after);
    EditHistory->DetuneEdited(before, after, ScrollBarO2DT->Gesture());
}

void TForm1::TabControl1Change(QObject*) {
    Store.OscillatorTab = static_cast<uint8_t>(TabControl1->TabIndex());
    RefreshOscillatorPage();
}

void TForm1::TabControl2Change(QObject*) {
    Store.EnvelopeTab = static_cast<uint8_t>(TabControl2->TabIndex());
    RefreshEnvelopePage();
}

void TForm1::SelectOscillatorTab(int oscillator) {
    if (TabControl1->TabIndex() == oscillator) return;
    TabControl1->SetTabIndex(oscillator);
    TabControl1Change(TabControl1);
}

void TForm1::SelectEnvelopeTab(int envelope) {
    if (TabControl2->TabIndex() == envelope) return;
    TabControl2->SetTabIndex(envelope);
    TabControl2Change(TabControl2);
}

void TForm1::RefreshOscillatorPage() {
    const int oscillator = Store.OscillatorTab;
    const OscillatorShape shape = Model->Oscillator(oscillator);
    Model->SetOscillator(oscillator, shape);
}

void TForm1::RefreshEnvelopePage() {
    for (int byte = 0; byte < InstrumentModel::EnvelopeByteCount; ++byte) ShowEnvelopeByte(byte);
}

// ---- The controls follow the model ---------------------------------------------

void TForm1::InstrumentChanged(const InstrumentChange& change) {
    switch (change.What) {
    case InstrumentChange::CurvePoint:
        if (change.OscillatorIndex != Store.OscillatorTab) return;
        ShowCurveBar(change.Row * ksynth::CurvePointCount + change.Point);
        DrawPreview();
        return;
    case InstrumentChange::Oscillator:
        if (change.OscillatorIndex == Store.OscillatorTab) ShowOscillatorPage();
        return;
    case InstrumentChange::EnvelopeByte:
        if (change.EnvelopeIndex == Store.EnvelopeTab) ShowEnvelopeByte(change.Byte);
        return;
    case InstrumentChange::Detune:
        ShowDetune();
        return;
    case InstrumentChange::Whole:
        ShowOscillatorPage();
        RefreshEnvelopePage();
        ShowDetune();
        return;
    }
}

namespace {

// A bar shows a value set elsewhere; during the user's own action it is there already.
void ShowPosition(ScrollBar* bar, int value) {
    if (bar->sliderPosition() != value) bar->setValue(value);
}

}  // namespace

void TForm1::ShowCurveBar(int bar) {
    const uint8_t value =
        Model->CurvePoint(Store.OscillatorTab, bar / ksynth::CurvePointCount, bar % ksynth::CurvePointCount);
    const auto k = static_cast<std::size_t>(bar);
    ShowPosition(CurveBars[k], value);
    CurveLabels[k]->setText(FormatValue(value));
}

void TForm1::ShowOscillatorPage() {
    for (int bar = 0; bar < CurveBarCount; ++bar) ShowCurveBar(bar);
    DrawPreview();
}

void TForm1::ShowEnvelopeByte(int byte) {
    const uint8_t value = Model->EnvelopeByte(Store.EnvelopeTab, byte);
    if (byte == InstrumentModel::InvertByte) {
        CheckBox1->setChecked(value != 0);
    } else if (byte == InstrumentModel::RepeatByte) {
        CheckBox2->setChecked(value != 0);
    } else {
        const auto k = static_cast<std::size_t>(byte);
        ShowPosition(EnvelopeBars[k], value);
        EnvelopeLabels[k]->setText(FormatValue(value));
    }
}

void TForm1::ShowDetune() {
    ShowPosition(ScrollBarO2DT, Model->Osc2Detune());
    LabelO2DT->setText(FormatValue(Model->Osc2Detune()));
}

void TForm1::DrawPreview() {
    // The bitmap is made once, at the image's size, and kept.
    if (Image1->Picture.isNull()) Image1->Picture = QImage(Image1->size(), QImage::Format_RGB32);
    PaintPreview(Image1->Picture, Store.OscillatorCurves[Store.OscillatorTab], size());
    Image1->update();
}

QString TForm1::FormatValue(int value) {
    return QString("%1").arg(value, 4);
}
