// The synthesis engine: lookup tables, the sample renderer, the envelope
// generator and the pitch lookup, over an engine instance that holds every voice,
// envelope and counter. The program plays one instance, ProgramEngine, whose
// fields also go by the engine's own names (Voices, TickCountdown, ...); the
// export, the plugin, tests and benchmarks make engines of their own. Integer
// arithmetic only on the audio path; nothing is allocated while rendering.
//
// Threading. Engine::Render (RenderAudio for the program's engine, and the
// TickEnvelopes it calls) runs on one audio thread per engine. Beside it, another
// thread may store that engine's curve points and Osc2Detune at any time: they are
// single atomic bytes, heard from the next frame. Everything else a note start
// writes (StartNote, LoadEnvelope, TickCountdown) must not overlap a rendered
// frame of the same engine: hold the audio device's lock, or call it while no
// device plays. Engines share only the rate-free tables, which BuildTables writes
// once before any device opens; Reset and SetSampleRate only while the engine is
// not rendering.
#pragma once

#include <array>
#include <cstdint>

#include "engine/voice.h"

namespace ksynth {

struct EngineConfig {
    static constexpr uint8_t LastVoice = 0;        // highest voice slot the renderer plays
    static constexpr uint32_t SampleRate = 44100;  // the program's rate
    static constexpr uint16_t TickRate = 50;       // envelope ticks per second
    // The rates an engine may run at: a DAW's, from the lowest to the highest in use.
    static constexpr uint32_t LowestSampleRate = 22050;
    static constexpr uint32_t HighestSampleRate = 192000;
};

constexpr int RenderedVoices = EngineConfig::LastVoice + 1;
static_assert(RenderedVoices <= VoiceCount);

constexpr std::size_t SineEntries = 256;
constexpr std::size_t FrequencyEntries = 4096;   // whole hertz 0..4095
constexpr std::size_t NoiseEntries = 4096;       // the top 12 bits of a phase
constexpr std::size_t Semitones = 12;

// The tables that do not depend on the rate: shared by every engine, built once.
extern std::array<uint8_t, SineEntries> SineTable;
extern std::array<uint8_t, NoiseEntries> NoiseTable;
extern const std::array<uint8_t, Semitones> NoteTable;
// What a musician calls each NoteTable entry.
inline constexpr std::array<const char*, Semitones> SemitoneNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                     "F#", "G",  "G#", "A",  "A#", "B"};

// Phase step of f Hz at a rate: floor(f * 2^24 / rate).
uint32_t FrequencyStep(uint16_t frequency, uint32_t sampleRate = EngineConfig::SampleRate);
uint8_t SineEntry(uint8_t position);
void FillNoiseTable(uint16_t seed);

// What depends on the rate, each engine's own: zero until built.
struct RateTables {
    uint32_t SampleRate = 0;
    uint16_t FramesPerCallback = 0;   // 2048 at 44100 Hz: one block of about 46.4 ms
    uint16_t FramesPerTick = 0;       // 882 at 44100 Hz and 50 ticks/s
    std::array<uint32_t, FrequencyEntries> FrequencyTable{};

    // Fills the tables for a rate, which must lie between the lowest and highest.
    void BuildRate(uint32_t sampleRate);
    // Phase step of a note byte (NoteTable entry) at octave index 0..7.
    uint32_t NoteToPhaseStep(uint8_t note, uint8_t octave) const;
};

// One engine: its rate's tables, its voices, its envelopes and its tick counter.
class Engine : public RateTables {
public:
    Engine() = default;   // tables unbuilt, every field zero: the program's engine at start
    explicit Engine(uint32_t sampleRate) { BuildRate(sampleRate); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::array<VoiceState, VoiceCount> Voices{};
    std::array<uint8_t, VoiceCount> VoiceInstrument{};
    Relaxed<int16_t> TickCountdown{};   // frames until the next envelope tick
    std::array<InstrumentSlot, InstrumentSlotCount> InstrumentSlots{};

    // Renders `frames` stereo frames, 4 bytes each, ticking the envelopes where
    // ticks fall: any count, the same sound however the frames are split.
    void Render(uint8_t* stream, uint32_t frames);

    // Envelopes. LoadEnvelope must not overlap a rendered frame.
    void LoadEnvelope(uint8_t voice, uint8_t envelope, const EnvelopeParams& params);
    void TickEnvelopes();

    // A note start on voice 0: its pitch, the five fields a note clears, and the five
    // envelopes loaded afresh. Must not overlap a rendered frame.
    void StartNote(uint32_t phaseStep, const std::array<EnvelopeParams, EnvelopeCount>& envelopes);

    // Voices, instrument slots and TickCountdown back to their start values; the
    // rate's tables stay.
    void Reset();
};

// The program's one engine, at EngineConfig::SampleRate once BuildTables has run.
extern Engine ProgramEngine;

// The program's engine under the engine's own names.
extern uint16_t& FramesPerCallback;
extern uint16_t& FramesPerTick;
extern std::array<uint32_t, FrequencyEntries>& FrequencyTable;
extern std::array<VoiceState, VoiceCount>& Voices;
extern std::array<uint8_t, VoiceCount>& VoiceInstrument;
extern Relaxed<int16_t>& TickCountdown;
extern std::array<InstrumentSlot, InstrumentSlotCount>& InstrumentSlots;

// Builds the shared tables and the program's engine's rate: once at start.
void BuildTables();

// Point of a curve at a position 0..255: P(s) + floor((P(s+1) - P(s)) * t / 32).
constexpr uint8_t CurveBetween(uint8_t from, uint8_t to, unsigned fraction) {
    // The arithmetic shift rounds toward minus infinity on falling segments too.
    return static_cast<uint8_t>(from + (((to - from) * static_cast<int>(fraction)) >> 5));
}
uint8_t ShapeCurveAt(const ShapeCurve& curve, uint8_t position);
uint8_t ShapeCurveAt(const CurvePoints& curve, uint8_t position);

// SDL's audio callback for the program's engine: fills min(len / 4, FramesPerCallback)
// stereo frames.
void RenderAudio(void* userdata, uint8_t* stream, int len);

// The program's engine's envelopes, pitch and note start (see Engine).
void LoadEnvelope(uint8_t voice, uint8_t envelope, const EnvelopeParams& params);
void TickEnvelopes();
uint32_t NoteToPhaseStep(uint8_t note, uint8_t octave);
void StartNote(uint32_t phaseStep, const std::array<EnvelopeParams, EnvelopeCount>& envelopes);
// The program's engine back to its start values; the tables stay built. For tests and tools.
void ResetEngine();

}  // namespace ksynth
