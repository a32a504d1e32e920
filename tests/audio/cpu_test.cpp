// No busy loop in SDL's audio thread, with every driver name either SDL 1.2
// accepts: the device, opened as the program opens it, through a private sound
// server, must take a small share of a core while paused and while playing. A
// spinning thread, as SDL 1.2's ALSA driver through the pulse plugin once did,
// takes most of one. The share is printed per driver for both SDL 1.2s.
// SDL 2's PipeWire driver can wait forever in its open for a stream the session
// manager never links (fixed in SDL 3 with a time limit); an open that has not
// returned in OpenLimit runs the case once more in a fresh process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/SDLaudio.h"
#include "audio/Sdl2Underneath.h"
#include "test_note.h"
#include "tests/support/sdl_library.h"
#include "tests/support/sound_server.h"

namespace {

using namespace std::chrono_literals;
using tonare_test::ServerKind;
using tonare_test::Sdl12;

constexpr auto Measured = 2s;          // paused, then playing
// A spin takes most of a core; SDL's own work through a server a few percent.
constexpr double MostOfACore = 0.25;
// An open takes milliseconds; a stuck one never returns.
constexpr auto OpenLimit = 20s;
constexpr const char* RetriedVariable = "TONARE_CPU_OPEN_RETRIED";

// Which SDL 1.2 opens the driver name, besides failing with "no such driver".
enum class Accepted { Both, CompatOnly };

struct DriverCase {
    const char* name;        // ctest and GoogleTest name
    const char* driver;      // SDL_AUDIODRIVER
    bool server;             // plays through the private server
    ServerKind kind;
    Accepted accepted;
};

// SDL 1.2.15 knows pulse, alsa, dummy and disk; sdl12-compat hands the name to
// SDL 2, which knows pulseaudio and pipewire too and takes pulse for pulseaudio.
// alsa reaches the server through ALSA's pulse plugin.
constexpr DriverCase DriverCases[] = {
    {"pulseaudio_pulse", "pulse", true, ServerKind::PulseAudio, Accepted::Both},
    {"pulseaudio_pulseaudio", "pulseaudio", true, ServerKind::PulseAudio, Accepted::CompatOnly},
    {"pulseaudio_alsa", "alsa", true, ServerKind::PulseAudio, Accepted::Both},
    {"pipewire_pulse", "pulse", true, ServerKind::PipeWire, Accepted::Both},
    {"pipewire_pipewire", "pipewire", true, ServerKind::PipeWire, Accepted::CompatOnly},
    {"pipewire_alsa", "alsa", true, ServerKind::PipeWire, Accepted::Both},
    {"dummy", "dummy", false, ServerKind::PulseAudio, Accepted::Both},
    {"disk", "disk", false, ServerKind::PulseAudio, Accepted::Both},
};
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

// This process's CPU time, all threads.
std::chrono::microseconds CpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// The share of one core this process took over `span`.
double CoreShareOver(std::chrono::milliseconds span) {
    const auto cpuStart = CpuTime();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const auto cpu = CpuTime() - cpuStart;
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    return std::chrono::duration<double>(cpu).count() / std::chrono::duration<double>(wall).count();
}

// This process's arguments, as it was started (with ctest's --gtest_filter).
std::vector<std::string> OwnArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        arguments.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

// Replaces this process, and its thread stuck in SDL, with a fresh run of the
// same case; returns only when that cannot be done.
void RunAgainInAFreshProcess() {
    const std::vector<std::string> arguments = OwnArguments();
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv(RetriedVariable, "1", 1);
    std::cout.flush();
    execv("/proc/self/exe", argv.data());
}

class DriverCpu : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    // The server's client environment for this process, as the program would get it.
    void UseServer() {
        const QStringList missing = server_.MissingPrograms();
        if (!missing.isEmpty()) GTEST_SKIP() << "not installed: " << missing.join(", ").toStdString();
        ASSERT_TRUE(server_.WriteAsoundrc());
        ASSERT_TRUE(server_.Start()) << server_.Log().toStdString();
        const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment env = server_.ClientEnvironment(own);
        for (const QString& name : own.keys()) {
            if (!env.contains(name)) unsetenv(name.toLocal8Bit().constData());
        }
        for (const QString& name : env.keys()) {
            setenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit().constData(), 1);
        }
    }

    QTemporaryDir tmp_;
    tonare_test::SoundServer server_{GetParam().kind, tmp_.path()};
};

TEST_P(DriverCpu, TakesASmallShareOfACorePausedAndPlaying) {
    const DriverCase& c = GetParam();
    if (c.server) {
        UseServer();
        if (HasFatalFailure() || IsSkipped()) return;
    } else {
        setenv("SDL_DISKAUDIOFILE", tmp_.filePath("disk.raw").toLocal8Bit().constData(), 1);
    }
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    test_note::SetUpNote();

    const bool compat = tonare_test::LoadedSdl12() == Sdl12::Compat;
    // The open runs on a thread of its own so that a stuck one can be seen.
    std::promise<bool> open;
    std::future<bool> openDone = open.get_future();
    std::thread([open = std::move(open)]() mutable {
        const bool opened = SDLaudio::AudioOpen();
        SDLaudio::ReleaseSdl2ThreadState();
        open.set_value(opened);
    }).detach();
    if (openDone.wait_for(OpenLimit) != std::future_status::ready) {
        std::cout << c.driver << ": the open has not returned after " << OpenLimit.count() << " s\n"
                  << server_.Log().toStdString() << "\n";
        if (!std::getenv(RetriedVariable)) {
            std::cout << "once more in a fresh process\n";
            server_.Stop();
            tmp_.remove();
            RunAgainInAFreshProcess();
        }
        ADD_FAILURE() << "SDL's open did not return, twice";
        std::cout.flush();
        std::_Exit(EXIT_FAILURE);   // the stuck thread would hold up the exit
    }
    const bool opened = openDone.get();
    if (c.accepted == Accepted::CompatOnly && !compat) {
        EXPECT_FALSE(opened) << "classic SDL 1.2 has no driver " << c.driver;
    } else {
        ASSERT_TRUE(opened) << c.driver << ": " << SDLaudio::AudioError();
    }
    const double paused = CoreShareOver(Measured);
    SDLaudio::AudioSetPaused(false);
    const double playing = CoreShareOver(Measured);
    SDLaudio::AudioClose();

    std::cout << tonare_test::Sdl12Name(tonare_test::LoadedSdl12()) << ", " << c.name << (opened ? "" : " (not opened)")
              << ": CPU paused " << paused * 100 << " %, playing " << playing * 100 << " % of a core\n";
    EXPECT_LT(paused, MostOfACore) << "busy while paused";
    EXPECT_LT(playing, MostOfACore) << "busy while playing";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverCpu, ::testing::ValuesIn(DriverCases),
                         [](const ::testing::TestParamInfo<DriverCase>& info) { return std::string(info.param.name); });

[[maybe_unused]] ::testing::Environment* const Sdl12Checked =
    ::testing::AddGlobalTestEnvironment(new tonare_test::Sdl12Check);

}  // namespace
