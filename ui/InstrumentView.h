// The instrument editor's controls following the model: the 18 curve bars and
// their labels, the 8 envelope bars and their labels, "Invert" and "Repeat",
// the detune bar and label, and the preview. Only what a change touched and
// the tabs show is redrawn, so one change draws the preview at most once.
//
// Threading: window thread only; it reads the model and never the engine.
#pragma once

#include <QObject>

class InstrumentModel;
class TForm1;
struct InstrumentChange;

class InstrumentView : public QObject {
    Q_OBJECT
public:
    InstrumentView(TForm1* form, InstrumentModel* model);

    // The selected oscillator on the curve bars and labels, then the preview.
    void ShowOscillatorPage();
    // The selected envelope on the envelope bars, labels and the two boxes.
    void ShowEnvelopePage();

private:
    void Show(const InstrumentChange& change);
    void ShowCurveBar(int bar);
    void ShowEnvelopeByte(int byte);
    void ShowDetune();

    TForm1* form_;
    InstrumentModel* model_;
};
