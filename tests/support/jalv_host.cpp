// jalv under pw-jack with its standard input held open, and the note client run beside it.
#include "tests/support/jalv_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstring>
#include <utility>

#include "tests/support/tools.h"

namespace tonare_test {
namespace {

constexpr int LaunchMs = 5000;
constexpr int StartedMs = 1000;      // a host that cannot load the plugin ends within this
constexpr int KillMs = 5000;
// Bounds both the wait for the note client's "recording" line and the wait for it to end.
constexpr int NoteClientMs = 120000;
constexpr int PollMs = 100;
constexpr std::size_t SamplesPerFrame = 2;   // left, right

}  // namespace

JalvHost::JalvHost(QProcessEnvironment env, const QString& lv2Path) : env_(std::move(env)) {
    // The variable is removed when no path is given, so a value inherited from `env` cannot
    // redirect the plugin lookup.
    if (!lv2Path.isEmpty()) env_.insert("LV2_PATH", lv2Path);
    else env_.remove("LV2_PATH");
}

JalvHost::~JalvHost() {
    // A host that is still running is killed and waited for before the QProcess is destroyed.
    if (!Running()) return;
    process_.kill();
    process_.waitForFinished(KillMs);
}

QStringList JalvHost::MissingPrograms() {
    QStringList missing;
    for (const char* program : {"jalv", "pw-jack"})
        if (QStandardPaths::findExecutable(program).isEmpty()) missing << program;
    return missing;
}

bool JalvHost::Start(const QString& uri, const QStringList& controls, const QString& program,
                     const QString& pluginName) {
    // Beside the server's own logs, in the folder that is the clients' HOME.
    logFile_ = QDir(env_.value("HOME", QDir::tempPath())).filePath("jalv.log");
    QStringList args{program};
    // The default name is reset on every start; only jalv.qt5 replaces it with the plugin's name.
    clientName_ = NamedClient;
    if (program == "jalv.qt5") {
        // jalv.qt5 takes no options, so a request with controls fails before anything is launched.
        if (!controls.isEmpty()) return false;
        clientName_ = pluginName;
    } else {
        // jalv.gtk3 spells the name's option in full: its -n hides the menu.
        args << "-x" << (program == "jalv" ? "-n" : "--jack-name") << NamedClient;
        for (const QString& control : controls) args << "-c" << control;
    }
    args << uri;
    process_.setProcessEnvironment(env_);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // jalv's standard output and error go together into the log, which is emptied on each start.
    process_.setStandardOutputFile(logFile_, QIODevice::Truncate);
    // The host program is the first argument, so pw-jack runs it with the JACK environment it sets
    // up.
    process_.start("pw-jack", args);
    if (!process_.waitForStarted(LaunchMs)) return false;
    // A host with a window shows it once up; the console one has only its life to show.
    if (program == "jalv") process_.waitForFinished(StartedMs);
    return Running();
}

bool JalvHost::Quit(int timeoutMs) {
    if (!Running()) return false;
    // The console jalv ends when its standard input is closed.
    process_.closeWriteChannel();
    return EndedNormally(timeoutMs) && process_.exitCode() == 0;
}

bool JalvHost::Terminate(int timeoutMs) {
    if (!Running()) return false;
    process_.terminate();
    return EndedNormally(timeoutMs);
}

bool JalvHost::EndedNormally(int timeoutMs) {
    // A crash counts as an abnormal end, even if it happens within the timeout.
    if (process_.waitForFinished(timeoutMs)) return process_.exitStatus() == QProcess::NormalExit;
    process_.kill();
    process_.waitForFinished(KillMs);
    return false;
}

QString JalvHost::Log() const {
    QFile file(logFile_);
    // A log that cannot be opened reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

namespace {

// Runs the note client with `args` after the host's name; `whileRecording` once it records.
JackRecording RunNoteClient(const QString& noteClient, const JalvHost& host, const QStringList& args,
                            uint32_t frames, const QString& file, const std::function<void()>& whileRecording) {
    JackRecording take;
    QProcess client;
    client.setProcessEnvironment(host.Environment());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start("pw-jack", QStringList{noteClient, host.ClientName()} + args);
    bool ended = client.waitForStarted(LaunchMs);
    QByteArray output;
    if (ended && whileRecording) {
        QElapsedTimer waited;
        waited.start();
        // Output is polled every 100 ms until the "recording" line arrives, the time runs out or
        // the client exits. What is read here is kept and parsed later with the rest.
        while (!output.contains("recording\n") && waited.elapsed() < NoteClientMs &&
               client.state() == QProcess::Running) {
            client.waitForReadyRead(PollMs);
            output += client.readAll();
        }
        // The callback runs only once the client has said it records, never after a timeout.
        if (output.contains("recording\n")) whileRecording();
    }
    // A client that failed to start skips the wait and goes straight to the kill and final wait.
    ended = ended && client.waitForFinished(NoteClientMs);
    if (!ended) client.kill();
    client.waitForFinished(KillMs);
    take.log = QString::fromLocal8Bit(output + client.readAll());
    for (const QString& line : take.log.split('\n'))
        if (line.startsWith("rate ")) take.rate = line.mid(5).toUInt();
        else if (line.startsWith("note ")) take.noteFrame = line.mid(5).toLongLong();
    // A failed client still yields its log and any rate and note it printed, but no samples, and
    // complete stays false.
    if (!ended || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) return take;

    QFile recording(file);
    if (!recording.open(QIODevice::ReadOnly)) return take;
    const QByteArray bytes = recording.readAll();
    // Integer division drops any trailing bytes that do not make a whole float.
    take.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(take.samples.data(), bytes.constData(), take.samples.size() * sizeof(float));
    // Complete means exactly two floats per frame. For example, 48000 frames need 96000 floats,
    // which is 384000 bytes.
    take.complete = take.samples.size() == std::size_t{frames} * SamplesPerFrame;
    return take;
}

}  // namespace

JackRecording PlayAndRecord(const QString& noteClient, const JalvHost& host, uint8_t note, uint32_t stopAfter,
                            uint32_t frames, const QString& file) {
    // The arguments follow the host name in the note client's order: NOTE, STOP_AFTER_FRAMES,
    // RECORD_FRAMES, OUTPUT_FILE.
    return RunNoteClient(noteClient, host,
                         {QString::number(note), QString::number(stopAfter), QString::number(frames), file}, frames,
                         file, {});
}

JackRecording Record(const QString& noteClient, const JalvHost& host, uint32_t frames, const QString& file,
                     const std::function<void()>& whileRecording) {
    // A "-" note makes the client play nothing, so the stop delay of 0 is never used.
    return RunNoteClient(noteClient, host, {"-", "0", QString::number(frames), file}, frames, file, whileRecording);
}

}  // namespace tonare_test
