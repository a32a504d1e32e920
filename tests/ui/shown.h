// What the editor page's controls show of the instrument: every bar, value
// label, check box and the detune, taken from the window or worked out from an
// instrument alone, for the tests that set a whole instrument.
#pragma once

#include <array>

#include <QCheckBox>
#include <QLabel>
#include <QStringList>

#include "instrument/Instrument.h"
#include "tests/ui/ui_fixture.h"

struct Shown {
    std::array<int, 18> curveBars;
    QStringList curveLabels;
    std::array<int, 8> envelopeBars;
    QStringList envelopeLabels;
    bool invert;
    bool repeat;
    int detuneBar;
    QString detuneLabel;

    static Shown Take() {
        Shown s{};
        for (std::size_t k = 0; k < 18; ++k) {
            s.curveBars[k] = Page()->CurveBars[k]->value();
            s.curveLabels << Page()->CurveLabels[k]->text();
        }
        for (std::size_t k = 0; k < 8; ++k) {
            s.envelopeBars[k] = Page()->EnvelopeBars[k]->value();
            s.envelopeLabels << Page()->EnvelopeLabels[k]->text();
        }
        s.invert = Page()->InvertBox->isChecked();
        s.repeat = Page()->RepeatBox->isChecked();
        s.detuneBar = Page()->ScrollBarO2DT->value();
        s.detuneLabel = Page()->LabelO2DT->text();
        return s;
    }
    bool operator==(const Shown&) const = default;
};

// What the controls must show of `instrument` with the given tabs, worked out
// from the instrument alone.
inline Shown ShownOf(const Instrument& instrument, int oscillator, int envelope) {
    Shown s{};
    const OscillatorShape& shape = instrument.OscillatorCurves[oscillator];
    for (std::size_t k = 0; k < 18; ++k) {
        s.curveBars[k] = (k < 9 ? shape.Waveform : shape.Strength)[k % 9];
        s.curveLabels << QString::number(s.curveBars[k]).rightJustified(4);
    }
    const ksynth::EnvelopeParams& params = instrument.Envelopes[envelope];
    const std::array<uint8_t, 8> bytes = {params.Step1Length, params.Step1Value, params.Step2Length,
                                          params.Step2Value,  params.Step3Length, params.Step3Value,
                                          params.Step4Length, params.Step4Value};
    for (std::size_t k = 0; k < 8; ++k) {
        s.envelopeBars[k] = bytes[k];
        s.envelopeLabels << QString::number(bytes[k]).rightJustified(4);
    }
    s.invert = params.Invert != 0;
    s.repeat = params.Repeat != 0;
    s.detuneBar = instrument.Osc2Detune;
    s.detuneLabel = QString::number(instrument.Osc2Detune).rightJustified(4);
    return s;
}
