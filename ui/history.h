// Undo and redo of the instrument editor's edits, as steps on a QUndoStack.
//
// Every edit is made by pushing its step: the step's redo sets the value after
// on the instrument model, its undo the value before, and the model puts it
// into the store, the engine and the controls. A step then says which
// oscillator or envelope it set, so the editor can bring that tab forward.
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

class InstrumentModel;
class QAction;
class QMenu;
class QWidget;

class History : public QObject {
    Q_OBJECT
public:
    // The Undo and Redo actions go on `window`, so their keys work wherever the
    // focus is in it: Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y.
    History(InstrumentModel* model, QWidget* window);

    // Steps kept; the oldest goes when one more is made.
    static constexpr int StepLimit = 100;

    // The kinds of step, as QUndoCommand ids: the events of one mouse press on a
    // bar merge into one step.
    enum Kind { CurvePoint, EnvelopeByte, Detune, NewCurves, WholeInstrument, KindCount };

    QUndoStack* Stack() { return &stack_; }
    QAction* UndoAction() const { return undo_; }
    QAction* RedoAction() const { return redo_; }

    // Puts "Undo …" and "Redo …" on a menu, and a separator below them.
    void AddTo(QMenu* menu);

    // The editor's edits, each made as a step. `gesture` is the bar's
    // ScrollBar::Gesture(); 0 never merges. An edit that changes nothing is no
    // step, yet its value is written again. `byte` indexes
    // ksynth::EnvelopeFields, so the "Invert" and "Repeat" boxes are bytes 8 and 9.
    void EditCurvePoint(int oscillator, int bar, uint8_t after, int gesture);
    void EditEnvelopeByte(int envelope, int byte, uint8_t after, int gesture);
    void EditDetune(int8_t after, int gesture);
    // All 18 points of one oscillator, as "New" draws them.
    void EditOscillator(int oscillator, const OscillatorShape& after);

    // Sets a whole instrument on the model as one step named `stepName` ("Undo
    // <stepName>"), leaving the tabs where they are. An instrument equal to the
    // current one sets nothing and makes no step.
    void ReplaceInstrument(const Instrument& after, const QString& stepName);

signals:
    // A step has set a value of this oscillator or envelope (on its push too).
    void OscillatorStepped(int oscillator);
    void EnvelopeStepped(int envelope);

private:
    InstrumentModel* model_;
    QUndoStack stack_;
    QAction* undo_;
    QAction* redo_;
};
