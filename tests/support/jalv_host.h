// An LV2 plugin in a real host: jalv, LV2's reference host in its console build,
// running a plugin as a JACK client of PipeWire's JACK (pw-jack) on a private
// PipeWire server, and the JACK note client (jack_note_client.cpp) that plays a
// note into it and records what it plays.
//
// Typical use, with a QTemporaryDir `tmp` and a started SoundServer `server` of kind PipeWire:
//   tonare_test::JalvHost jalv(server.ClientEnvironment(), TONARE_LV2_PATH);
//   jalv.Start("urn:...", {"osc2_detune=1"});                   // false on failure, see Log()
//   tonare_test::JackRecording take = tonare_test::PlayAndRecord(TONARE_JACK_NOTE_CLIENT,
//       jalv, 69, stopAfter, frames, tmp.filePath("take.f32"));
//   jalv.Quit();                                                 // closes its standard input
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tonare_test {

class JalvHost {
public:
    // The host's JACK client name where jalv takes one; its ports are named after the plugin's symbols.
    static constexpr const char* NamedClient = "tonare_jalv";

    // `env` reaches the PipeWire server (SoundServer::ClientEnvironment). With an
    // `lv2Path`, plugins are found there (LV2_PATH); without, where lilv looks by default.
    explicit JalvHost(QProcessEnvironment env, const QString& lv2Path = {});
    ~JalvHost();   // kills a host still running
    JalvHost(const JalvHost&) = delete;
    JalvHost& operator=(const JalvHost&) = delete;

    // jalv, pw-jack: programs these tests cannot run without.
    static QStringList MissingPrograms();

    // Runs `uri` with its controls set as "symbol=value" in `program`: the console
    // jalv, or jalv.gtk3 or jalv.qt5, which show the plugin's editor. The console
    // jalv's standard input stays open: it ends the host when closed, and it is
    // given a moment to fail. jalv.qt5 takes no options: no controls, and its
    // JACK client is named after the plugin (`pluginName`). False when it did not start.
    bool Start(const QString& uri, const QStringList& controls = {}, const QString& program = "jalv",
               const QString& pluginName = {});
    // Closes the standard input; true when jalv then ended by itself, with status 0.
    bool Quit(int timeoutMs = 10000);
    // Asks a jalv with a window to end, as a desktop's session does (SIGTERM); true
    // when it then ended normally.
    bool Terminate(int timeoutMs = 10000);
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // The host's JACK client, which the note client plays into.
    QString ClientName() const { return clientName_; }

    const QProcessEnvironment& Environment() const { return env_; }
    // What jalv printed.
    QString Log() const;

private:
    // Waits for the asked end; a host still running then is killed (false).
    bool EndedNormally(int timeoutMs);

    QProcessEnvironment env_;
    QString logFile_;
    QString clientName_ = NamedClient;
    QProcess process_;
};

struct JackRecording {
    bool complete = false;      // the note client recorded every frame asked for
    uint32_t rate = 0;          // the JACK server's sample rate
    int64_t noteFrame = -1;     // the frame of the recording at which the Note On was sent
    std::vector<float> samples; // interleaved left, right
    QString log;                // the note client's output, for a failure message
};

// Runs the note client `noteClient` under pw-jack: Note On `note` into the host, CC 123
// `stopAfter` frames later, `frames` frames of the host's outputs recorded from a
// moment before the note. `file` receives the raw recording.
JackRecording PlayAndRecord(const QString& noteClient, const JalvHost& host, uint8_t note, uint32_t stopAfter,
                            uint32_t frames, const QString& file);

// The same without a note of its own: `frames` frames of the host's outputs, and
// `whileRecording` called once the recording runs (to play a note some other way).
JackRecording Record(const QString& noteClient, const JalvHost& host, uint32_t frames, const QString& file,
                     const std::function<void()>& whileRecording);

}  // namespace tonare_test
