// A JACK client that plays one note into an LV2 host and records the host: MIDI
// Note On into HOST:midi_in, Control Change 123 (All Sound Off) a given number of
// frames after it, and HOST:out_left and HOST:out_right recorded as raw 32-bit
// float stereo frames into a file. Run under pw-jack to reach PipeWire's JACK.
//
//   jack_note_client HOST NOTE STOP_AFTER_FRAMES RECORD_FRAMES OUTPUT_FILE
//
// Prints "rate N" once connected, "recording" once it records and, once done,
// "note N": the frame of the recording at which the Note On was sent. NOTE "-"
// plays nothing, for a note that comes from elsewhere (a plugin's editor).
// Exits 0 when RECORD_FRAMES frames were recorded.
// Two JACK clients, one playing and one recording, keep the graph free of a loop.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

enum HostPort { HostMidiIn, HostOutLeft, HostOutRight, HostPortCount };
constexpr std::array<const char*, HostPortCount> HostPortNames = {"midi_in", "out_left", "out_right"};
enum Channel { Left, Right, ChannelCount };

constexpr uint8_t NoteOnStatus = 0x90;
constexpr uint8_t ControlChangeStatus = 0xB0;
constexpr uint8_t AllSoundOff = 123;
constexpr uint8_t Velocity = 100;
// Inside the cycle, not at its start: the host must keep the event's frame.
constexpr jack_nframes_t NoteFrameInCycle = 7;

constexpr auto HostPortsWait = std::chrono::seconds(15);
constexpr auto RecordWait = std::chrono::seconds(60);
constexpr auto Settle = std::chrono::milliseconds(300);
constexpr auto Poll = std::chrono::milliseconds(10);

struct Keys {
    jack_port_t* port = nullptr;
    uint8_t note = 0;
    jack_nframes_t stopAfter = 0;
    std::atomic<bool> play{false};
    std::atomic<jack_nframes_t> noteTime{0};   // the JACK frame time of the Note On
    // The process thread's own.
    bool noteSent = false;
    bool stopSent = false;
    uint64_t stopIn = 0;   // frames from this cycle's start to the stop
};

struct Recorder {
    std::array<jack_port_t*, ChannelCount> ports{};
    std::vector<float> frames;   // interleaved, sized before the clients start
    std::atomic<bool> recording{false};
    std::atomic<std::size_t> recorded{0};
    std::atomic<jack_nframes_t> startTime{0};   // the JACK frame time of the first recorded frame
};

// The clients of one process share the graph's clock, so the two frame times compare.
struct Client {
    jack_client_t* client;
    void* state;
};

int PlayKeys(jack_nframes_t frames, void* arg) {
    auto& keys = *static_cast<Keys*>(static_cast<Client*>(arg)->state);
    void* buffer = jack_port_get_buffer(keys.port, frames);
    jack_midi_clear_buffer(buffer);
    if (!keys.play.load(std::memory_order_acquire) || frames == 0) return 0;
    if (!keys.noteSent) {
        const jack_nframes_t at = NoteFrameInCycle < frames ? NoteFrameInCycle : frames - 1;
        const jack_midi_data_t on[] = {NoteOnStatus, keys.note, Velocity};
        jack_midi_event_write(buffer, at, on, sizeof on);
        keys.noteTime.store(jack_last_frame_time(static_cast<Client*>(arg)->client) + at, std::memory_order_relaxed);
        keys.noteSent = true;
        keys.stopIn = uint64_t{at} + keys.stopAfter;
    }
    if (keys.stopSent) return 0;
    if (keys.stopIn < frames) {
        const jack_midi_data_t stop[] = {ControlChangeStatus, AllSoundOff, 0};
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(keys.stopIn), stop, sizeof stop);
        keys.stopSent = true;
    } else {
        keys.stopIn -= frames;
    }
    return 0;
}

int Record(jack_nframes_t frames, void* arg) {
    auto& recorder = *static_cast<Recorder*>(static_cast<Client*>(arg)->state);
    std::array<const float*, ChannelCount> in{};
    for (int c = 0; c < ChannelCount; ++c)
        in[c] = static_cast<const float*>(jack_port_get_buffer(recorder.ports[c], frames));
    if (!recorder.recording.load(std::memory_order_acquire)) return 0;
    const std::size_t done = recorder.recorded.load(std::memory_order_relaxed);
    if (done == 0)
        recorder.startTime.store(jack_last_frame_time(static_cast<Client*>(arg)->client), std::memory_order_relaxed);
    const std::size_t capacity = recorder.frames.size() / ChannelCount;
    const std::size_t take = std::min<std::size_t>(frames, capacity - done);
    for (std::size_t f = 0; f < take; ++f)
        for (int c = 0; c < ChannelCount; ++c) recorder.frames[(done + f) * ChannelCount + c] = in[c][f];
    recorder.recorded.store(done + take, std::memory_order_release);
    return 0;
}

jack_client_t* Open(const char* name) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr) std::fprintf(stderr, "cannot open JACK client %s (status 0x%x)\n", name, status);
    return client;
}

template <typename Done>
bool WaitFor(Done done, std::chrono::steady_clock::duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(Poll);
    }
    return true;
}

// Leaves `port` connected to `peer` alone: a session manager may have linked it elsewhere.
bool ConnectOnly(jack_client_t* client, jack_port_t* port, const std::string& peer, bool output) {
    if (const char** links = jack_port_get_all_connections(client, port)) {
        for (const char** link = links; *link != nullptr; ++link) {
            if (peer == *link) continue;
            if (output) jack_disconnect(client, jack_port_name(port), *link);
            else jack_disconnect(client, *link, jack_port_name(port));
        }
        jack_free(links);
    }
    if (jack_port_connected_to(port, peer.c_str())) return true;
    const int result = output ? jack_connect(client, jack_port_name(port), peer.c_str())
                              : jack_connect(client, peer.c_str(), jack_port_name(port));
    if (result != 0 && result != EEXIST) {
        std::fprintf(stderr, "cannot connect %s and %s\n", jack_port_name(port), peer.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s HOST NOTE|- STOP_AFTER_FRAMES RECORD_FRAMES OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    const std::string host = argv[1];
    const bool plays = std::string(argv[2]) != "-";
    Keys keys;
    keys.note = static_cast<uint8_t>(std::strtoul(argv[2], nullptr, 10));
    keys.stopAfter = static_cast<jack_nframes_t>(std::strtoul(argv[3], nullptr, 10));
    Recorder recorder;
    recorder.frames.assign(std::strtoull(argv[4], nullptr, 10) * ChannelCount, 0.0f);
    const char* output = argv[5];

    jack_client_t* player = Open("tonare_keys");
    jack_client_t* listener = Open("tonare_recorder");
    if (player == nullptr || listener == nullptr) return 1;
    keys.port = jack_port_register(player, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    recorder.ports[Left] = jack_port_register(listener, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recorder.ports[Right] = jack_port_register(listener, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (keys.port == nullptr || recorder.ports[Left] == nullptr || recorder.ports[Right] == nullptr) {
        std::fprintf(stderr, "cannot register the ports\n");
        return 1;
    }
    Client playerState{player, &keys};
    Client listenerState{listener, &recorder};
    jack_set_process_callback(player, PlayKeys, &playerState);
    jack_set_process_callback(listener, Record, &listenerState);
    if (jack_activate(player) != 0 || jack_activate(listener) != 0) {
        std::fprintf(stderr, "cannot activate the clients\n");
        return 1;
    }

    std::array<std::string, HostPortCount> hostPorts;
    for (int p = 0; p < HostPortCount; ++p) hostPorts[p] = host + ":" + HostPortNames[p];
    const bool hostUp = WaitFor(
        [&] {
            for (const std::string& port : hostPorts)
                if (jack_port_by_name(player, port.c_str()) == nullptr) return false;
            return true;
        },
        HostPortsWait);
    if (!hostUp) {
        std::fprintf(stderr, "the host's ports %s:{midi_in,out_left,out_right} did not show\n", host.c_str());
        return 1;
    }
    // Twice: links a session manager makes on its own come a moment after the ports.
    for (int round = 0; round < 2; ++round) {
        std::this_thread::sleep_for(Settle);
        if (!ConnectOnly(player, keys.port, hostPorts[HostMidiIn], true) ||
            !ConnectOnly(listener, recorder.ports[Left], hostPorts[HostOutLeft], false) ||
            !ConnectOnly(listener, recorder.ports[Right], hostPorts[HostOutRight], false))
            return 1;
    }
    std::this_thread::sleep_for(Settle);
    std::printf("rate %u\n", jack_get_sample_rate(listener));
    std::fflush(stdout);

    recorder.recording.store(true, std::memory_order_release);
    std::printf("recording\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(Settle);
    keys.play.store(plays, std::memory_order_release);
    const std::size_t wanted = recorder.frames.size() / ChannelCount;
    const bool complete =
        WaitFor([&] { return recorder.recorded.load(std::memory_order_acquire) == wanted; }, RecordWait);
    jack_deactivate(player);
    jack_deactivate(listener);
    jack_client_close(player);
    jack_client_close(listener);
    if (!complete) {
        std::fprintf(stderr, "recorded %zu of %zu frames\n", recorder.recorded.load(), wanted);
        return 1;
    }
    // Frame times wrap at 2^32: their difference stays right.
    if (plays) std::printf("note %u\n", static_cast<unsigned>(keys.noteTime.load() - recorder.startTime.load()));

    std::FILE* file = std::fopen(output, "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(recorder.frames.data(), sizeof(float), recorder.frames.size(), file) ==
                         recorder.frames.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
