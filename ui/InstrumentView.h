// The instrument editor's controls following the model: the 18 curve bars and
// their labels, the 8 envelope bars and their labels, "Invert" and "Repeat",
// the detune bar and label, and the preview. Only what a change touched and
// the tabs show is redrawn, so one change draws the preview at most once.
//
// Threading: window thread only; it reads the model and never the engine.
#pragma once

#include <QObject>
#include <QString>

class InstrumentModel;
struct EditorControls;
struct InstrumentChange;

class InstrumentView : public QObject {
    Q_OBJECT
public:
    // Shows the model on the page's controls, for the tabs the model's store selects.
    InstrumentView(const EditorControls& controls, InstrumentModel* model, QObject* parent);

    // The selected oscillator on the curve bars and labels, then the preview.
    void ShowOscillatorPage();
    // The selected envelope on the envelope bars, labels and the two boxes.
    void ShowEnvelopePage();
    // Repaints Image1 from the selected oscillator's curves.
    void DrawPreview();

    // The value labels' text: the number right-aligned in 4 characters.
    static QString FormatValue(int value);

private:
    void Show(const InstrumentChange& change);
    void ShowCurveBar(int bar);
    void ShowEnvelopeByte(int byte);
    void ShowDetune();

    const EditorControls& controls_;
    InstrumentModel* model_;
};
