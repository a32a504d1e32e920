// Tools run with both their outputs, and the build's and the test maintainer's values, for the packaging tests.
#include "packaging/tests/package_tools.h"

#include <QFile>
#include <QIODevice>
#include <QProcess>

namespace tonare_package_test {

ToolRun RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    ToolRun run;
    // A program that has not started within 10 s gives exitCode -1, empty output, and err naming
    // the program.
    if (!process.waitForStarted(10000)) {
        run.err = program + " did not start";
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) process.kill();
    // Any exit that is not normal reports -1 rather than Qt's exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QList<int> IconSizes() {
    QList<int> sizes;
    // Space-separated sizes become numbers: "16 48" gives {16, 48}. A word that is not a number
    // becomes 0.
    for (const QString& size : QStringLiteral(TONARE_ICON_SIZES).split(' ', Qt::SkipEmptyParts)) sizes.append(size.toInt());
    return sizes;
}

QProcessEnvironment PackagingEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DEBFULLNAME", TestMaintainerName);
    env.insert("DEBEMAIL", TestMaintainerEmail);
    return env;
}

// Returns the text after the first line starting with "key=". Matching on the '=' keeps Icon from
// matching a key such as IconX. The first match anywhere in the file wins, and the result is empty
// when the file will not open or the key is absent.
QString DesktopValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
    return {};
}

}  // namespace tonare_package_test
