// The test host: lilv world from LV2_PATH, a URID map, atom sequences by hand.
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lv2_host {

// Loads every bundle lilv can find, then looks the plugin up by URI and frees the temporary URI
// node at once, since only the lookup uses it. The plugin pointer belongs to the world. When the
// lookup fails, the world is freed here before throwing, because a constructor that throws never
// reaches the destructor.
Host::Host() {
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
    LilvNode* uri = lilv_new_uri(world_, tonare_lv2::PluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin_ == nullptr) {
        lilv_world_free(world_);
        throw std::runtime_error("the plugin is not on LV2_PATH");
    }
}

// Freeing the world also ends the plugin_ pointer, so every Instance made from this host must be
// gone first.
Host::~Host() { lilv_world_free(world_); }

// Linear search over the URIs seen so far, numbered from 1 so that no URI maps to 0. Example: "a"
// maps to 1, then "b" to 2, then "a" again finds index 0 and returns 1. A repeated URI therefore
// always gets its first number.
LV2_URID Host::Map(const std::string& uri) {
    const auto found = std::find(uris_.begin(), uris_.end(), uri);
    if (found != uris_.end()) return static_cast<LV2_URID>(found - uris_.begin() + 1);
    uris_.push_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

// The C entry point the plugin calls through map_, whose handle is this Host, so a Host must stay
// at one address while instances use it.
LV2_URID Host::MapCallback(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<Host*>(handle)->Map(uri);
}

// controls_ is sized before any port is connected and is never resized, so the addresses given to
// the plugin stay valid. The sequence buffer is 8192 words, which is 65536 bytes. On a refused
// instantiation no port is connected and Loaded() is false. Activation comes only after every port
// has a buffer.
Instance::Instance(Host& host, double rate, uint32_t maxBlock)
    : host_(host), controls_(tonare_lv2::ControlCount), sequence_(1 << 13), blockLeft_(maxBlock), blockRight_(maxBlock) {
    instance_ = lilv_plugin_instantiate(host.Plugin(), rate, host.Features());
    if (instance_ == nullptr) return;
    for (unsigned control = 0; control < tonare_lv2::ControlCount; ++control) {
        controls_[control] = static_cast<float>(tonare_lv2::RangeOfControl(control).Default);
        lilv_instance_connect_port(instance_, tonare_lv2::FirstInstrumentPort + control, &controls_[control]);
    }
    lilv_instance_connect_port(instance_, tonare_lv2::MidiInPort, sequence_.data());
    lilv_instance_connect_port(instance_, tonare_lv2::OutLeftPort, blockLeft_.data());
    lilv_instance_connect_port(instance_, tonare_lv2::OutRightPort, blockRight_.data());
    lilv_instance_activate(instance_);
}

Instance::~Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Zeroing the whole buffer also sets the sequence body's unit and pad to zero. Each event is a
// 16-byte header plus its bytes, rounded up to 8. Example: a 3-byte MIDI message takes (16 + 3 +
// 7) & ~7 = 24 bytes.
void Instance::Prepare(uint32_t frames, const std::vector<AtomEvent>& events) {
    if (frames > blockLeft_.size()) throw std::length_error("block longer than the instance's buffers");
    std::fill(sequence_.begin(), sequence_.end(), 0);
    auto* bytes = reinterpret_cast<uint8_t*>(sequence_.data());
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
    sequence->atom.type = host_.Map(LV2_ATOM__Sequence);
    std::size_t at = sizeof(LV2_Atom_Sequence);
    for (const AtomEvent& event : events) {
        const std::size_t padded = (sizeof(LV2_Atom_Event) + event.Bytes.size() + 7) & ~std::size_t{7};
        if (at + padded > sequence_.size() * sizeof(uint64_t)) throw std::length_error("too many events");
        auto* header = reinterpret_cast<LV2_Atom_Event*>(bytes + at);
        header->time.frames = event.Frame;
        header->body.size = static_cast<uint32_t>(event.Bytes.size());
        header->body.type = host_.Map(event.Type.empty() ? LV2_MIDI__MidiEvent : event.Type);
        if (!event.Bytes.empty()) std::memcpy(bytes + at + sizeof(LV2_Atom_Event), event.Bytes.data(), event.Bytes.size());
        at += padded;
    }
    // The atom size counts the 8-byte sequence body plus the events, not the atom header. Example:
    // one 3-byte event ends at 16 + 24 = 40, so the size is 40 - 8 = 32.
    sequence->atom.size = static_cast<uint32_t>(at - sizeof(LV2_Atom));
    // Garbage where the outputs go: every frame must be written.
    std::fill(blockLeft_.begin(), blockLeft_.end(), 1234.5f);
    std::fill(blockRight_.begin(), blockRight_.end(), -1234.5f);
}

// Only the plugin's run() is called here, so a test can rewrite SequenceBuffer() between Prepare
// and this call.
void Instance::RunPrepared(uint32_t frames) { lilv_instance_run(instance_, frames); }

// Appends only the first frames of each block, relying on Prepare having checked frames against
// the buffers.
void Instance::Collect(uint32_t frames) {
    left_.insert(left_.end(), blockLeft_.begin(), blockLeft_.begin() + frames);
    right_.insert(right_.end(), blockRight_.begin(), blockRight_.begin() + frames);
}

// Prepare throws before anything runs when frames exceed maxBlock or the events overflow the
// buffer.
void Instance::Run(uint32_t frames, const std::vector<AtomEvent>& events) {
    Prepare(frames, events);
    RunPrepared(frames);
    Collect(frames);
}

}  // namespace lv2_host
