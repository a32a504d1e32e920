// The main window's handlers and which control raises each: lifecycle, pages,
// the top row, and the computer keyboard and MIDI, which play through the page.
#include "ui/ukurvil.h"

#include <chrono>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "ui/InstrumentEditor.h"
#include "ui/InstrumentModel.h"
#include "ui/exporter.h"
#include "ui/history.h"
#include "ui/keymap.h"
#include "ui/sharing.h"
#include "ui/widgets.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : QWidget(nullptr) {
    layout::BuildWindow(*this, *this);
    model_ = new InstrumentModel(live_, this);
    history_ = new History(model_, this);
    editor_ = new InstrumentEditor(model_, history_, live_, PageControl2);
    layout::PlaceEditorPage(*this, editor_);
    // Inside the window the page's menu is the window's, as its other popups are.
    editor_->Menu()->setParent(this, editor_->Menu()->windowFlags());
    exporter_ = new Exporter(model_, live_, this, editor_->Menu());
    ConnectHandlers();
    sharing_ = new Sharing(model_, history_, this, editor_->Menu());
    // Keys play wherever the focus is in this window, so the window sees them first.
    qApp->installEventFilter(this);
    FormCreate(this);
}

TForm1::~TForm1() {
    FormDestroy(this);
}

void TForm1::ConnectHandlers() {
    // "Load", "Save" and "Play" stand for features still to come: no handlers.
    connect(NewButton, &QPushButton::clicked, this, [this] { Button1Click(NewButton); });
    connect(StopButton, &QPushButton::clicked, this, [this] { Button5Click(StopButton); });
    connect(QuitButton, &QPushButton::clicked, this, [this] { Button6Click(QuitButton); });
    connect(PageControl2, &TabControl::Change, this, [this] { PageControl2Change(PageControl2); });
}

// ---- Lifecycle, pages and the top row ----------------------------------------

namespace {

constexpr std::chrono::milliseconds AudioCloseDeadline{500};

}  // namespace

void TForm1::FormCreate(QObject*) {
    // Both oscillators' curves go to voice 0; the page shows oscillator 1 and the
    // "Volume" envelope, matching the tabs.
    model_->SetInstrument(DefaultInstrument);
    live_.LoadEnvelopes(model_->Store().Envelopes);
    // The device opens off the window thread: a frozen sound server must not
    // keep the window from showing.
    live_.Open();
}

void TForm1::FormDestroy(QObject*) {
    // A frozen sound server can hold the close forever: give up after a moment
    // (the program keeps no data) and let main end the process without it.
    live_.Close(AudioCloseDeadline);
}

void TForm1::PageControl2Change(QObject*) {
    // The pattern editor does not exist yet.
    if (PageControl2->ActivePage() == TPatt) PageControl2->SetActivePage(TAbout);
}

void TForm1::Button1Click(QObject*) {
    editor_->NewInstrumentAction()->trigger();
}

void TForm1::Button5Click(QObject*) {
    editor_->StopNote();
}

void TForm1::Button6Click(QObject*) {
    Form1->close();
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
        if (!repeat) editor_->PlayNote(*tag & 15, static_cast<uint8_t>(*tag >> 4));
        return true;
    }
    if (Key->key() == Qt::Key_Escape) {
        if (!repeat) Button5Click(StopButton);
        return true;
    }
    const int item = Key->key() - Qt::Key_F1;
    if (item >= 0 && item < layout::OctaveItems) {
        if (!repeat) editor_->RadioGroup1->Item(item)->click();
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
    // The page adds the selected octave in bytes, so this offset lands on
    // OctaveIndex whatever item is selected.
    editor_->PlayNote(Semitone, static_cast<uint8_t>(OctaveIndex - editor_->Store.Octave));
}

void TForm1::MidiStop(QObject*) {
    Button5Click(StopButton);
}
