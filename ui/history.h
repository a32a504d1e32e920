// Undo and redo of the instrument editor's edits, as steps on a QUndoStack.
//
// The handlers edit through the instrument model, then tell the history what
// changed. Undo and redo set the value before or after on the model, which
// puts it into the store, the engine and the controls; a step on the
// oscillator or envelope that is not shown then selects its tab, as a click on
// the tab would.
//
// Threading: window thread only. Every engine write goes through the model,
// which writes voice 0's shared bytes as single atomic bytes and leaves the
// envelopes to the next key press, so undo and redo may run beside the audio
// callback exactly as the edits do.
#pragma once

#include <cstdint>

#include <QObject>
#include <QString>
#include <QUndoStack>

#include "instrument/Instrument.h"

class QAction;
class TForm1;

class History : public QObject {
    Q_OBJECT
public:
    // Puts "Undo …" and "Redo …" on the window's editor menu and their keys on
    // the window: Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y.
    explicit History(TForm1* form);

    // Steps kept; the oldest goes when one more is made.
    static constexpr int StepLimit = 100;

    // The kinds of step, as QUndoCommand ids: the events of one mouse press on a
    // bar merge into one step.
    enum Kind { CurvePoint, EnvelopeByte, Detune, NewCurves, WholeInstrument, KindCount };

    QUndoStack* Stack() { return &stack_; }
    QAction* UndoAction() const { return undo_; }
    QAction* RedoAction() const { return redo_; }

    // Said by the handlers after an edit made on the model, with the value
    // before it. `gesture` is the bar's ScrollBar::Gesture(); 0 never merges. An
    // edit that changes nothing is no step. `byte` indexes ksynth::EnvelopeFields,
    // so the "Invert" and "Repeat" boxes are bytes 8 and 9.
    void CurvePointEdited(int oscillator, int bar, uint8_t before, uint8_t after, int gesture);
    void EnvelopeByteEdited(int envelope, int byte, uint8_t before, uint8_t after, int gesture);
    void DetuneEdited(int8_t before, int8_t after, int gesture);
    void NewEdited(int oscillator, const OscillatorShape& before, const OscillatorShape& after);

    // Sets a whole instrument on the model as one step named `stepName` ("Undo
    // <stepName>"), leaving the tabs where they are. An instrument equal to the
    // current one sets nothing and makes no step.
    void ReplaceInstrument(const Instrument& after, const QString& stepName);

private:
    TForm1* form_;
    QUndoStack stack_;
    QAction* undo_;
    QAction* redo_;
};
