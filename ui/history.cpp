// The editor's undo steps: one QUndoCommand per kind of edit, each setting its
// value on the instrument model.
#include "ui/history.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>

#include "ui/InstrumentModel.h"
#include "ui/ukurvil.h"

namespace {

// A step sets its value before or after on the model. Most are pushed after
// their edit has happened, so the push's redo does nothing.
class Step : public QUndoCommand {
public:
    Step(TForm1* form, const QString& name, bool done) : form_(form), done_(done) { setText(name); }

    void undo() override { Apply(false); }
    void redo() override {
        if (done_) {
            done_ = false;
            return;
        }
        Apply(true);
    }

protected:
    virtual void Apply(bool after) = 0;

    InstrumentModel& Model() const { return *form_->Model; }
    TForm1* form_;

private:
    bool done_;
};

// One bar's value on one tab, over one user action: the events of one mouse
// press on the bar (a thumb drag, a held arrow) merge into a single step.
template <typename Value, History::Kind StepKind>
class BarStep : public Step {
public:
    BarStep(TForm1* form, const QString& name, int tab, int bar, Value before, Value after, int gesture)
        : Step(form, name, true), tab_(tab), bar_(bar), before_(before), after_(after), gesture_(gesture) {}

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
        form_->SelectOscillatorTab(tab_);
    }
};

// The bars' bytes and the check boxes' "Invert" and "Repeat".
class EnvelopeByteStep : public BarStep<uint8_t, History::EnvelopeByte> {
public:
    using BarStep::BarStep;

private:
    void Apply(bool after) override {
        Model().SetEnvelopeByte(tab_, bar_, ValueAfter(after));
        form_->SelectEnvelopeTab(tab_);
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
    NewStep(TForm1* form, int oscillator, const OscillatorShape& before, const OscillatorShape& after)
        : Step(form, "New", true), oscillator_(oscillator), before_(before), after_(after) {}

    int id() const override { return History::NewCurves; }

private:
    void Apply(bool after) override {
        Model().SetOscillator(oscillator_, after ? after_ : before_);
        form_->SelectOscillatorTab(oscillator_);
    }

    const int oscillator_;
    const OscillatorShape before_;
    const OscillatorShape after_;
};

// A whole instrument, set by the step itself when it is pushed; the tabs stay.
class InstrumentStep : public Step {
public:
    InstrumentStep(TForm1* form, const QString& name, const Instrument& before, const Instrument& after)
        : Step(form, name, false), before_(before), after_(after) {}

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

History::History(TForm1* form) : QObject(form), form_(form) {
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
        // The page's menu is a context menu: some styles hide shortcuts there unless told.
        action->setShortcutVisibleInContextMenu(true);
        // On the window, the keys work wherever the focus is in it.
        form->addAction(action);
        form->EditorMenu()->addAction(action);
    }
    // Between the history and whatever the other features add below it.
    form->EditorMenu()->addSeparator();
}

void History::CurvePointEdited(int oscillator, int bar, uint8_t before, uint8_t after, int gesture) {
    if (before == after) return;
    stack_.push(new CurvePointStep(form_, CurvePointName(oscillator, bar), oscillator, bar, before, after, gesture));
}

void History::EnvelopeByteEdited(int envelope, int byte, uint8_t before, uint8_t after, int gesture) {
    if (before == after) return;
    stack_.push(new EnvelopeByteStep(form_, EnvelopeByteName(byte), envelope, byte, before, after, gesture));
}

void History::DetuneEdited(int8_t before, int8_t after, int gesture) {
    if (before == after) return;
    stack_.push(new DetuneStep(form_, "OSC2 Detune", 0, 0, before, after, gesture));
}

void History::NewEdited(int oscillator, const OscillatorShape& before, const OscillatorShape& after) {
    if (before == after) return;
    stack_.push(new NewStep(form_, oscillator, before, after));
}

void History::ReplaceInstrument(const Instrument& after, const QString& stepName) {
    const Instrument before = form_->Model->Value();
    if (before == after) return;
    stack_.push(new InstrumentStep(form_, stepName, before, after));
}
