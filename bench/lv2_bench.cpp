// The plugin's run() at 64-frame blocks against the bare renderer at the same
// blocks and rate, on the same busy instrument: what the plugin adds (controls,
// events, float conversion) per frame.
#include <benchmark/benchmark.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/ksynth.h"
#include "instrument/Instrument.h"
#include "lv2/ports.h"

// Declared with C linkage so the benchmark calls the same entry point a host loads; index 0 is the
// descriptor whose run() is measured here.
extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

using namespace tonare_lv2;

// Both benchmarks use this rate and block size so that main can divide one per-frame figure by the
// other.
constexpr uint32_t Rate = 48000;
constexpr uint32_t BlockFrames = 64;

// Every stage busy: both oscillators, detune, pulse inversion, the filter, and
// envelopes that repeat, so that ticks keep changing the levels.
Instrument BusyInstrument() {
    // Starts from DefaultInstrument and overrides only the curves, the envelopes and the detune
    // below.
    Instrument busy = DefaultInstrument;
    busy.OscillatorCurves[0] = {{0, 32, 64, 96, 128, 160, 192, 224, 255}, {255, 200, 150, 100, 50, 100, 150, 200, 255}};
    busy.OscillatorCurves[1] = {{255, 0, 255, 0, 255, 0, 255, 0, 255}, {128, 128, 128, 128, 128, 128, 128, 128, 128}};
    busy.Envelopes = {{
        {0, 200, 255, 180, 0, 0, 0, 0, 0, BoxChecked},
        {0, 200, 255, 150, 0, 0, 0, 0, 0, BoxChecked},
        {0, 100, 255, 120, 0, 0, 0, 0, 0, BoxChecked},
        {0, 60, 255, 200, 0, 0, 0, 0, 0, BoxChecked},
        {0, 127, 255, 100, 0, 0, 0, 0, 0, BoxChecked},
    }};
    busy.Osc2Detune = -1;
    return busy;
}

// kIsIterationInvariantRate multiplies the frames by the iterations and divides by the elapsed
// time, and kInvert turns that into seconds per frame. For example, 64 frames × 1,000,000
// iterations in 0.5 s gives 128e6 frames/s, or about 7.8 ns per frame.
void SetPerFrame(benchmark::State& state, uint32_t frames) {
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The URID map hands out index + 1, so 0 is never issued. A URI already seen gets its old id back,
// found by a linear search.
std::vector<std::string> Uris;
LV2_URID Map(LV2_URID_Map_Handle, const char* uri) {
    for (std::size_t i = 0; i < Uris.size(); ++i)
        if (Uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    Uris.emplace_back(uri);
    return static_cast<LV2_URID>(Uris.size());
}

void BM_PluginRun64(benchmark::State& state) {
    LV2_URID_Map map{nullptr, Map};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    // The plugin is instantiated with the URID map as its only feature and an empty bundle path.
    // It is skipped with an error if the plugin refuses.
    LV2_Handle plugin = descriptor->instantiate(descriptor, Rate, "", features);
    if (plugin == nullptr) {
        state.SkipWithError("the plugin did not instantiate");
        return;
    }
    const Instrument busy = BusyInstrument();
    // The plugin reads its controls through these pointers on every run(), so the array must live
    // until cleanup. Controls below NoteOffControl carry the busy instrument's values, and the
    // rest carry NoteOffStops.
    std::array<float, ControlCount> controls{};
    for (unsigned c = 0; c < ControlCount; ++c) {
        controls[c] = static_cast<float>(c < NoteOffControl ? ControlValueOf(busy, c) : NoteOffStops);
        descriptor->connect_port(plugin, FirstInstrumentPort + c, &controls[c]);
    }
    alignas(64) std::array<float, BlockFrames> left{}, right{};
    descriptor->connect_port(plugin, OutLeftPort, left.data());
    descriptor->connect_port(plugin, OutRightPort, right.data());
    // The note in the first block, then empty sequences, as a host sends between notes.
    alignas(8) std::array<uint8_t, 64> sequence{};
    // The sequence atom is built by hand: the header, then one event whose 3-byte MIDI body is a
    // note-on. The zeroed buffer leaves the event's time, and so the note, at frame 0.
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    header->atom.type = Map(nullptr, LV2_ATOM__Sequence);
    auto* event = reinterpret_cast<LV2_Atom_Event*>(header + 1);
    event->body.type = Map(nullptr, LV2_MIDI__MidiEvent);
    event->body.size = 3;
    const uint8_t noteOn[] = {0x90, 69, 100};
    std::memcpy(event + 1, noteOn, sizeof noteOn);
    // The 3-byte body is counted as 8 because atom events are padded to 8 bytes.
    header->atom.size = sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) + 8;
    descriptor->connect_port(plugin, MidiInPort, sequence.data());
    descriptor->activate(plugin);
    descriptor->run(plugin, BlockFrames);
    // After the block that takes the note, the size shrinks to an empty body, so every timed run()
    // renders without parsing events.
    header->atom.size = sizeof(LV2_Atom_Sequence_Body);
    for (auto _ : state) {
        descriptor->run(plugin, BlockFrames);
        // These calls keep the output writes from being optimised away.
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, BlockFrames);
    descriptor->cleanup(plugin);
}
BENCHMARK(BM_PluginRun64);

void BM_EngineRender64(benchmark::State& state) {
    ksynth::BuildTables();
    // The constructor builds this engine's rate tables for 48000 Hz. BuildTables above fills only
    // the shared tables.
    auto engine = std::make_unique<ksynth::Engine>(Rate);
    const Instrument busy = BusyInstrument();
    const ksynth::NoteInstrument note = NoteInstrumentOf(busy);
    // Curve slot c goes to Curve(c / 2, c % 2). Slots 0 and 1 land at first index 0, and slots 2
    // and 3 at first index 1.
    for (unsigned curve = 0; curve < ksynth::CurveSlotCount; ++curve)
        engine->Voices[0].Curve(curve / 2, curve % 2).Assign(note.Curves[curve]);
    engine->Voices[0].Osc2Detune = busy.Osc2Detune;
    // SemitoneNames[9] is "A". At octave index 4, NoteToPhaseStep's multiply by 8 and shift by 3
    // cancel, giving 256 + note Hz.
    engine->StartNote(engine->NoteToPhaseStep(ksynth::NoteTable[9], 4), busy.Envelopes);
    // Render writes 4 bytes per stereo frame.
    alignas(64) std::array<uint8_t, 4 * BlockFrames> block{};
    for (auto _ : state) {
        engine->Render(block.data(), BlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, BlockFrames);
}
BENCHMARK(BM_EngineRender64);

}  // namespace
