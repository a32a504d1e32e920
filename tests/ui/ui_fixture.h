// Shared by the window tests: a fresh window per test, the instrument a new
// window must hold, and comparisons of the engine state the window writes.
#pragma once

#include <array>
#include <chrono>
#include <cstring>
#include <type_traits>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QRadioButton>
#include <QSize>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QTest>

#include "audio/AudioDevice.h"
#include "engine/ksynth.h"
#include "instrument/Instrument.h"
#include "ui/InstrumentEditor.h"
#include "ui/ParameterStore.h"
#include "ui/pianokey.h"
#include "ui/preview.h"
#include "ui/ukurvil.h"
#include "ui/widgets.h"

// Where on a bar the style puts one of its parts.
inline QRect PartOf(const ScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Answers the message boxes shown while it lives: keeps each one's text and
// closes it, as the user would.
class MessageBoxAnswer : public QObject {
public:
    MessageBoxAnswer() {
        ++Living;
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts_ << box->text();
                box->close();
            }
        });
        timer_.start();
    }
    ~MessageBoxAnswer() override { --Living; }
    const QStringList& Texts() const { return texts_; }

    static inline int Living = 0;

private:
    QTimer timer_;
    QStringList texts_;
};

// A modal window that no MessageBoxAnswer waits for fails the running test at
// once, named by its title and text, and is closed, so that the test goes on to
// its end instead of waiting for its time limit.
inline void WatchModalBoxes() {
    static QTimer* watchdog = nullptr;
    if (watchdog) return;
    watchdog = new QTimer(qApp);
    watchdog->setInterval(50);
    QObject::connect(watchdog, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || MessageBoxAnswer::Living > 0) return;
        QString text;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) text = box->text();
        const QString message = QString("an unexpected modal %1 \"%2\" opened: %3")
                                    .arg(modal->metaObject()->className(), modal->windowTitle(), text);
        modal->close();
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    });
    watchdog->start();
}

// Builds the window on an engine put back to its start values, as at program start.
// The device opens on a worker: wait for it and deliver its queued report, so
// each test starts with the device open (or failed) as a started program's would.
inline TForm1* NewForm() {
    WatchModalBoxes();
    ksynth::ResetEngine();
    Form1 = new TForm1;
    SDLaudio::DeviceWaitSettled(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    return Form1;
}

inline void DeleteForm() {
    delete Form1;
    Form1 = nullptr;
}

// The window shown with the "Instrument Editor" page in front, for mouse tests.
inline TForm1* NewFormOnInstrumentPage() {
    TForm1* form = NewForm();
    form->show();
    form->PageControl2->SetActivePage(form->TInst);
    return form;
}

// The window's "Instrument Editor" page.
inline InstrumentEditor* Page() {
    return Form1->Editor();
}

// The same, active, as the keys need: true once the window is.
inline bool NewActiveFormOnInstrumentPage() {
    NewFormOnInstrumentPage()->activateWindow();
    return QTest::qWaitForWindowActive(Form1);
}

template <typename T = QWidget>
T* Control(const QString& name) {
    return Form1->findChild<T*>(name);
}

// The part of control `name` that takes the key focus: a tab control's tabs,
// a radio group's first item, else the control itself.
inline QWidget* FocusPart(const QString& name) {
    QWidget* widget = Control(name);
    if (auto* tabs = qobject_cast<TabControl*>(widget)) return tabs->Tabs();
    if (auto* group = qobject_cast<RadioGroup*>(widget)) return group->Item(0);
    return widget;
}

// A user's click on tab `index` of a tab control.
inline void ClickTab(TabControl* control, int index) {
    QTabBar* tabs = control->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

// A user's click on the box of a check box or radio button.
inline void ClickIndicator(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The instrument a new window starts with; start_test checks it value by value.
inline constexpr std::array<OscillatorShape, 2> StartCurves = DefaultOscillatorCurves;
inline constexpr std::array<ksynth::EnvelopeParams, 5> StartEnvelopes = DefaultEnvelopes;

// The store of a new window with the given tabs selected.
inline ParameterStore StartStore(int oscillatorTab = 0, int envelopeTab = 0) {
    ParameterStore store{};
    store.OscillatorCurves = StartCurves;
    store.Envelopes = StartEnvelopes;
    store.OscillatorTab = static_cast<uint8_t>(oscillatorTab);
    store.EnvelopeTab = static_cast<uint8_t>(envelopeTab);
    return store;
}

static_assert(std::has_unique_object_representations_v<ParameterStore>, "compared byte by byte");
inline bool SameStore(const ParameterStore& a, const ParameterStore& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool SameEnvelopeState(const ksynth::EnvelopeState& a, const ksynth::EnvelopeState& b) {
    return a.StepLength == b.StepLength && a.StepTarget == b.StepTarget && a.StepRemaining == b.StepRemaining &&
           a.StepIncrement == b.StepIncrement && a.Invert == b.Invert && a.Repeat == b.Repeat && a.Level == b.Level;
}

// What the window writes into the engine outside a note start.
struct EngineSnapshot {
    std::array<ksynth::CurvePoints, 4> Curves;   // Osc1Waveform, Osc1Strength, Osc2Waveform, Osc2Strength
    std::array<ksynth::EnvelopeState, 5> Slot0;
    int8_t Detune;

    static EngineSnapshot Take(const ksynth::Engine& engine = ksynth::ProgramEngine) {
        EngineSnapshot s{};
        for (unsigned c = 0; c < 4; ++c) s.Curves[c] = engine.Voices[0].Curve(c / 2, c % 2).Snapshot();
        s.Slot0 = engine.InstrumentSlots[0].Envelopes;
        s.Detune = engine.Voices[0].Osc2Detune;
        return s;
    }
    bool operator==(const EngineSnapshot& o) const {
        for (int e = 0; e < 5; ++e) {
            if (!SameEnvelopeState(Slot0[e], o.Slot0[e])) return false;
        }
        return Curves == o.Curves && Detune == o.Detune;
    }
};

// The picture the preview must show for an oscillator's curves.
inline QImage PreviewOf(const OscillatorShape& shape) {
    QImage bitmap(255, 255, QImage::Format_RGB32);
    PaintPreview(bitmap, shape, QSize(671, 575));
    return bitmap;
}
