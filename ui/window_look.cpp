// The window's fonts and surfaces.
#include "ui/window_look.h"

#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

void look::LoadFonts() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    // Debian's fonts-wine ships a Tahoma that fontconfig does not index.
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
    }
    // Liberation Mono has the metrics of Courier New.
    QFont::insertSubstitution("Courier New", "Liberation Mono");
}

QFont look::PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void look::SetWindowLook(QWidget& widget) {
    LoadFonts();
    widget.setFont(PixelFont("Tahoma", 11));
    // Every surface of the window shows the button face.
    QPalette buttonFace = widget.palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    widget.setPalette(buttonFace);
}
