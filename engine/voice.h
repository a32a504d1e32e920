// The engine's records: a voice, its shape curves, and the envelopes as the editor
// describes them and as they run. Plain data; the renderer and the window share it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ksynth {

constexpr int VoiceCount = 8;
constexpr int EnvelopeCount = 5;
constexpr int StepCount = 4;
constexpr int InstrumentSlotCount = 256;
constexpr int CurvePointCount = 9;

// A value shared between the window thread and the audio thread. Every access
// is a relaxed atomic load or store, so a reader sees the old or the new value
// and never a torn one, while callers keep plain assignment syntax.
template <typename T>
class Relaxed {
public:
    constexpr Relaxed() noexcept = default;
    constexpr Relaxed(T value) noexcept : value_(value) {}
    Relaxed(const Relaxed& other) noexcept : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept { store(other.load()); return *this; }
    Relaxed& operator=(T value) noexcept { store(value); return *this; }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_{};
};

// A shared value whose every store is counted by the voice that holds it: the
// curve points and the detune, the only voice fields that change while a run of
// frames renders. The renderer rebuilds what it derived from them at the next
// frame after a store. A copy counts into nothing until its voice binds it.
template <typename T>
class ShapeValue : public Relaxed<T> {
public:
    constexpr ShapeValue() noexcept = default;
    ShapeValue(const ShapeValue& other) noexcept : Relaxed<T>(other.load()) {}
    ShapeValue& operator=(const ShapeValue& other) noexcept { return *this = other.load(); }
    ShapeValue& operator=(T value) noexcept {
        this->store(value);
        if (edits_) edits_->fetch_add(1, std::memory_order_release);
        return *this;
    }
    void CountInto(std::atomic<uint32_t>* edits) noexcept { edits_ = edits; }

private:
    std::atomic<uint32_t>* edits_ = nullptr;
};

// Nine control points as plain bytes: the window's own copy of a curve.
using CurvePoints = std::array<uint8_t, CurvePointCount>;

// Nine control points P0..P8 at positions 0, 32, ..., 256, linear in between.
struct ShapeCurve {
    std::array<ShapeValue<uint8_t>, CurvePointCount> Points;

    ShapeValue<uint8_t>& operator[](std::size_t point) { return Points[point]; }
    const ShapeValue<uint8_t>& operator[](std::size_t point) const { return Points[point]; }

    void Assign(const CurvePoints& points);
    CurvePoints Snapshot() const;
};

enum CurveKind : uint8_t { Waveform = 0, Strength = 1 };

// The fields of a voice slot, in their order.
struct VoiceFields {
    Relaxed<uint32_t> PhaseStep;
    Relaxed<uint8_t> XorSource;
    Relaxed<uint8_t> PulseWidth;
    Relaxed<uint8_t> Volume;
    Relaxed<uint8_t> Osc1Level;
    Relaxed<uint8_t> Osc2Level;
    Relaxed<uint8_t> Filter;
    Relaxed<uint8_t> NoiseMode;
    ShapeValue<int8_t> Osc2Detune;
    ShapeCurve Osc1Waveform;
    ShapeCurve Osc1Strength;
    ShapeCurve Osc2Waveform;
    ShapeCurve Osc2Strength;
    Relaxed<uint8_t> Output;
    Relaxed<uint8_t> Osc1Index;
    Relaxed<uint8_t> Osc2Index;
    Relaxed<uint8_t> FilterState;
    Relaxed<uint8_t> LeftShift;
    Relaxed<uint8_t> RightShift;
    Relaxed<uint32_t> Phase;

    // The four curves as [oscillator 0..1][kind]: Osc1Waveform, Osc1Strength,
    // Osc2Waveform, Osc2Strength.
    ShapeCurve& Curve(unsigned oscillator, unsigned kind);
    const ShapeCurve& Curve(unsigned oscillator, unsigned kind) const;
};

// A voice slot: its fields, and the count of stores into its curves and detune.
// Copies take the fields; each voice keeps counting into its own ShapeEdits.
struct VoiceState : VoiceFields {
    std::atomic<uint32_t> ShapeEdits{0};

    VoiceState() noexcept { BindShapes(); }
    VoiceState(const VoiceState& other) noexcept : VoiceFields(other) { BindShapes(); }
    VoiceState& operator=(const VoiceState& other) noexcept {
        VoiceFields::operator=(other);
        return *this;
    }

private:
    void BindShapes() noexcept;
};

// One envelope as the editor describes it: four (length in ticks, value) steps.
struct EnvelopeParams {
    uint8_t Step1Length;
    uint8_t Step1Value;
    uint8_t Step2Length;
    uint8_t Step2Value;
    uint8_t Step3Length;
    uint8_t Step3Value;
    uint8_t Step4Length;
    uint8_t Step4Value;
    uint8_t Invert;   // XORed into the output byte
    uint8_t Repeat;   // nonzero: start again after the last step
};

// The ten bytes of EnvelopeParams in their order, for callers that address them by index.
inline constexpr std::array<uint8_t EnvelopeParams::*, 10> EnvelopeFields = {
    &EnvelopeParams::Step1Length, &EnvelopeParams::Step1Value,
    &EnvelopeParams::Step2Length, &EnvelopeParams::Step2Value,
    &EnvelopeParams::Step3Length, &EnvelopeParams::Step3Value,
    &EnvelopeParams::Step4Length, &EnvelopeParams::Step4Value,
    &EnvelopeParams::Invert,      &EnvelopeParams::Repeat,
};

// The running copy of one envelope. Level is 8.8 fixed point (level x 256).
struct EnvelopeState {
    std::array<uint8_t, StepCount> StepLength;
    std::array<uint8_t, StepCount> StepTarget;
    std::array<int32_t, StepCount> StepRemaining;
    std::array<int32_t, StepCount> StepIncrement;
    uint8_t Invert;
    uint8_t Repeat;
    int32_t Level;
};

// Envelopes 0..4 move Volume, Osc1Level, Osc2Level, PulseWidth and Filter.
struct InstrumentSlot {
    std::array<EnvelopeState, EnvelopeCount> Envelopes;
};

}  // namespace ksynth
