// The editor's controls follow the instrument model.
#include "ui/InstrumentView.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/EditorControls.h"
#include "ui/InstrumentModel.h"
#include "ui/preview.h"
#include "ui/widgets.h"
#include "ui/window_look.h"

namespace {

// A bar shows a value set elsewhere; during the user's own action it is there already.
void ShowPosition(ScrollBar* bar, int value) {
    // Compares the slider position, not value(): while the user drags, the position already equals
    // the value and the bar is left alone.
    if (bar->sliderPosition() != value) bar->setValue(value);
}

}  // namespace

InstrumentView::InstrumentView(const EditorControls& controls, InstrumentModel* model, QObject* parent)
    : QObject(parent), controls_(controls), model_(model) {
    // Every model change, whatever its setter, arrives in Show.
    connect(model, &InstrumentModel::Changed, this, &InstrumentView::Show);
}

void InstrumentView::Show(const InstrumentChange& change) {
    const ParameterStore& store = model_->Store();
    switch (change.What) {
    case InstrumentChange::CurvePoint:
        // A point of the oscillator on the hidden tab changes nothing on screen.
        if (change.OscillatorIndex != store.OscillatorTab) return;
        // The bars are numbered row by row, which ShowCurveBar splits back: with 9 points, row 1
        // point 2 is bar 11, and 11 / 9 = 1, 11 % 9 = 2.
        ShowCurveBar(change.Row * ksynth::CurvePointCount + change.Point);
        DrawPreview();
        return;
    case InstrumentChange::Oscillator:
        if (change.OscillatorIndex == store.OscillatorTab) ShowOscillatorPage();
        return;
    case InstrumentChange::EnvelopeByte:
        if (change.EnvelopeIndex == store.EnvelopeTab) ShowEnvelopeByte(change.Byte);
        return;
    case InstrumentChange::Detune:
        // The detune bar belongs to neither tab, so it is redrawn whatever tab is selected.
        ShowDetune();
        return;
    case InstrumentChange::Whole:
        // ShowOscillatorPage draws the preview once after all its bars, so Whole also paints it
        // only once.
        ShowOscillatorPage();
        ShowEnvelopePage();
        ShowDetune();
        return;
    }
}

void InstrumentView::ShowOscillatorPage() {
    for (int bar = 0; bar < layout::CurveBarCount; ++bar) ShowCurveBar(bar);
    DrawPreview();
}

void InstrumentView::ShowEnvelopePage() {
    for (int byte = 0; byte < InstrumentModel::EnvelopeByteCount; ++byte) ShowEnvelopeByte(byte);
}

void InstrumentView::DrawPreview() {
    Image* image = controls_.Image1;
    // The bitmap is made once, at the image's size, and kept.
    if (image->Picture.isNull()) image->Picture = QImage(image->size(), QImage::Format_RGB32);
    const ParameterStore& store = model_->Store();
    // Paints the curves of whichever oscillator the store's tab selects, not the one that changed.
    PaintPreview(image->Picture, store.OscillatorCurves[store.OscillatorTab], look::ClientSize);
    image->update();
}

QString InstrumentView::FormatValue(int value) {
    // Field width 4, right-aligned with spaces: 255 gives " 255", -16 gives " -16", 0 gives "
    // 0".
    return QString("%1").arg(value, 4);
}

void InstrumentView::ShowCurveBar(int bar) {
    // Row and point come back from the bar number by division and remainder.
    const uint8_t value = model_->CurvePoint(model_->Store().OscillatorTab, bar / ksynth::CurvePointCount,
                                             bar % ksynth::CurvePointCount);
    const auto k = static_cast<std::size_t>(bar);
    ShowPosition(controls_.CurveBars[k], value);
    controls_.CurveLabels[k]->setText(FormatValue(value));
}

void InstrumentView::ShowEnvelopeByte(int byte) {
    const uint8_t value = model_->EnvelopeByte(model_->Store().EnvelopeTab, byte);
    // Invert and Repeat are check boxes, checked for any nonzero byte; every lower byte number is
    // used directly as the index into the envelope bars.
    if (byte == InstrumentModel::InvertByte) {
        controls_.InvertBox->setChecked(value != 0);
    } else if (byte == InstrumentModel::RepeatByte) {
        controls_.RepeatBox->setChecked(value != 0);
    } else {
        const auto k = static_cast<std::size_t>(byte);
        ShowPosition(controls_.EnvelopeBars[k], value);
        controls_.EnvelopeLabels[k]->setText(FormatValue(value));
    }
}

void InstrumentView::ShowDetune() {
    // The label shows the sign: " -16".
    ShowPosition(controls_.ScrollBarO2DT, model_->Osc2Detune());
    controls_.LabelO2DT->setText(FormatValue(model_->Osc2Detune()));
}
