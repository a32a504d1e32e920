// The main window's handlers and which control raises each: lifecycle, pages,
// note triggering, the computer keyboard and MIDI, and the instrument editor's
// edits, which go through the instrument model and into the history.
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
#include "ui/InstrumentView.h"
#include "ui/history.h"
#include "ui/keymap.h"
#include "ui/pianokey.h"
#include "ui/preview.h"
#include "ui/sharing.h"
#include "ui/widgets.h"

using namespace layout;

TForm1* Form1 = nullptr;

TForm1::TForm1() : QWidget(nullptr) {
    layout::BuildWindow(*this);
    Model = new InstrumentModel(Store, this);
    View = new InstrumentView(this, Model);
    EditHistory = new History(this);
    NoteExporter = new Exporter(this);
    ConnectHandlers();
    InstrumentSharing = new Sharing(this);
    // Keys play wherever the focus is in this window, so the window sees them first.
    qApp->installEventFilter(this);
    FormCreate(this);
}

TForm1::~TForm1() {
    FormDestroy(this);
}

// ---- Which control raises which handler ------------------------------------

namespace {

using ScrollHandler = void (TForm1::*)(QObject*, int);

constexpr std::array<ScrollHandler, CurveBarCount> CurveHandlers = {
    &TForm1::ScrollBar1Change,  &TForm1::ScrollBar2Change,  &TForm1::ScrollBar3Change,
    &TForm1::ScrollBar4Change,  &TForm1::ScrollBar5Change,  &TForm1::ScrollBar6Change,
    &TForm1::ScrollBar7Change,  &TForm1::ScrollBar8Change,  &TForm1::ScrollBar9Change,
    &TForm1::ScrollBar10Change, &TForm1::ScrollBar11Change, &TForm1::ScrollBar12Change,
    &TForm1::ScrollBar13Change, &TForm1::ScrollBar14Change, &TForm1::ScrollBar15Change,
    &TForm1::ScrollBar16Change, &TForm1::ScrollBar17Change, &TForm1::ScrollBar18Change,
};

constexpr std::array<ScrollHandler, EnvelopeBarCount> EnvelopeHandlers = {
    &TForm1::ScrollBarAsChange, &TForm1::ScrollBarAvChange, &TForm1::ScrollBarDsChange,
    &TForm1::ScrollBarDvChange, &TForm1::ScrollBarSsChange, &TForm1::ScrollBarSvScroll,
    &TForm1::ScrollBarRsChange, &TForm1::ScrollBarRvChange,
};

}  // namespace

void TForm1::ConnectHandlers() {
    // "Load", "Save" and "Play", ScrollBar19 and the effect pages stand for
    // features still to come: no handlers.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(Button5); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(Button6); });
    connect(PageControl2, &TabControl::Change, this, [this] { PageControl2Change(PageControl2); });
    connect(ScrollBarO2DT, &ScrollBar::Scroll, this, [this](int position) { ScrollBarO2DTScroll(ScrollBarO2DT, position); });
    connect(TabControl1, &TabControl::Change, this, [this] { TabControl1Change(TabControl1); });
    connect(TabControl2, &TabControl::Change, this, [this] { TabControl2Change(TabControl2); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox1); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(CheckBox2); });
    connect(RadioGroup1, &RadioGroup::Click, this, [this] { RadioGroup1Click(RadioGroup1); });
    const auto connectBar = [this](ScrollBar* bar, ScrollHandler handler) {
        connect(bar, &ScrollBar::Scroll, this, [this, bar, handler](int position) { (this->*handler)(bar, position); });
    };
    for (std::size_t k = 0; k < CurveBars.size(); ++k) connectBar(CurveBars[k], CurveHandlers[k]);
    for (std::size_t k = 0; k < EnvelopeBars.size(); ++k) connectBar(EnvelopeBars[k], EnvelopeHandlers[k]);
    for (PianoKey* key : Keys) connect(key, &QPushButton::clicked, this, [this, key] { ButtonPlayNote(key); });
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
    // Not open, or lost (and then paused by DeviceRequestPlay): no callback can
    // run, so the note needs no lock; it sounds once the device opens. One
    // attempt per key press.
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

void TForm1::ScrollBar1Change(QObject*, int ScrollPos) { CurveBarChange(0, ScrollPos); }
void TForm1::ScrollBar2Change(QObject*, int ScrollPos) { CurveBarChange(1, ScrollPos); }
void TForm1::ScrollBar3Change(QObject*, int ScrollPos) { CurveBarChange(2, ScrollPos); }
void TForm1::ScrollBar4Change(QObject*, int ScrollPos) { CurveBarChange(3, ScrollPos); }
void TForm1::ScrollBar5Change(QObject*, int ScrollPos) { CurveBarChange(4, ScrollPos); }
void TForm1::ScrollBar6Change(QObject*, int ScrollPos) { CurveBarChange(5, ScrollPos); }
void TForm1::ScrollBar7Change(QObject*, int ScrollPos) { CurveBarChange(6, ScrollPos); }
void TForm1::ScrollBar8Change(QObject*, int ScrollPos) { CurveBarChange(7, ScrollPos); }
void TForm1::ScrollBar9Change(QObject*, int ScrollPos) { CurveBarChange(8, ScrollPos); }
void TForm1::ScrollBar10Change(QObject*, int ScrollPos) { CurveBarChange(9, ScrollPos); }
void TForm1::ScrollBar11Change(QObject*, int ScrollPos) { CurveBarChange(10, ScrollPos); }
void TForm1::ScrollBar12Change(QObject*, int ScrollPos) { CurveBarChange(11, ScrollPos); }
void TForm1::ScrollBar13Change(QObject*, int ScrollPos) { CurveBarChange(12, ScrollPos); }
void TForm1::ScrollBar14Change(QObject*, int ScrollPos) { CurveBarChange(13, ScrollPos); }
void TForm1::ScrollBar15Change(QObject*, int ScrollPos) { CurveBarChange(14, ScrollPos); }
void TForm1::ScrollBar16Change(QObject*, int ScrollPos) { CurveBarChange(15, ScrollPos); }
void TForm1::ScrollBar17Change(QObject*, int ScrollPos) { CurveBarChange(16, ScrollPos); }
void TForm1::ScrollBar18Change(QObject*, int ScrollPos) { CurveBarChange(17, ScrollPos); }

void TForm1::ScrollBarAsChange(QObject*, int ScrollPos) { EnvelopeBarChange(0, ScrollPos); }
void TForm1::ScrollBarAvChange(QObject*, int ScrollPos) { EnvelopeBarChange(1, ScrollPos); }
void TForm1::ScrollBarDsChange(QObject*, int ScrollPos) { EnvelopeBarChange(2, ScrollPos); }
void TForm1::ScrollBarDvChange(QObject*, int ScrollPos) { EnvelopeBarChange(3, ScrollPos); }
void TForm1::ScrollBarSsChange(QObject*, int ScrollPos) { EnvelopeBarChange(4, ScrollPos); }
void TForm1::ScrollBarSvScroll(QObject*, int ScrollPos) { EnvelopeBarChange(5, ScrollPos); }
void TForm1::ScrollBarRsChange(QObject*, int ScrollPos) { EnvelopeBarChange(6, ScrollPos); }
void TForm1::ScrollBarRvChange(QObject*, int ScrollPos) { EnvelopeBarChange(7, ScrollPos); }

void TForm1::CheckBox1Click(QObject*) {
    EnvelopeBoxClick(InstrumentModel::InvertByte, CheckBox1->isChecked());
}

void TForm1::CheckBox2Click(QObject*) {
    EnvelopeBoxClick(InstrumentModel::RepeatByte, CheckBox2->isChecked());
}

void TForm1::CurveBarChange(int bar, int position) {
    const int oscillator = Store.OscillatorTab;
    const int row = bar / ksynth::CurvePointCount;
    const int point = bar % ksynth::CurvePointCount;
    const uint8_t before = Model->CurvePoint(oscillator, row, point);
    const auto after = static_cast<uint8_t>(position);
    Model->SetCurvePoint(oscillator, row, point, after);
    EditHistory->CurvePointEdited(oscillator, bar, before, after, CurveBars[bar]->Gesture());
}

void TForm1::EnvelopeBarChange(int byte, int position) {
    const int envelope = Store.EnvelopeTab;
    const uint8_t before = Model->EnvelopeByte(envelope, byte);
    const auto after = static_cast<uint8_t>(position);
    Model->SetEnvelopeByte(envelope, byte, after);
    EditHistory->EnvelopeByteEdited(envelope, byte, before, after, EnvelopeBars[byte]->Gesture());
}

void TForm1::EnvelopeBoxClick(int byte, bool checked) {
    const int envelope = Store.EnvelopeTab;
    const uint8_t before = Model->EnvelopeByte(envelope, byte);
    const uint8_t after = checked ? BoxChecked : BoxUnchecked;
    Model->SetEnvelopeByte(envelope, byte, after);
    EditHistory->EnvelopeByteEdited(envelope, byte, before, after, 0);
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
    View->ShowEnvelopePage();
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
