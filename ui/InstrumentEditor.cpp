// The "Instrument Editor" page: which control raises which handler, and the
// handlers: edits go through the history onto the model, notes to the live synth.
#include "ui/InstrumentEditor.h"

#include <chrono>
#include <cstdio>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "live/NotePlayer.h"
#include "ui/InstrumentModel.h"
#include "ui/InstrumentView.h"
#include "ui/editor_layout.h"
#include "ui/history.h"
#include "ui/pianokey.h"
#include "ui/widgets.h"
#include "ui/window_look.h"

using namespace layout;

namespace {

using ScrollHandler = void (InstrumentEditor::*)(QObject*, int);

// Handler k serves CurveBars[k], so the order must follow the bars': ScrollBar1..9 for Waveform
// points, then ScrollBar10..18 for Strength points.
constexpr std::array<ScrollHandler, CurveBarCount> CurveHandlers = {
    &InstrumentEditor::ScrollBar1Change,  &InstrumentEditor::ScrollBar2Change,  &InstrumentEditor::ScrollBar3Change,
    &InstrumentEditor::ScrollBar4Change,  &InstrumentEditor::ScrollBar5Change,  &InstrumentEditor::ScrollBar6Change,
    &InstrumentEditor::ScrollBar7Change,  &InstrumentEditor::ScrollBar8Change,  &InstrumentEditor::ScrollBar9Change,
    &InstrumentEditor::ScrollBar10Change, &InstrumentEditor::ScrollBar11Change, &InstrumentEditor::ScrollBar12Change,
    &InstrumentEditor::ScrollBar13Change, &InstrumentEditor::ScrollBar14Change, &InstrumentEditor::ScrollBar15Change,
    &InstrumentEditor::ScrollBar16Change, &InstrumentEditor::ScrollBar17Change, &InstrumentEditor::ScrollBar18Change,
};

// Handler k serves EnvelopeBars[k] and edits envelope byte k, in the bars' order As, Av, Ds, Dv,
// Ss, Sv, Rs, Rv.
constexpr std::array<ScrollHandler, EnvelopeBarCount> EnvelopeHandlers = {
    &InstrumentEditor::ScrollBarAsChange, &InstrumentEditor::ScrollBarAvChange, &InstrumentEditor::ScrollBarDsChange,
    &InstrumentEditor::ScrollBarDvChange, &InstrumentEditor::ScrollBarSsChange, &InstrumentEditor::ScrollBarSvScroll,
    &InstrumentEditor::ScrollBarRsChange, &InstrumentEditor::ScrollBarRvChange,
};

}  // namespace

// The Store reference is bound from the model here, so a null model cannot be passed; every
// handler below reads and writes the tabs, note and octave through it.
InstrumentEditor::InstrumentEditor(InstrumentModel* model, History* history, NotePlayer& live, QWidget* parent)
    : QWidget(parent), Store(model->Store()), model_(model), history_(history), live_(live) {
    // Alone, the page looks as it does inside the window.
    look::SetWindowLook(*this);
    // The page paints its own background, so it looks the same alone as inside the window.
    setAutoFillBackground(true);
    resize(look::PageSize);
    // Fills every EditorControls pointer on this page. It must run before the view is made, before
    // the menu is used and before ConnectHandlers, all of which read those pointers.
    BuildEditorPage(*this, *this);
    view_ = new InstrumentView(*this, model_, this);
    // Undoing a step on an oscillator or envelope not shown brings its tab forward.
    connect(history_, &History::OscillatorStepped, this, &InstrumentEditor::SelectOscillatorTab);
    connect(history_, &History::EnvelopeStepped, this, &InstrumentEditor::SelectEnvelopeTab);
    // The history's actions go onto the menu before "New" or any feature's actions, which keeps
    // "Undo …" and "Redo …" first.
    history_->AddTo(Menu());
    newInstrument_ = new QAction(QStringLiteral("New"), this);
    newInstrument_->setObjectName("ActionNewInstrument");
    connect(newInstrument_, &QAction::triggered, this, [this] { NewInstrument(); });
    ConnectHandlers();
    // The first callback shows the line while the open attempt runs. The second is queued, so
    // AudioSettled runs from this object's event loop on the window thread, whichever thread
    // reports the end.
    live_.SetOpenListener([this] { ShowAudioStatus("Audio output is starting: notes will sound once it is open."); },
                          [this] {
                              QMetaObject::invokeMethod(this, [this] { AudioSettled(); }, Qt::QueuedConnection);
                          });
    // The clock's tick count, cut to the engine's word size, gives each run a different series for
    // "New".
    Random.seed(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
}

// Each lambda passes the control itself as Sender, as the handlers' signatures expect.
void InstrumentEditor::ConnectHandlers() {
    // ScrollBar19 and the effect pages stand for features still to come: no handlers.
    connect(ScrollBarO2DT, &ScrollBar::Scroll, this, [this](int position) { ScrollBarO2DTScroll(ScrollBarO2DT, position); });
    connect(TabControl1, &TabControl::Change, this, [this] { TabControl1Change(TabControl1); });
    connect(TabControl2, &TabControl::Change, this, [this] { TabControl2Change(TabControl2); });
    connect(InvertBox, &QCheckBox::clicked, this, [this] { CheckBox1Click(InvertBox); });
    connect(RepeatBox, &QCheckBox::clicked, this, [this] { CheckBox2Click(RepeatBox); });
    connect(RadioGroup1, &RadioGroup::Click, this, [this] { RadioGroup1Click(RadioGroup1); });
    // The bar and the member pointer are captured by value, so each connection keeps its own pair
    // after the loop moves on.
    const auto connectBar = [this](ScrollBar* bar, ScrollHandler handler) {
        connect(bar, &ScrollBar::Scroll, this, [this, bar, handler](int position) { (this->*handler)(bar, position); });
    };
    // Pairs bar k with handler k; the arrays are the same size, so no bar is left without a
    // handler.
    for (std::size_t k = 0; k < CurveBars.size(); ++k) connectBar(CurveBars[k], CurveHandlers[k]);
    for (std::size_t k = 0; k < EnvelopeBars.size(); ++k) connectBar(EnvelopeBars[k], EnvelopeHandlers[k]);
    for (PianoKey* key : Keys) connect(key, &QPushButton::clicked, this, [this, key] { ButtonPlayNote(key); });
}

// ---- Notes ----------------------------------------------------------------------

void InstrumentEditor::ButtonPlayNote(QObject* Sender) {
    // Any sender that is not a PianoKey is ignored.
    auto* key = qobject_cast<PianoKey*>(Sender);
    if (!key) return;
    // A key's Tag holds the semitone in its low four bits and the octave offset above them. For
    // example, Tag 0x25 plays semitone 5 at offset 2.
    PlayNote(key->Tag & 15, static_cast<uint8_t>(key->Tag >> 4));
}

void InstrumentEditor::RadioGroup1Click(QObject*) {
    // Items "1" .. "6" are stored as indexes 0..5.
    Store.Octave = static_cast<uint8_t>(RadioGroup1->ItemIndex());
}

void InstrumentEditor::PlayNote(int semitone, uint8_t offset) {
    Store.NoteValue = ksynth::NoteTable[static_cast<std::size_t>(semitone)];
    // A byte sum, so an offset below the selected "Octave" wraps back onto its octave index.
    const auto octave = static_cast<uint8_t>(Store.Octave + offset);
    // The note plays with the store's current envelopes, so envelope edits are heard on the next
    // note.
    live_.Play({static_cast<uint8_t>(semitone), octave}, Store.Envelopes);
    // Offsets 0..2 light their page key: offset 1 with semitone 4 lights Keys[16]. A higher
    // offset, from the computer keyboard or MIDI, has no key on the page, so every key goes dark.
    ShowSoundingKey(offset < OctaveOffsets ? KeyAt(offset, semitone) : nullptr);
    // Emitted for notes from every way in, not only for key clicks.
    emit NoteStarted();
}

void InstrumentEditor::StopNote() {
    live_.Stop();
    ShowSoundingKey(nullptr);
    emit NoteStopped();
}

PianoKey* InstrumentEditor::KeyAt(int offset, int semitone) const {
    // Inverts the Tag layout: offset 2 with semitone 11 gives index 35, the last of 36.
    // std::array's [] does not check bounds, so the caller must keep offset in 0..2 and semitone
    // in 0..11.
    return Keys[static_cast<std::size_t>(SemitonesPerOctave * offset + semitone)];
}

void InstrumentEditor::ShowSoundingKey(PianoKey* key) {
    // Every key is told, so at most one stays lit and a null key clears all of them.
    for (PianoKey* each : Keys) each->SetSounding(each == key);
}

void InstrumentEditor::ShowAudioStatus(const QString& text) {
    AudioStatusLine->setText(text);
    // An empty text hides the line, which is how working sound removes it.
    AudioStatusLine->setVisible(!text.isEmpty());
}

void InstrumentEditor::AudioSettled() {
    // Plays a note asked for meanwhile and tells whether notes sound.
    if (live_.Settle()) {
        // Settle returned true, so notes sound and the line is cleared.
        ShowAudioStatus("");
        return;
    }
    const QString error = QString::fromLocal8Bit(live_.OpenError().c_str());
    // The line shows the synth's own error text, decoded from the local 8-bit encoding.
    ShowAudioStatus(QString("No audio output (%1): notes are silent.").arg(error));
    // Said once on stderr; later failed reopens only update the line.
    static bool told = false;
    // The flag is a function-local static, so it is shared by every page in the process: only the
    // first failure of any page reaches stderr.
    if (!told) std::fprintf(stderr, "tonare: no audio output (%s): notes are silent.\n", qPrintable(error));
    told = true;
}

// ---- Instrument editing --------------------------------------------------------

void InstrumentEditor::ScrollBar1Change(QObject*, int ScrollPos) { CurveBarChange(0, ScrollPos); }
void InstrumentEditor::ScrollBar2Change(QObject*, int ScrollPos) { CurveBarChange(1, ScrollPos); }
void InstrumentEditor::ScrollBar3Change(QObject*, int ScrollPos) { CurveBarChange(2, ScrollPos); }
void InstrumentEditor::ScrollBar4Change(QObject*, int ScrollPos) { CurveBarChange(3, ScrollPos); }
void InstrumentEditor::ScrollBar5Change(QObject*, int ScrollPos) { CurveBarChange(4, ScrollPos); }
void InstrumentEditor::ScrollBar6Change(QObject*, int ScrollPos) { CurveBarChange(5, ScrollPos); }
void InstrumentEditor::ScrollBar7Change(QObject*, int ScrollPos) { CurveBarChange(6, ScrollPos); }
void InstrumentEditor::ScrollBar8Change(QObject*, int ScrollPos) { CurveBarChange(7, ScrollPos); }
void InstrumentEditor::ScrollBar9Change(QObject*, int ScrollPos) { CurveBarChange(8, ScrollPos); }
void InstrumentEditor::ScrollBar10Change(QObject*, int ScrollPos) { CurveBarChange(9, ScrollPos); }
void InstrumentEditor::ScrollBar11Change(QObject*, int ScrollPos) { CurveBarChange(10, ScrollPos); }
void InstrumentEditor::ScrollBar12Change(QObject*, int ScrollPos) { CurveBarChange(11, ScrollPos); }
void InstrumentEditor::ScrollBar13Change(QObject*, int ScrollPos) { CurveBarChange(12, ScrollPos); }
void InstrumentEditor::ScrollBar14Change(QObject*, int ScrollPos) { CurveBarChange(13, ScrollPos); }
void InstrumentEditor::ScrollBar15Change(QObject*, int ScrollPos) { CurveBarChange(14, ScrollPos); }
void InstrumentEditor::ScrollBar16Change(QObject*, int ScrollPos) { CurveBarChange(15, ScrollPos); }
void InstrumentEditor::ScrollBar17Change(QObject*, int ScrollPos) { CurveBarChange(16, ScrollPos); }
void InstrumentEditor::ScrollBar18Change(QObject*, int ScrollPos) { CurveBarChange(17, ScrollPos); }

// Each handler's byte index is its position in the envelope's byte order.
void InstrumentEditor::ScrollBarAsChange(QObject*, int ScrollPos) { EnvelopeBarChange(0, ScrollPos); }
void InstrumentEditor::ScrollBarAvChange(QObject*, int ScrollPos) { EnvelopeBarChange(1, ScrollPos); }
void InstrumentEditor::ScrollBarDsChange(QObject*, int ScrollPos) { EnvelopeBarChange(2, ScrollPos); }
void InstrumentEditor::ScrollBarDvChange(QObject*, int ScrollPos) { EnvelopeBarChange(3, ScrollPos); }
void InstrumentEditor::ScrollBarSsChange(QObject*, int ScrollPos) { EnvelopeBarChange(4, ScrollPos); }
void InstrumentEditor::ScrollBarSvScroll(QObject*, int ScrollPos) { EnvelopeBarChange(5, ScrollPos); }
void InstrumentEditor::ScrollBarRsChange(QObject*, int ScrollPos) { EnvelopeBarChange(6, ScrollPos); }
void InstrumentEditor::ScrollBarRvChange(QObject*, int ScrollPos) { EnvelopeBarChange(7, ScrollPos); }

void InstrumentEditor::CheckBox1Click(QObject*) {
    // Both boxes edit one byte of the selected envelope: Invert writes InvertByte, Repeat writes
    // RepeatByte.
    EnvelopeBoxClick(InstrumentModel::InvertByte, InvertBox->isChecked());
}

void InstrumentEditor::CheckBox2Click(QObject*) {
    EnvelopeBoxClick(InstrumentModel::RepeatByte, RepeatBox->isChecked());
}

void InstrumentEditor::CurveBarChange(int bar, int position) {
    // The edit goes to the oscillator of the selected tab, not a fixed one. The bar's Gesture()
    // value is passed along with it.
    history_->EditCurvePoint(Store.OscillatorTab, bar, static_cast<uint8_t>(position),
                             CurveBars[static_cast<std::size_t>(bar)]->Gesture());
}

void InstrumentEditor::EnvelopeBarChange(int byte, int position) {
    history_->EditEnvelopeByte(Store.EnvelopeTab, byte, static_cast<uint8_t>(position),
                               EnvelopeBars[static_cast<std::size_t>(byte)]->Gesture());
}

void InstrumentEditor::EnvelopeBoxClick(int byte, bool checked) {
    // Box clicks pass 0 where the bars pass their Gesture() value.
    history_->EditEnvelopeByte(Store.EnvelopeTab, byte, checked ? BoxChecked : BoxUnchecked, 0);
}

void InstrumentEditor::ScrollBarO2DTScroll(QObject*, int ScrollPos) {
    // The position is narrowed to a signed byte, so a position of -5 reaches the history as -5.
    history_->EditDetune(static_cast<int8_t>(ScrollPos), ScrollBarO2DT->Gesture());
}

void InstrumentEditor::NewInstrument() {
    // The bytes alternate waveform point, strength point, from point 0 on.
    std::uniform_int_distribution<int> randomByte(0, 255);
    // Starts value-initialised, and the loop then writes every Waveform and Strength point.
    OscillatorShape shape{};
    for (std::size_t point = 0; point < ksynth::CurvePointCount; ++point) {
        shape.Waveform[point] = static_cast<uint8_t>(randomByte(Random));
        shape.Strength[point] = static_cast<uint8_t>(randomByte(Random));
    }
    // One call with the whole shape, so all 18 random points form a single undo step on the
    // selected oscillator.
    history_->EditOscillator(Store.OscillatorTab, shape);
}

// ---- Tabs --------------------------------------------------------------------------

void InstrumentEditor::TabControl1Change(QObject*) {
    // The store is updated before the refresh, because RefreshOscillatorPage reads
    // Store.OscillatorTab.
    Store.OscillatorTab = static_cast<uint8_t>(TabControl1->TabIndex());
    RefreshOscillatorPage();
}

void InstrumentEditor::TabControl2Change(QObject*) {
    Store.EnvelopeTab = static_cast<uint8_t>(TabControl2->TabIndex());
    RefreshEnvelopePage();
}

void InstrumentEditor::SelectOscillatorTab(int oscillator) {
    // A tab already shown is left alone, so undoing on the visible oscillator causes no extra
    // refresh.
    if (TabControl1->TabIndex() == oscillator) return;
    TabControl1->SetTabIndex(oscillator);
    // The handler is called directly after setting the index, so the store and the page follow the
    // new tab as they would after a click.
    TabControl1Change(TabControl1);
}

void InstrumentEditor::SelectEnvelopeTab(int envelope) {
    if (TabControl2->TabIndex() == envelope) return;
    TabControl2->SetTabIndex(envelope);
    TabControl2Change(TabControl2);
}

void InstrumentEditor::RefreshOscillatorPage() {
    const int oscillator = Store.OscillatorTab;
    // Reads the shape and writes the same shape back, so the model's change path repaints the
    // bars, their labels and the preview for this oscillator.
    const OscillatorShape shape = model_->Oscillator(oscillator);
    model_->SetOscillator(oscillator, shape);
}

void InstrumentEditor::RefreshEnvelopePage() {
    // The view fills the envelope bars, their labels and both boxes from the selected envelope.
    view_->ShowEnvelopePage();
}

void InstrumentEditor::DrawPreview() {
    view_->DrawPreview();
}
