// The straight blend between two colours that the logo and the application icon
// draw their gradients with, for both build-time drawing programs.
#pragma once

#include <QColor>

// t = 0 gives a, 1 gives b, each channel in between on the straight line.
inline QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
