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

bool AcquireQApplication() {
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing != nullptr && qobject_cast<QApplication*>(existing) == nullptr) return false;
    ++users;
    if (existing != nullptr) return true;
    // The editor lives in the host's X11 window, whatever session the host runs in.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    ours = new QApplication(argumentCount, arguments);
    return true;
}

void ReleaseQApplication() {
    if (users > 0) --users;
    if (users == 0 && ours != nullptr) {
        delete ours;
        ours = nullptr;
    }
}

}  // namespace tonare_lv2
