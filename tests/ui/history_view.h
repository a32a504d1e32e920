// What the history tests compare and how they act: everything the window shows
// of the instrument and writes (a View), and the mouse, key and wheel events a
// user gives a bar.
#pragma once

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QUndoStack>
#include <QWheelEvent>

#include "tests/ui/shown.h"
#include "tests/ui/ui_fixture.h"
#include "ui/history.h"


inline QUndoStack* Steps() {
    return Page()->EditHistory()->Stack();
}

inline void Undo() {
    Page()->EditHistory()->UndoAction()->trigger();
}

inline void Redo() {
    Page()->EditHistory()->RedoAction()->trigger();
}

// Everything the window shows of the instrument and everything it writes.
struct View {
    ParameterStore store;
    EngineSnapshot engine;
    Shown controls;   // bars, value labels, check boxes, detune
    int oscillatorTab;
    int envelopeTab;
    QImage preview;   // as the screen gets it

    static View Take() {
        View v{};
        v.store = Page()->Store;
        v.engine = EngineSnapshot::Take();
        v.controls = Shown::Take();
        v.oscillatorTab = Page()->TabControl1->TabIndex();
        v.envelopeTab = Page()->TabControl2->TabIndex();
        v.preview = Page()->Image1->grab().toImage();
        return v;
    }
};

// The parts in which two views differ, empty when they are the same.
inline QString Differences(const View& a, const View& b) {
    QStringList parts;
    if (!SameStore(a.store, b.store)) parts << "store";
    if (!(a.engine == b.engine)) parts << "engine";
    const Shown& x = a.controls;
    const Shown& y = b.controls;
    if (x.curveBars != y.curveBars) parts << "curve bars";
    if (x.curveLabels != y.curveLabels) parts << "curve labels";
    if (x.envelopeBars != y.envelopeBars) parts << "envelope bars";
    if (x.envelopeLabels != y.envelopeLabels) parts << "envelope labels";
    if (x.invert != y.invert || x.repeat != y.repeat) parts << "check boxes";
    if (x.detuneBar != y.detuneBar || x.detuneLabel != y.detuneLabel) parts << "detune";
    if (a.oscillatorTab != b.oscillatorTab || a.envelopeTab != b.envelopeTab) parts << "tabs";
    if (a.preview != b.preview) parts << "preview";
    return parts.join(", ");
}

#define VERIFY_VIEW(actual, expected)                                         \
    do {                                                                      \
        const QString differ = Differences(actual, expected);                 \
        QVERIFY2(differ.isEmpty(), qPrintable("differs in: " + differ));      \
    } while (false)

// Mouse events as the window system delivers them, the held buttons included.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void ClickPart(ScrollBar* bar, QStyle::SubControl part) {
    const QPoint at = PartOf(bar, part).center();
    SendMouse(bar, QEvent::MouseButtonPress, at);
    SendMouse(bar, QEvent::MouseButtonRelease, at);
}

// One notch of the wheel, towards the bar's start.
inline void TurnWheel(ScrollBar* bar) {
    const QPoint at = bar->rect().center();
    QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
}

inline ScrollBar* Bar(const QString& name) {
    return Control<ScrollBar>(name);
}

// Keys on a bar move it the way QScrollBar does on its own: Left towards the
// maximum, Right towards the minimum (its controls are inverted).
using Edit = std::function<void()>;


Q_DECLARE_METATYPE(Edit)
