// A small LV2 host on lilv for the tests: finds the plugin where LV2_PATH says
// (the build tree's bundle), instantiates it at a rate, sets its controls and
// runs blocks with MIDI or other atom events, giving the two outputs.
//
// Threading. One host and its instances per test thread. Run() calls only the
// plugin's run() between its own preparations, so a test may watch that call alone.
#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lv2/ports.h"

namespace lv2_host {

// One event of a block: raw bytes of an atom of the given type (MIDI unless set).
struct AtomEvent {
    int64_t Frame = 0;                 // offset in the block
    std::vector<uint8_t> Bytes;
    std::string Type = {};             // atom type URI; empty: midi:MidiEvent
};

// The world, the plugin and a URID map shared by its instances.
class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const LilvPlugin* Plugin() const { return plugin_; }
    LV2_URID Map(const std::string& uri);
    const LV2_Feature* const* Features() const { return features_; }

private:
    static LV2_URID MapCallback(LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::vector<std::string> uris_;   // URID n is uris_[n - 1]
    LV2_URID_Map map_{this, MapCallback};
    LV2_Feature mapFeature_{LV2_URID__map, &map_};
    const LV2_Feature* features_[2] = {&mapFeature_, nullptr};
};

// One instance with every port connected: controls at the plugin's defaults.
class Instance {
public:
    Instance(Host& host, double rate, uint32_t maxBlock = 8192);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Loaded() const { return instance_ != nullptr; }
    void SetControl(uint32_t port, float value) { controls_.at(port - tonare_lv2::FirstInstrumentPort) = value; }
    // Runs one block; its frames are appended to Left() and Right().
    void Run(uint32_t frames, const std::vector<AtomEvent>& events = {});
    // Builds the block's event buffer without running: for tests that run by hand.
    void Prepare(uint32_t frames, const std::vector<AtomEvent>& events);
    void RunPrepared(uint32_t frames);
    void Collect(uint32_t frames);
    // The raw sequence buffer, for tests that write malformed ones themselves.
    std::vector<uint64_t>& SequenceBuffer() { return sequence_; }

    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

private:
    Host& host_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<uint64_t> sequence_;   // 8-byte aligned atom sequence
    std::vector<float> blockLeft_, blockRight_;
    std::vector<float> left_, right_;
};

}  // namespace lv2_host
