// The plugin's ports in index order: MIDI in, the two outputs, the 87 values of
// the instrument line in the line's order, then "Note Off". One table that the
// plugin and the writer of its Turtle description both read. No LV2 headers.
//
// Threading. Constants and pure functions; any thread.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "instrument/Instrument.h"
#include "instrument/InstrumentText.h"

namespace tonare_lv2 {

inline constexpr const char* PluginUri = "urn:tonare:wave-generator";
// The plugin's own editor, an X11 UI in tonare_ui.so.
inline constexpr const char* EditorUri = "urn:tonare:wave-generator:editor";

enum PortIndex : uint32_t {
    MidiInPort,
    OutLeftPort,
    OutRightPort,
    FirstInstrumentPort,                                   // byte 0 of the line
    NoteOffPort = FirstInstrumentPort + TextValueCount,    // after byte 86
    PortCount,
};

// Controls are numbered from FirstInstrumentPort: 0..86 the line's bytes, 87 "Note Off".
inline constexpr unsigned NoteOffControl = NoteOffPort - FirstInstrumentPort;
inline constexpr unsigned ControlCount = PortCount - FirstInstrumentPort;

// Where a control sits in an envelope's ten bytes.
enum EnvelopeField : unsigned { InvertField = 8, RepeatField = 9, EnvelopeFieldCount = 10 };
static_assert(ksynth::EnvelopeFields.size() == EnvelopeFieldCount);
static_assert(ksynth::EnvelopeFields[InvertField] == &ksynth::EnvelopeParams::Invert);
static_assert(ksynth::EnvelopeFields[RepeatField] == &ksynth::EnvelopeParams::Repeat);

// "Note Off": what the release of the sounding note does.
enum NoteOffSetting : uint8_t { NoteOffStops, NoteOffHolds, NoteOffSettingCount };

enum class ControlKind : uint8_t {
    Byte,      // curve point, step length or step value: 0..255
    Toggle,    // "Invert", "Repeat": 0 or 1 (the line's 0 or 255)
    Detune,    // "OSC2 Detune": -16..15
    NoteOff,   // NoteOffSetting
};

struct ControlRange {
    ControlKind Kind;
    int Minimum;
    int Maximum;
    int Default;
};

constexpr ControlKind KindOfControl(unsigned control) {
    if (control == NoteOffControl) return ControlKind::NoteOff;
    if (control == TextDetuneAt) return ControlKind::Detune;
    if (control >= TextEnvelopesAt) {
        const unsigned field = (control - TextEnvelopesAt) % EnvelopeFieldCount;
        if (field == InvertField || field == RepeatField) return ControlKind::Toggle;
    }
    return ControlKind::Byte;
}

// The control's value in the instrument: a byte, a box's 0/1, the detune, or "Note Off".
constexpr int ControlValueOf(const Instrument& instrument, unsigned control) {
    if (control == NoteOffControl) return NoteOffStops;
    if (control == TextDetuneAt) return instrument.Osc2Detune;
    if (control >= TextEnvelopesAt) {
        const unsigned at = control - TextEnvelopesAt;
        const uint8_t byte = instrument.Envelopes[at / EnvelopeFieldCount].*ksynth::EnvelopeFields[at % EnvelopeFieldCount];
        return KindOfControl(control) == ControlKind::Toggle ? (byte != BoxUnchecked ? 1 : 0) : byte;
    }
    const unsigned curve = control / ksynth::CurvePointCount;
    const OscillatorShape& shape = instrument.OscillatorCurves[curve / 2];
    const ksynth::CurvePoints& points = curve % 2 == ksynth::Waveform ? shape.Waveform : shape.Strength;
    return points[control % ksynth::CurvePointCount];
}

// The range and default (the instrument a new window starts with) of a control.
constexpr ControlRange RangeOfControl(unsigned control) {
    const int value = ControlValueOf(DefaultInstrument, control);
    switch (KindOfControl(control)) {
    case ControlKind::Toggle: return {ControlKind::Toggle, 0, 1, value};
    case ControlKind::Detune: return {ControlKind::Detune, MinOsc2Detune, MaxOsc2Detune, value};
    case ControlKind::NoteOff: return {ControlKind::NoteOff, NoteOffStops, NoteOffSettingCount - 1, value};
    case ControlKind::Byte: break;
    }
    return {ControlKind::Byte, 0, UINT8_MAX, value};
}

// Every control's range, worked out once at compile time.
inline constexpr auto ControlRanges = [] {
    std::array<ControlRange, ControlCount> ranges{};
    for (unsigned control = 0; control < ControlCount; ++control) ranges[control] = RangeOfControl(control);
    return ranges;
}();

// What a host's value means for a control: NaN its default, anything else
// clamped to the range (infinities to its ends) and rounded to the nearest integer.
inline int ControlValue(float value, const ControlRange& range) {
    if (std::isnan(value)) return range.Default;
    if (value <= static_cast<float>(range.Minimum)) return range.Minimum;
    if (value >= static_cast<float>(range.Maximum)) return range.Maximum;
    return static_cast<int>(std::lround(value));
}

}  // namespace tonare_lv2
