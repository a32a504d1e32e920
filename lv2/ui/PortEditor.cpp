// The page on ports: model changes out as control values, host values in.
#include "lv2/ui/PortEditor.h"

#include <mutex>

#include <QMenu>
#include <QWidget>

#include "engine/ksynth.h"
#include "ui/InstrumentEditor.h"
#include "ui/InstrumentModel.h"
#include "ui/history.h"
#include "ui/sharing.h"

namespace tonare_lv2 {

namespace {

// Where an instrument control sits among the curves: oscillator, row and point.
struct CurvePlace {
    int Oscillator;
    int Row;
    int Point;
};

constexpr CurvePlace CurvePlaceOf(unsigned control) {
    const unsigned curve = (control - TextCurvesAt) / ksynth::CurvePointCount;
    return {static_cast<int>(curve / 2), static_cast<int>(curve % 2),
            static_cast<int>((control - TextCurvesAt) % ksynth::CurvePointCount)};
}

}  // namespace

PortEditor::PortEditor(ControlWriter writeControl, PortNotePlayer::MidiSender sendMidi)
    : writeControl_(std::move(writeControl)), player_(std::move(sendMidi)),
      model_(std::make_unique<InstrumentModel>(player_, nullptr)), root_(std::make_unique<QWidget>()) {
    // The preview draws with the engine's sine table: this module's own copy, built once.
    static std::once_flag tablesBuilt;
    std::call_once(tablesBuilt, ksynth::BuildTables);
    // As the window: the history's keys work wherever the focus is in the editor.
    history_ = new History(model_.get(), root_.get());
    page_ = new InstrumentEditor(model_.get(), history_, player_, root_.get());
    root_->setFixedSize(page_->size());
    page_->Menu()->addAction(page_->NewInstrumentAction());
    sharing_ = new Sharing(model_.get(), history_, root_.get(), page_->Menu());
    model_->SetInstrument(DefaultInstrument);
    const Instrument shown = model_->Value();
    for (unsigned control = 0; control < known_.size(); ++control) known_[control] = ControlValueOf(shown, control);
    QObject::connect(model_.get(), &InstrumentModel::Changed, root_.get(), [this] { WriteChangedControls(); });
}

PortEditor::~PortEditor() = default;

void PortEditor::WriteChangedControls() {
    const Instrument now = model_->Value();
    for (unsigned control = 0; control < known_.size(); ++control) {
        const int value = ControlValueOf(now, control);
        if (value == known_[control]) continue;
        known_[control] = value;
        writeControl_(FirstInstrumentPort + control, static_cast<float>(value));
    }
}

void PortEditor::PortChanged(uint32_t port, float value) {
    if (port < FirstInstrumentPort || port >= NoteOffPort) return;
    const unsigned control = port - FirstInstrumentPort;
    const int meant = ControlValue(value, ControlRanges[control]);
    // Known first, so the model's change finds nothing to write back.
    known_[control] = meant;
    if (ControlValueOf(model_->Value(), control) != meant) ApplyControl(control, meant);
}

void PortEditor::ApplyControl(unsigned control, int value) {
    if (control == TextDetuneAt) {
        model_->SetOsc2Detune(static_cast<int8_t>(value));
    } else if (control >= TextEnvelopesAt) {
        const unsigned at = control - TextEnvelopesAt;
        const bool toggle = KindOfControl(control) == ControlKind::Toggle;
        const auto byte = toggle ? (value != 0 ? BoxChecked : BoxUnchecked) : static_cast<uint8_t>(value);
        model_->SetEnvelopeByte(static_cast<int>(at / EnvelopeFieldCount), static_cast<int>(at % EnvelopeFieldCount), byte);
    } else {
        const CurvePlace place = CurvePlaceOf(control);
        model_->SetCurvePoint(place.Oscillator, place.Row, place.Point, static_cast<uint8_t>(value));
    }
}

}  // namespace tonare_lv2
