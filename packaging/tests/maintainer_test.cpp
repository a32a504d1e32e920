// Who the packages name as their maintainer: packaging/maintainer, run from a
// folder outside any repository with no git configuration but the case's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include "packaging/tests/package_tools.h"

namespace {

using namespace tonare_package_test;

// One run of the maintainer script: the Debian variables it gets, the git identity written to its
// private config, and the exact exit code and both outputs it must give.
struct MaintainerCase {
    const char* name;
    QStringList debian;  // DEBFULLNAME and DEBEMAIL, as VAR=value
    QString gitName, gitEmail;
    int exitCode;
    QString out, err;
};

// Precedence is held both ways: DEBFULLNAME and DEBEMAIL win over git, and DEBEMAIL may carry the
// whole "Name <address>". A name without an address fails just like no maintainer at all.
const MaintainerCase MaintainerCases[] = {
    {"DebianVariablesComeFirst", {"DEBFULLNAME=Ada Maintainer", "DEBEMAIL=ada@example.org"}, "Git User", "git@example.org",
     0, "Ada Maintainer <ada@example.org>\n", ""},
    {"DebemailMayCarryTheName", {"DEBEMAIL=Ada Maintainer <ada@example.org>"}, "", "",
     0, "Ada Maintainer <ada@example.org>\n", ""},
    {"GitsUserWithoutThem", {}, "Git User", "git@example.org", 0, "Git User <git@example.org>\n", ""},
    {"NoneStopsWithWhatToSet", {}, "", "", 1, "",
     "The package needs a maintainer: set DEBFULLNAME and DEBEMAIL (or git's user.name and user.email).\n"},
    {"NoAddressStopsToo", {"DEBFULLNAME=Ada Maintainer"}, "", "", 1, "",
     "The package needs a maintainer: set DEBFULLNAME and DEBEMAIL (or git's user.name and user.email).\n"},
};

class Maintainer : public ::testing::TestWithParam<MaintainerCase> {};

TEST_P(Maintainer, IsNamedOrTheRunStops) {
    const MaintainerCase& c = GetParam();
    QTemporaryDir tmp;
    // The copy runs from the temporary folder, which is outside any repository, so no repository's
    // own git config can supply user.name.
    ASSERT_TRUE(QFile::copy(TONARE_MAINTAINER_SCRIPT, tmp.filePath("maintainer")));
    const QString gitConfig = tmp.filePath("gitconfig");
    QFile config(gitConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // An empty gitName still leaves an empty file behind, so GIT_CONFIG_GLOBAL always names a file
    // that exists but holds no user.
    if (!c.gitName.isEmpty()) config.write(("[user]\n\tname = " + c.gitName + "\n\temail = " + c.gitEmail + "\n").toUtf8());
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited Debian variables are dropped, so only the case's own settings count.
    env.remove("DEBFULLNAME");
    env.remove("DEBEMAIL");
    for (const QString& setting : c.debian) env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    // HOME and XDG_CONFIG_HOME point into the folder, so the user's own git config files are not
    // read. GIT_CONFIG_NOSYSTEM skips the system file.
    env.insert("HOME", tmp.path());
    env.insert("XDG_CONFIG_HOME", tmp.path());
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_CONFIG_GLOBAL", gitConfig);
    const ToolRun run = RunTool(tmp.filePath("maintainer"), {}, env, 10000);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
}

// Each case's name becomes its GoogleTest name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, Maintainer, ::testing::ValuesIn(MaintainerCases),
                         [](const ::testing::TestParamInfo<MaintainerCase>& info) { return std::string(info.param.name); });

}  // namespace
