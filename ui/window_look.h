// The window's look, shared by the window and by the "Instrument Editor" page
// when it is shown on its own: fonts, button-face surfaces and sizes.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/widgets.h"

class QWidget;

namespace look {

// The main window's client area.
constexpr QSize ClientSize{671, 575};
// Where the window's pages sit, and the size of one page inside them.
constexpr QRect PagesArea{-1, 23, 674, 554};
constexpr QSize PageSize = QRect(QPoint(0, 0), PagesArea.size()).marginsRemoved(PageControl::PageMargins).size();

// Makes the fonts the window names available (once per process).
void LoadFonts();
// The font `family` at a size in pixels, as the window's fonts are given.
QFont PixelFont(const QString& family, int pixels, bool bold = false);
// The window's font and its button-face colour on every surface.
void SetWindowLook(QWidget& widget);

}  // namespace look
