// The editor in real hosts: jalv.gtk3 (a GTK host, as Ardour is) and jalv.qt5
// (a Qt 5 host) under Xvfb over PipeWire's JACK on a private server, each
// loading the build tree's bundle with its editor, opened and closed 20 times.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include "lv2/ports.h"
#include "tests/support/sound_server.h"
#include "tests/support/xvfb.h"
#include "ui/window_look.h"

namespace {

constexpr int OpenRounds = 20;
constexpr int EmbedMs = 20000;
constexpr int PollMs = 100;
constexpr int ExitMs = 10000;

struct HostCase {
    const char* Name;
    const char* Program;
};

const HostCase HostCases[] = {{"gtk3", "jalv.gtk3"}, {"qt5", "jalv.qt5"}};

// The window tree of the display, as xwininfo prints it.
QString WindowTree(const QProcessEnvironment& env) {
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(env);
    xwininfo.start("xwininfo", {"-root", "-tree"});
    xwininfo.waitForFinished(ExitMs);
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

class JalvEditorTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(JalvEditorTest, EmbedsTheEditorAtThePagesSizeAndClosesCleanly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    tonare_test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.Start()) << xvfb.Error().toStdString();
    tonare_test::SoundServer server(tonare_test::ServerKind::PipeWire, folder.path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    QProcessEnvironment env = server.ClientEnvironment(xvfb.Environment());
    env.insert("LV2_PATH", TONARE_LV2_PATH);

    // The editor's own window, a child of the host's, at the page's size.
    const QString embedded = QString("(\"tonare-lv2-editor\" \"tonare-lv2-editor\")  %1x%2+")
                                 .arg(look::PageSize.width())
                                 .arg(look::PageSize.height());
    for (int round = 0; round < OpenRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start("pw-jack", {GetParam().Program, tonare_lv2::PluginUri});
        ASSERT_TRUE(host.waitForStarted(ExitMs));
        QElapsedTimer waited;
        waited.start();
        bool shown = false;
        while (!shown && waited.elapsed() < EmbedMs && host.state() == QProcess::Running) {
            QThread::msleep(PollMs);
            shown = WindowTree(env).contains(embedded);
        }
        host.terminate();
        const bool ended = host.waitForFinished(ExitMs);
        if (!ended) host.kill();
        const QString output = QString::fromLocal8Bit(host.readAll());
        EXPECT_TRUE(shown) << output.toStdString();
        EXPECT_TRUE(ended);
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << output.toStdString();
        host.waitForFinished(ExitMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, JalvEditorTest, ::testing::ValuesIn(HostCases),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.Name); });

}  // namespace
