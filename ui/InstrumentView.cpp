// The editor's controls follow the instrument model.
#include "ui/InstrumentView.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/InstrumentModel.h"
#include "ui/ukurvil.h"
#include "ui/widgets.h"

namespace {

// A bar shows a value set elsewhere; during the user's own action it is there already.
void ShowPosition(ScrollBar* bar, int value) {
    if (bar->sliderPosition() != value) bar->setValue(value);
}

}  // namespace

InstrumentView::InstrumentView(TForm1* form, InstrumentModel* model) : QObject(form), form_(form), model_(model) {
    connect(model, &InstrumentModel::Changed, this, &InstrumentView::Show);
}

void InstrumentView::Show(const InstrumentChange& change) {
    const ParameterStore& store = form_->Store;
    switch (change.What) {
    case InstrumentChange::CurvePoint:
        if (change.OscillatorIndex != store.OscillatorTab) return;
        ShowCurveBar(change.Row * ksynth::CurvePointCount + change.Point);
        form_->DrawPreview();
        return;
    case InstrumentChange::Oscillator:
        if (change.OscillatorIndex == store.OscillatorTab) ShowOscillatorPage();
        return;
    case InstrumentChange::EnvelopeByte:
        if (change.EnvelopeIndex == store.EnvelopeTab) ShowEnvelopeByte(change.Byte);
        return;
    case InstrumentChange::Detune:
        ShowDetune();
        return;
    case InstrumentChange::Whole:
        ShowOscillatorPage();
        ShowEnvelopePage();
        ShowDetune();
        return;
    }
}

void InstrumentView::ShowOscillatorPage() {
    for (int bar = 0; bar < layout::CurveBarCount; ++bar) ShowCurveBar(bar);
    form_->DrawPreview();
}

void InstrumentView::ShowEnvelopePage() {
    for (int byte = 0; byte < InstrumentModel::EnvelopeByteCount; ++byte) ShowEnvelopeByte(byte);
}

void InstrumentView::ShowCurveBar(int bar) {
    const uint8_t value = model_->CurvePoint(form_->Store.OscillatorTab, bar / ksynth::CurvePointCount,
                                             bar % ksynth::CurvePointCount);
    const auto k = static_cast<std::size_t>(bar);
    ShowPosition(form_->CurveBars[k], value);
    form_->CurveLabels[k]->setText(TForm1::FormatValue(value));
}

void InstrumentView::ShowEnvelopeByte(int byte) {
    const uint8_t value = model_->EnvelopeByte(form_->Store.EnvelopeTab, byte);
    if (byte == InstrumentModel::InvertByte) {
        form_->CheckBox1->setChecked(value != 0);
    } else if (byte == InstrumentModel::RepeatByte) {
        form_->CheckBox2->setChecked(value != 0);
    } else {
        const auto k = static_cast<std::size_t>(byte);
        ShowPosition(form_->EnvelopeBars[k], value);
        form_->EnvelopeLabels[k]->setText(TForm1::FormatValue(value));
    }
}

void InstrumentView::ShowDetune() {
    // The label shows the sign: " -16".
    ShowPosition(form_->ScrollBarO2DT, model_->Osc2Detune());
    form_->LabelO2DT->setText(TForm1::FormatValue(model_->Osc2Detune()));
}
