// parec on the monitor of the private server's null sink, read back from its file.
#include "tests/support/capture.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>

#include "tests/support/tools.h"

namespace tonare_test {
namespace {

// LaunchMs bounds both parec's start and the wait after killing it. ConnectMs is the pause for its
// stream to connect. PollMs is the interval between rereads of the file while waiting for sound.
constexpr int LaunchMs = 5000;
constexpr unsigned long ConnectMs = 300;
constexpr int PollMs = 50;

}  // namespace

// The byte count is divided down to whole frames, so a partial frame that parec is still writing
// is left out. For example, 10 bytes give 2 frames and 8 bytes copied. Each word holds both
// samples in host byte order.
std::vector<uint32_t> CaptureFrames(const QByteArray& pcm) {
    static_assert(sizeof(uint32_t) == CaptureFrameBytes);
    std::vector<uint32_t> frames(static_cast<std::size_t>(pcm.size() / CaptureFrameBytes));
    std::memcpy(frames.data(), pcm.constData(), frames.size() * CaptureFrameBytes);
    return frames;
}

// The loop stops before a partial last frame. A frame sounds when any of its four bytes is
// nonzero, that is, when either sample is nonzero.
qsizetype FirstSoundingFrame(const QByteArray& pcm, qsizetype from) {
    for (qsizetype f = from; (f + 1) * CaptureFrameBytes <= pcm.size(); ++f) {
        const char* frame = pcm.constData() + f * CaptureFrameBytes;
        if (frame[0] || frame[1] || frame[2] || frame[3]) return f;
    }
    return -1;
}

MonitorCapture::MonitorCapture(const SoundServer& server, const QString& file) : server_(server), file_(file) {}

MonitorCapture::~MonitorCapture() {
    Stop();
}

// The server's client environment directs parec at the private server. Truncate drops any earlier
// contents of the file.
bool MonitorCapture::Start() {
    parec_.setProcessEnvironment(server_.ClientEnvironment());
    parec_.setStandardOutputFile(file_, QIODevice::Truncate);
    parec_.setStandardErrorFile(QProcess::nullDevice());
    parec_.start("parec", {"--raw", "--format=s16le", "--channels=2", "--rate=44100", "--latency-msec=20", "-d",
                           SoundServer::MonitorName});
    if (!parec_.waitForStarted(LaunchMs)) return false;
    QThread::msleep(ConnectMs);
    // Gives false if parec ended during the pause.
    return parec_.state() == QProcess::Running;
}

void MonitorCapture::Stop() {
    // Does nothing once parec has ended, so calling Stop and then the destructor is harmless.
    if (parec_.state() == QProcess::NotRunning) return;
    parec_.kill();
    parec_.waitForFinished(LaunchMs);
}

QByteArray MonitorCapture::Pcm() const {
    QFile file(file_);
    // Returns an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qsizetype MonitorCapture::Frames() const {
    // Counts whole frames from the file's size without reading it.
    return QFileInfo(file_).size() / CaptureFrameBytes;
}

QByteArray MonitorCapture::WaitForSound(qsizetype frames, qsizetype* first, int timeoutMs) const {
    QByteArray pcm;
    WaitUntil(
        [&] {
            // Rereads the whole file on each check. When the wait ends, `pcm` and `first` keep the
            // last check's values.
            pcm = Pcm();
            *first = FirstSoundingFrame(pcm);
            // `frames` frames must follow the first sounding frame. For example, first = 1000 and
            // frames = 500 need at least 1500 frames recorded.
            return *first >= 0 && pcm.size() / CaptureFrameBytes >= *first + frames;
        },
        timeoutMs, PollMs);
    return pcm;
}

}  // namespace tonare_test
