// The .deb packages as users install them: the program's and, beside it, the
// plugin's, built once for the cases that read them: lintian-clean, the expected
// files with Debian's modes, hardened binaries, installed and removed by dpkg, and
// the unpacked program showing its window under Xvfb and quitting cleanly.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include "packaging/tests/package_tools.h"
#include "tests/support/xvfb.h"

namespace {

using namespace tonare_package_test;

enum Deb { ProgramDeb, PluginDeb, DebCount };

struct DebCase {
    const char* package;
    QStringList depends;      // libraries dpkg-shlibdeps must find, with versions
    QStringList mustNotDepend;
};

// The plugin's package needs Qt 6 for its editor, never SDL or ALSA; that its DSP
// links no GUI library is held below, on the shared object itself.
const std::array<DebCase, DebCount> Debs = {{
    {"tonare", {"libc6 (>=", "libqt6widgets6 (>=", "libsdl1.2debian (>="}, {}},
    {"tonare-lv2", {"libc6 (>=", "libqt6widgets6 (>="}, {"libsdl", "libasound"}},
}};

// The folders of LV2 bundles that Debian's lilv searches without LV2_PATH.
QStringList LilvDefaultFolders() {
    return {"./usr/lib/" TONARE_MULTIARCH "/lv2", "./usr/lib/lv2"};
}

QString DebPath(int d) {
    const ToolRun arch = RunTool("dpkg", {"--print-architecture"});
    return QDir(TONARE_PACKAGE_DIR)
        .filePath(QStringLiteral("%1_%2_%3.deb").arg(Debs[d].package, TONARE_VERSION, arch.out.trimmed()));
}

// Both packages, built for the test maintainer into the folder the other cases read.
TEST(PackageBuild, CpackBuildsBothPackages) {
    QDir(TONARE_PACKAGE_DIR).removeRecursively();
    const ToolRun cpack = RunTool(TONARE_CPACK, {"--config", QStringLiteral(TONARE_BUILD_DIR "/CPackConfig.cmake"),
                                             "-B", TONARE_PACKAGE_DIR}, PackagingEnvironment(), 300000);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString() << cpack.err.toStdString();
    for (int d = 0; d < DebCount; ++d)
        EXPECT_TRUE(QFile::exists(DebPath(d))) << DebPath(d).toStdString() << " missing:\n" << cpack.out.toStdString();
}

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tmp_ = std::make_unique<QTemporaryDir>();
        for (int d = 0; d < DebCount; ++d) {
            debs_[d] = DebPath(d);
            if (!QFile::exists(debs_[d])) return;
            const ToolRun unpack = RunTool("dpkg-deb", {"-x", debs_[d], Root()});
            ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
        }
    }
    static void TearDownTestSuite() { tmp_.reset(); }

    void SetUp() override {
        for (const QString& deb : debs_)
            if (!QFile::exists(deb)) FAIL() << deb.toStdString() << " missing: packaging.PackageBuild.* builds it";
    }

    // Both packages unpacked into one tree, as installed side by side.
    static QString Root() { return tmp_->filePath("root"); }

    static std::unique_ptr<QTemporaryDir> tmp_;
    static std::array<QString, DebCount> debs_;
};
std::unique_ptr<QTemporaryDir> Package::tmp_;
std::array<QString, DebCount> Package::debs_;

TEST_F(Package, LintianReportsNoErrorAndNoWarning) {
    QStringList options{"--fail-on", "error,warning"};
    // lintian runs AppStream's validator without the project's one override: on
    // AppStream 1.0 it reports the missing home page, which InstalledFiles'
    // validation holds by name. Debian 12's lintian does not know that tag.
    if (!RunTool("appstreamcli", {"--version"}).out.contains(QRegularExpression("version: 0\\.")))
        options << "--suppress-tags" << "appstream-metadata-validation-failed";
    const ToolRun lintian = RunTool("lintian", options << debs_[ProgramDeb] << debs_[PluginDeb]);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString();
    const QRegularExpression complaint("^[EW]: ", QRegularExpression::MultilineOption);
    EXPECT_FALSE(lintian.out.contains(complaint)) << lintian.out.toStdString();
}

TEST_F(Package, ControlNamesSectionAndComputedDependencies) {
    for (int d = 0; d < DebCount; ++d) {
        SCOPED_TRACE(Debs[d].package);
        const ToolRun control = RunTool("dpkg-deb", {"-f", debs_[d], "Package", "Version", "Section", "Depends", "Description"});
        ASSERT_EQ(control.exitCode, 0);
        EXPECT_TRUE(control.out.contains(QStringLiteral("Package: %1\n").arg(Debs[d].package)));
        EXPECT_TRUE(control.out.contains(QStringLiteral("Version: %1\n").arg(TONARE_VERSION)));
        EXPECT_TRUE(control.out.contains("Section: sound\n"));
        // dpkg-shlibdeps found the libraries it links, with versions.
        const QString depends = control.out.section("Depends: ", 1).section('\n', 0, 0);
        for (const QString& library : Debs[d].depends)
            EXPECT_TRUE(depends.contains(library)) << library.toStdString() << " missing from\n" << control.out.toStdString();
        for (const QString& library : Debs[d].mustNotDepend)
            EXPECT_FALSE(depends.contains(library)) << library.toStdString() << " in\n" << control.out.toStdString();
        // A synopsis line of its own and an extended description below it.
        const QString description = control.out.section("Description: ", 1);
        EXPECT_GE(description.count('\n'), 4) << description.toStdString();
    }
    EXPECT_NE(RunTool("dpkg-deb", {"-f", debs_[ProgramDeb], "Description"}).out.section('\n', 0, 0),
              RunTool("dpkg-deb", {"-f", debs_[PluginDeb], "Description"}).out.section('\n', 0, 0));
}

// Every file of a package, checked for owner and Debian's modes: directories and
// executables 755, the rest (the plugin's shared object too) 644.
QStringList PackageFiles(const QString& deb, const QString& executable) {
    const ToolRun listing = RunTool("dpkg-deb", {"-c", deb});
    EXPECT_EQ(listing.exitCode, 0);
    QStringList files;
    for (const QString& line : listing.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        EXPECT_GE(fields.size(), 6) << line.toStdString();
        if (fields.size() < 6) continue;
        const QString mode = fields[0], owner = fields[1], path = fields.last();
        EXPECT_EQ(owner, "root/root") << line.toStdString();
        if (mode.startsWith('d')) {
            EXPECT_EQ(mode, "drwxr-xr-x") << line.toStdString();
            continue;
        }
        EXPECT_EQ(mode, path == executable ? "-rwxr-xr-x" : "-rw-r--r--") << line.toStdString();
        files.append(path);
    }
    files.sort();
    return files;
}

TEST_F(Package, HoldsExactlyTheApplicationFilesOwnedByRootWithDebianModes) {
    QStringList expected{
        "./usr/bin/tonare",
        "./usr/share/applications/" + AppId + ".desktop",
        "./usr/share/metainfo/" + AppId + ".metainfo.xml",
        "./usr/share/icons/hicolor/scalable/apps/" + AppId + ".svg",
        "./usr/share/man/man1/tonare.1.gz",
        "./usr/share/doc/tonare/copyright",
        "./usr/share/doc/tonare/changelog.gz",
    };
    for (int size : IconSizes()) expected.append(QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/").arg(size) + AppId + ".png");
    expected.sort();
    EXPECT_EQ(PackageFiles(debs_[ProgramDeb], "./usr/bin/tonare"), expected);
}

// The bundle in a folder that lilv searches by default, and nothing else beside
// the documentation.
TEST_F(Package, PluginHoldsTheBundleWhereLilvLooksAndItsDocumentation) {
    const QStringList files = PackageFiles(debs_[PluginDeb], {});
    const qsizetype manifest = files.indexOf(QRegularExpression(".*/tonare\\.lv2/manifest\\.ttl"));
    ASSERT_GE(manifest, 0) << files.join('\n').toStdString();
    const QString bundle = files[manifest].section('/', 0, -2);
    EXPECT_TRUE(LilvDefaultFolders().contains(bundle.section('/', 0, -2))) << bundle.toStdString();
    QStringList expected{bundle + "/manifest.ttl", bundle + "/tonare.ttl", bundle + "/tonare.so",
                         bundle + "/tonare_ui.ttl", bundle + "/tonare_ui.so",
                         "./usr/share/doc/tonare-lv2/copyright", "./usr/share/doc/tonare-lv2/changelog.gz"};
    expected.sort();
    EXPECT_EQ(files, expected);

    // A host without a display loads the DSP: it needs no GUI, sound or X library.
    const ToolRun needed = RunTool("readelf", {"-d", Root() + bundle.mid(1) + "/tonare.so"});
    ASSERT_EQ(needed.exitCode, 0) << needed.err.toStdString();
    for (const char* library : {"libQt", "libSDL", "libX11", "libasound"})
        EXPECT_FALSE(needed.out.contains(library)) << library << " in\n" << needed.out.toStdString();
}

// The flags of every file compiled under `folder`, from the build's compile commands.
QStringList CompileCommands(const QString& folder) {
    QFile file(TONARE_BUILD_DIR "/compile_commands.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList commands;
    for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array())
        if (entry["file"].toString().startsWith(folder)) commands << entry["command"].toString();
    return commands;
}

// Position independence is the compiler's default on Debian; a shared object is
// position independent by nature, which the tool reports as ignored.
TEST_F(Package, ProgramAndPluginAreHardened) {
    // Control-flow protection is not among Debian 12's hardening flags. Debian 13's tool also
    // asks for arm64's branch protection (BTI, PAC), which no other architecture can have.
    QStringList options{"--nocfprotection"};
    const bool asksForBranchProtection = RunTool("hardening-check", {"--help"}).out.contains("--nobranchprotection");
    if (asksForBranchProtection && QSysInfo::currentCpuArchitecture() != "arm64") options << "--nobranchprotection";
    QString bundle;
    for (const QString& folder : LilvDefaultFolders())
        if (QFile::exists(Root() + folder.mid(1) + "/tonare.lv2/tonare.so")) bundle = Root() + folder.mid(1) + "/tonare.lv2";
    ASSERT_FALSE(bundle.isEmpty());
    // The tool sees _FORTIFY_SOURCE only in a call whose buffer the compiler could size:
    // the plugin's one such function, memset, clears buffers of the host's size. Its
    // sources' compile commands carry the flag instead.
    const struct {
        QString file;
        QString positionIndependent;
        bool fortifiedCallsSeen;
    } binaries[] = {
        {Root() + "/usr/bin/tonare", "Position Independent Executable: yes", true},
        {bundle + "/tonare.so", "Position Independent Executable: no, regular shared library (ignored)", false},
        {bundle + "/tonare_ui.so", "Position Independent Executable: no, regular shared library (ignored)", false},
    };
    for (const auto& binary : binaries) {
        QStringList features{binary.positionIndependent, "Stack protected: yes", "Read-only relocations: yes",
                             "Immediate binding: yes"};
        QStringList checkOptions = options;
        if (binary.fortifiedCallsSeen) features << "Fortify Source functions: yes";
        else checkOptions << "--nofortify";
        const ToolRun check = RunTool("hardening-check", checkOptions << binary.file);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        for (const QString& feature : features)
            EXPECT_TRUE(check.out.contains(feature)) << feature.toStdString() << " missing from\n" << check.out.toStdString();
    }
    const QStringList pluginCommands = CompileCommands(TONARE_LV2_SOURCES);
    EXPECT_FALSE(pluginCommands.isEmpty());
    for (const QString& command : pluginCommands)
        EXPECT_TRUE(command.contains("-D_FORTIFY_SOURCE=")) << command.toStdString();
}

// dpkg installs both packages and removes them again, inside a mount namespace whose
// /usr, /var and /etc take every write into this test's folder: lilv's lister finds
// the plugin where it looks without LV2_PATH while installed, and not after.
TEST_F(Package, InstalledPackagesShowThePluginToLv2lsUntilRemoved) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LV2_PATH");
    env.insert("HOME", tmp_->path());
    const ToolRun run = RunTool(TONARE_INSTALL_CHECK, {tmp_->filePath("overlay"), debs_[ProgramDeb], debs_[PluginDeb]}, env, 300000);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QString installed = run.out.section("== installed\n", 1).section("== removed\n", 0, 0);
    const QString removed = run.out.section("== removed\n", 1);
    EXPECT_TRUE(installed.contains("tonare install ok installed")) << run.out.toStdString();
    EXPECT_TRUE(installed.contains("tonare-lv2 install ok installed")) << run.out.toStdString();
    EXPECT_TRUE(installed.split('\n').contains(TONARE_LV2_URI)) << run.out.toStdString();
    EXPECT_FALSE(removed.contains(TONARE_LV2_URI)) << run.out.toStdString();
    EXPECT_FALSE(removed.contains("install ok installed")) << run.out.toStdString();
}

// The menu entry starts the installed command with the installed icon, and the
// AppStream data launches that entry.
TEST_F(Package, MenuEntryNamesTheInstalledProgramAndIcon) {
    const QString entry = Root() + "/usr/share/applications/" + AppId + ".desktop";
    EXPECT_EQ(DesktopValue(entry, "Exec"), "tonare");
    EXPECT_TRUE(QFileInfo(Root() + "/usr/bin/tonare").isExecutable());
    const QString icon = DesktopValue(entry, "Icon");
    EXPECT_EQ(icon, AppId);
    for (int size : IconSizes())
        EXPECT_TRUE(QFile::exists(Root() + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/").arg(size) + icon + ".png"));
    QFile metainfo(Root() + "/usr/share/metainfo/" + AppId + ".metainfo.xml");
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metainfo.readAll().contains("<launchable type=\"desktop-id\">" + AppId.toUtf8() + ".desktop</launchable>"));
}

// Both packages name no one but the maintainer they were built for.
TEST_F(Package, ControlAndChangelogNameTheMaintainerItWasBuiltFor) {
    for (std::size_t d = 0; d < DebCount; ++d) {
        SCOPED_TRACE(Debs[d].package);
        const ToolRun control = RunTool("dpkg-deb", {"-f", debs_[d], "Maintainer"});
        EXPECT_EQ(control.out.trimmed(), TestMaintainer);
        const ToolRun changelog = RunTool("zcat", {Root() + "/usr/share/doc/" + QString::fromLatin1(Debs[d].package) + "/changelog.gz"});
        ASSERT_EQ(changelog.exitCode, 0) << changelog.err.toStdString();
        EXPECT_TRUE(changelog.out.contains("\n -- " + TestMaintainer + "  ")) << changelog.out.toStdString();
    }
}

// Runs the unpacked program on a private X server. Its window carries the class
// that the desktop entry's StartupWMClass names, which is what docks match on X11.
TEST_F(Package, ProgramShowsItsWindowWithTheDesktopEntrysClassAndQuits) {
    tonare_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.Start()) << xvfb.Error().toStdString();
    QProcessEnvironment env = xvfb.Environment();
    env.insert("QT_SCALE_FACTOR", "1");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("XDG_RUNTIME_DIR", tmp_->path());

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(Root() + "/usr/bin/tonare", {});
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString window =
        RunTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^TONARE Wave Generator$"}, env, 20000)
            .out.section('\n', 0, 0);
    EXPECT_FALSE(window.isEmpty()) << "no window";

    const QString startupClass =
        DesktopValue(Root() + "/usr/share/applications/" + AppId + ".desktop", "StartupWMClass");
    ASSERT_FALSE(startupClass.isEmpty());
    const ToolRun wmClass = RunTool("xprop", {"-id", window, "WM_CLASS"}, env, 10000);
    EXPECT_EQ(wmClass.out.trimmed(), QStringLiteral("WM_CLASS(STRING) = \"tonare\", \"%1\"").arg(startupClass));

    // "Quit" sits at the right end of the top row.
    RunTool("xdotool", {"mousemove", "--sync", "--window", window, "636", "8", "click", "1"}, env, 10000);
    const bool ended = program.waitForFinished(10000);
    if (!ended) program.kill();
    EXPECT_TRUE(ended) << "Quit did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}
}  // namespace
