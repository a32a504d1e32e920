// The shared QApplication, counted by the editors that use it.
#include "lv2/ui/qt_host.h"

#include <QApplication>
#include <QByteArray>

namespace tonare_lv2 {

namespace {

int users = 0;
QApplication* ours = nullptr;

// QApplication keeps references to these for its whole life.
int argumentCount = 1;
char programName[] = "tonare-lv2-editor";
char* arguments[] = {programName, nullptr};

}  // namespace

void AcquireQApplication() {
    ++users;
    if (qApp != nullptr) return;
    // The editor lives in the host's X11 window, whatever session the host runs in.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    ours = new QApplication(argumentCount, arguments);
}

void ReleaseQApplication() {
    if (users > 0) --users;
    if (users == 0 && ours != nullptr) {
        delete ours;
        ours = nullptr;
    }
}

}  // namespace tonare_lv2
