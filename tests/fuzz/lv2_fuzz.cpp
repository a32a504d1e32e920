// libFuzzer target for the LV2 plugin's run(), through its descriptor as a host
// calls it. Two instances get the same input; the second has every block split
// in two, its events moved to the part they fall in. Both must write every frame
// of every block and nothing around it, only samples that are 16-bit integers
// over 32768, and the same samples as each other.
//
// Input, read front to back (missing bytes read as 0):
//   rate (1 byte: an index into Rates, the last ones outside the engine's range),
//   then up to MaxOperations operations, each an opcode byte (modulo OperationCount):
//     Control  1 byte port index (modulo the port count), 4 bytes of a float's bits
//     Run      2 bytes frames (modulo MaxBlock + 1), 2 bytes split point (modulo frames + 1),
//              1 byte event count (modulo MaxEvents + 1), each event: 2 bytes signed frame,
//              1 byte type (odd: not MIDI), 1 byte size (modulo MaxEventBytes + 1), its bytes
//     Cut      as Run, unsplit, then 1 byte that many bytes taken off the sequence's size
//     Activate nothing
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lv2/ports.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

using namespace tonare_lv2;

constexpr double Rates[] = {44100, 48000, 96000, 22050, 192000, 88200, 11025, 400000};
constexpr uint32_t MaxBlock = 4096;
constexpr int MaxOperations = 24;
constexpr int MaxEvents = 12;
constexpr int MaxEventBytes = 7;
constexpr std::size_t Guard = 16;
constexpr float Fill = 3.25f;   // no sample is ever this

enum Operation : uint8_t { Control, Run, Cut, Activate, OperationCount };

[[noreturn]] void Fail(const char* what) { fuzz::Fail("lv2_fuzz", what); }

using fuzz::Input;

// URIs to URIDs for both instances.
std::vector<std::string> Uris;
LV2_URID Map(LV2_URID_Map_Handle, const char* uri) {
    const auto found = std::find(Uris.begin(), Uris.end(), uri);
    if (found != Uris.end()) return static_cast<LV2_URID>(found - Uris.begin() + 1);
    Uris.emplace_back(uri);
    return static_cast<LV2_URID>(Uris.size());
}

struct Event {
    int64_t Frame;
    bool Midi;
    std::vector<uint8_t> Bytes;
};

class Plugin {
public:
    Plugin(double rate, const LV2_Feature* const* features) {
        descriptor_ = lv2_descriptor(0);
        handle_ = descriptor_->instantiate(descriptor_, rate, "", features);
        if (handle_ == nullptr) return;
        controls_.resize(ControlCount);
        for (unsigned c = 0; c < ControlCount; ++c) {
            controls_[c] = static_cast<float>(RangeOfControl(c).Default);
            descriptor_->connect_port(handle_, FirstInstrumentPort + c, &controls_[c]);
        }
        descriptor_->connect_port(handle_, MidiInPort, sequence_.data());
        descriptor_->activate(handle_);
    }
    ~Plugin() {
        if (handle_ != nullptr) descriptor_->cleanup(handle_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    void SetControl(unsigned control, float value) { controls_[control] = value; }
    void Activate() { descriptor_->activate(handle_); }

    // One block; `cut` bytes off the sequence's size. Appends the block's frames.
    void Run(uint32_t frames, const std::vector<Event>& events, uint32_t cut) {
        std::fill(sequence_.begin(), sequence_.end(), 0);
        auto* bytes = reinterpret_cast<uint8_t*>(sequence_.data());
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
        sequence->atom.type = Map(nullptr, LV2_ATOM__Sequence);
        std::size_t at = sizeof(LV2_Atom_Sequence);
        for (const Event& event : events) {
            auto* header = reinterpret_cast<LV2_Atom_Event*>(bytes + at);
            header->time.frames = event.Frame;
            header->body.size = static_cast<uint32_t>(event.Bytes.size());
            header->body.type = Map(nullptr, event.Midi ? LV2_MIDI__MidiEvent : LV2_ATOM__Chunk);
            if (!event.Bytes.empty()) std::memcpy(bytes + at + sizeof(LV2_Atom_Event), event.Bytes.data(), event.Bytes.size());
            at += (sizeof(LV2_Atom_Event) + event.Bytes.size() + 7) & ~std::size_t{7};
        }
        const uint32_t size = static_cast<uint32_t>(at - sizeof(LV2_Atom));
        sequence->atom.size = size - std::min(size, cut);

        std::vector<float> left(Guard + frames + Guard, Fill), right(Guard + frames + Guard, Fill);
        descriptor_->connect_port(handle_, OutLeftPort, left.data() + Guard);
        descriptor_->connect_port(handle_, OutRightPort, right.data() + Guard);
        descriptor_->run(handle_, frames);
        for (int s = 0; s < 2; ++s) {
            const std::vector<float>* side = s == 0 ? &left : &right;
            for (std::size_t i = 0; i < side->size(); ++i) {
                const float sample = (*side)[i];
                const bool inside = i >= Guard && i < Guard + frames;
                if (!inside) {
                    if (sample != Fill) Fail("a write outside the block");
                    continue;
                }
                const float scaled = sample * 32768.0f;
                if (!(scaled >= -32768.0f && scaled <= 32767.0f) || scaled != std::floor(scaled))
                    Fail("a sample that is not a 16-bit integer over 32768");
            }
            written_[s].insert(written_[s].end(), side->begin() + Guard, side->begin() + Guard + frames);
        }
    }
    // Everything written so far: left, then right.
    const std::vector<float> (&Written() const)[2] { return written_; }

private:
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle handle_ = nullptr;
    std::vector<float> controls_;
    std::vector<uint64_t> sequence_ = std::vector<uint64_t>(1024);
    std::vector<float> written_[2];
};

// Where the plugin plays each event: at its stamp, kept between the last
// event's frame and the block's end.
std::vector<Event> InPlace(const std::vector<Event>& events, uint32_t frames) {
    std::vector<Event> placed = events;
    int64_t last = 0;
    for (Event& event : placed) {
        if (!event.Midi) continue;   // the plugin skips them where they are
        event.Frame = std::clamp<int64_t>(event.Frame, last, frames);
        last = event.Frame;
    }
    return placed;
}

std::vector<Event> ReadEvents(Input& in) {
    std::vector<Event> events(in.Byte() % (MaxEvents + 1));
    for (Event& event : events) {
        event.Frame = static_cast<int16_t>(in.Bytes(2));
        event.Midi = (in.Byte() & 1) == 0;
        event.Bytes.resize(in.Byte() % (MaxEventBytes + 1));
        for (uint8_t& b : event.Bytes) b = in.Byte();
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LV2_URID_Map map{nullptr, Map};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};

    Input in(data, size);
    const double rate = Rates[in.Byte() % (sizeof Rates / sizeof Rates[0])];
    Plugin whole(rate, features);
    Plugin split(rate, features);
    if (whole.Loaded() != split.Loaded()) Fail("one of two instances loaded");
    const bool inRange = rate >= ksynth::EngineConfig::LowestSampleRate && rate <= ksynth::EngineConfig::HighestSampleRate;
    if (whole.Loaded() != inRange) Fail("a rate loaded or refused wrongly");
    if (!whole.Loaded()) return 0;

    for (int op = 0; op < MaxOperations && !in.AtEnd(); ++op) {
        switch (in.Byte() % OperationCount) {
        case Control: {
            const unsigned control = in.Byte() % ControlCount;
            const uint32_t bits = in.Bytes(4);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            whole.SetControl(control, value);
            split.SetControl(control, value);
            break;
        }
        case Run: {
            const uint32_t frames = in.Bytes(2) % (MaxBlock + 1);
            const uint32_t at = in.Bytes(2) % (frames + 1);
            const std::vector<Event> events = ReadEvents(in);
            whole.Run(frames, events, 0);
            // The split instance's events in place, then each in the part that holds it;
            // an event at the split point plays at the start of the second part.
            std::vector<Event> first, second;
            for (const Event& event : InPlace(events, frames)) {
                if (event.Midi && event.Frame < at) {
                    first.push_back(event);
                } else {
                    second.push_back(event);
                    if (event.Midi) second.back().Frame -= at;
                }
            }
            split.Run(at, first, 0);
            split.Run(frames - at, second, 0);
            break;
        }
        case Cut: {
            const uint32_t frames = in.Bytes(2) % (MaxBlock + 1);
            const std::vector<Event> events = ReadEvents(in);
            const uint32_t cut = in.Byte();
            whole.Run(frames, events, cut);
            split.Run(frames, events, cut);
            break;
        }
        default:
            whole.Activate();
            split.Activate();
            break;
        }
    }
    if (whole.Written()[0] != split.Written()[0] || whole.Written()[1] != split.Written()[1]) Fail("the same input split differently sounds differently");
    return 0;
}
