// What the packaging tests share: running a tool with its output and errors, the
// icon sizes and app id the build installs, and the maintainer they package under.
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tonare_package_test {

inline const QString AppId = QStringLiteral(TONARE_APP_ID);

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program` to its end (killed after `timeoutMs`), keeping both output streams.
ToolRun RunTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000);

// The icon sizes the build installs, in pixels.
QList<int> IconSizes();

// The maintainer these tests package under: the variables Debian's own tools read.
inline const QString TestMaintainerName = QStringLiteral("TONARE Package Test");
inline const QString TestMaintainerEmail = QStringLiteral("package-test@example.org");
inline const QString TestMaintainer = TestMaintainerName + " <" + TestMaintainerEmail + ">";

// The system environment with the test maintainer set.
QProcessEnvironment PackagingEnvironment();

// A key's value from the desktop entry's main group.
QString DesktopValue(const QString& path, const QString& key);

}  // namespace tonare_package_test
