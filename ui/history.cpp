// The editor's undo steps: one QUndoCommand per kind of edit, each setting its
// value on the instrument model, also when it is first pushed.
#include "ui/history.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QWidget>

#include "ui/InstrumentModel.h"

namespace {

// A step sets its value after on redo (the push's redo makes the edit) and its
// value before on undo.
class Step : public QUndoCommand {
public:
    Step(History* history, InstrumentModel* model, const QString& name) : history_(history), model_(model) {
        setText(name);
    }

    void undo() override { Apply(false); }
    void redo() override { Apply(true); }

protected:
    virtual void Apply(bool after) = 0;

    InstrumentModel& Model() const { return *model_; }
    History& Steps() const { return *history_; }

private:
    History* history_;
    InstrumentModel* model_;
};

// One bar's value on one tab, over one user action: the events of one mouse
// press on the bar (a thumb drag, a held arrow) merge into a single step.
template <typename Value, History::Kind StepKind>
class BarStep : public Step {
public:
    BarStep(History* history, InstrumentModel* model, const QString& name, int tab, int bar, Value before, Value after,
            int gesture)
        : Step(history, model, name), tab_(tab), bar_(bar), before_(before), after_(after), gesture_(gesture) {}

    int id() const override { return StepKind; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const BarStep*>(other);
        if (gesture_ == 0 || next->gesture_ != gesture_ || next->bar_ != bar_ || next->tab_ != tab_) return false;
        after_ = next->after_;
        // A drag that ends where it began leaves no step behind.
        setObsolete(after_ == before_);
        return true;
    }

protected:
    Value ValueAfter(bool after) const { return after ? after_ : before_; }
    const int tab_;
    const int bar_;

private:
    const Value before_;
    Value after_;
    const int gesture_;
};

class CurvePointStep : public BarStep<uint8_t, History::CurvePoint> {
public:
    using BarStep::BarStep;

private:
    void Apply(bool after) override {
        Model().SetCurvePoint(tab_, bar_ / ksynth::CurvePointCount, bar_ % ksynth::CurvePointCount,
                              ValueAfter(after));
        emit Steps().OscillatorStepped(tab_);
    }
};

// The bars' bytes and the check boxes' "Invert" and "Repeat".
class EnvelopeByteStep : public BarStep<uint8_t, History::EnvelopeByte> {
public:
    using BarStep::BarStep;

private:
    void Apply(bool after) override {
        Model().SetEnvelopeByte(tab_, bar_, ValueAfter(after));
        emit Steps().EnvelopeStepped(tab_);
    }
};

// The detune belongs to no tab.
class DetuneStep : public BarStep<int8_t, History::Detune> {
public:
    using BarStep::BarStep;

private:
    void Apply(bool after) override { Model().SetOsc2Detune(ValueAfter(after)); }
};

// All 18 points of one oscillator, as "New" set them.
class NewStep : public Step {
public:
    NewStep(History* history, InstrumentModel* model, int oscillator, const OscillatorShape& before,
            const OscillatorShape& after)
        : Step(history, model, "New"), oscillator_(oscillator), before_(before), after_(after) {}

    int id() const override { return History::NewCurves; }

private:
    void Apply(bool after) override {
        Model().SetOscillator(oscillator_, after ? after_ : before_);
        emit Steps().OscillatorStepped(oscillator_);
    }

    const int oscillator_;
    const OscillatorShape before_;
    const OscillatorShape after_;
};

// A whole instrument; the tabs stay.
class InstrumentStep : public Step {
public:
    InstrumentStep(History* history, InstrumentModel* model, const QString& name, const Instrument& before,
                   const Instrument& after)
        : Step(history, model, name), before_(before), after_(after) {}

    int id() const override { return History::WholeInstrument; }

private:
    void Apply(bool after) override { Model().SetInstrument(after ? after_ : before_); }

    const Instrument before_;
    const Instrument after_;
};

QString CurvePointName(int oscillator, int bar) {
    const int point = bar % ksynth::CurvePointCount;
    const bool strength = bar / ksynth::CurvePointCount == ksynth::Strength;
    return QString("Oscillator %1 %2 Point %3")
        .arg(oscillator + 1)
        .arg(strength ? "Strength" : "Waveform")
        .arg(point + 1);
}

// As the rows read: "Step 2 Length", and the "Value" below it "Step 2 Value";
// the boxes by their captions.
QString EnvelopeByteName(int byte) {
    if (byte == InstrumentModel::InvertByte) return "Invert";
    if (byte == InstrumentModel::RepeatByte) return "Repeat";
    return QString("Step %1 %2").arg(byte / 2 + 1).arg(byte % 2 == 0 ? "Length" : "Value");
}

}  // namespace

History::History(InstrumentModel* model, QWidget* window) : QObject(window), model_(model) {
    stack_.setUndoLimit(StepLimit);
    undo_ = stack_.createUndoAction(this);
    redo_ = stack_.createRedoAction(this);
    undo_->setObjectName("UndoAction");
    redo_->setObjectName("RedoAction");
    undo_->setShortcuts(QKeySequence::Undo);
    // Both redo keys, whichever of them the desktop's own binding names.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence bothRedoKeys[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                         QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& key : bothRedoKeys) {
        if (!redoKeys.contains(key)) redoKeys << key;
    }
    redo_->setShortcuts(redoKeys);
    for (QAction* action : {undo_, redo_}) {
        // A context menu: some styles hide shortcuts there unless told.
        action->setShortcutVisibleInContextMenu(true);
        window->addAction(action);
    }
}

void History::AddTo(QMenu* menu) {
    menu->addAction(undo_);
    menu->addAction(redo_);
    // Between the history and whatever the other features add below it.
    menu->addSeparator();
}

void History::EditCurvePoint(int oscillator, int bar, uint8_t after, int gesture) {
    const int row = bar / ksynth::CurvePointCount;
    const int point = bar % ksynth::CurvePointCount;
    const uint8_t before = model_->CurvePoint(oscillator, row, point);
    if (before == after) {
        model_->SetCurvePoint(oscillator, row, point, after);
        return;
    }
    stack_.push(new CurvePointStep(this, model_, CurvePointName(oscillator, bar), oscillator, bar, before, after, gesture));
}

void History::EditEnvelopeByte(int envelope, int byte, uint8_t after, int gesture) {
    const uint8_t before = model_->EnvelopeByte(envelope, byte);
    if (before == after) {
        model_->SetEnvelopeByte(envelope, byte, after);
        return;
    }
    stack_.push(new EnvelopeByteStep(this, model_, EnvelopeByteName(byte), envelope, byte, before, after, gesture));
}

void History::EditDetune(int8_t after, int gesture) {
    const int8_t before = model_->Osc2Detune();
    if (before == after) {
        model_->SetOsc2Detune(after);
        return;
    }
    stack_.push(new DetuneStep(this, model_, "OSC2 Detune", 0, 0, before, after, gesture));
}

void History::EditOscillator(int oscillator, const OscillatorShape& after) {
    const OscillatorShape before = model_->Oscillator(oscillator);
    if (before == after) {
        model_->SetOscillator(oscillator, after);
        return;
    }
    stack_.push(new NewStep(this, model_, oscillator, before, after));
}

void History::ReplaceInstrument(const Instrument& after, const QString& stepName) {
    const Instrument before = model_->Value();
    if (before == after) return;
    stack_.push(new InstrumentStep(this, model_, stepName, before, after));
}
