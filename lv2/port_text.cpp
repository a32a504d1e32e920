// Symbols and names of the controls, made from the line's layout: four curves of
// nine points, five envelopes of ten fields, the detune, "Note Off".
#include "lv2/port_text.h"

#include <array>

#include "lv2/ports.h"

namespace tonare_lv2 {
namespace {

// The envelopes' tab names and their symbol stems, in the line's order.
constexpr std::array<const char*, ksynth::EnvelopeCount> EnvelopeNames = {"Volume", "Oscillator 1", "Oscillator 2",
                                                                          "Pulsewidth", "Filter"};
// Indexed by envelope number in the same order as EnvelopeNames, so entry 1 pairs the stem "osc1"
// with the name "Oscillator 1".
constexpr std::array<const char*, ksynth::EnvelopeCount> EnvelopeSymbols = {"volume", "osc1", "osc2", "pulsewidth",
                                                                            "filter"};
// The envelope groups fill exactly the span from FirstEnvelopeGroup up to OutputGroup, so group
// minus FirstEnvelopeGroup in TextOfGroup always lands inside these two arrays.
static_assert(FirstEnvelopeGroup + ksynth::EnvelopeCount == OutputGroup);

// The curves' captions and symbol stems, per kind (ksynth::CurveKind).
constexpr std::array<const char*, 2> CurveNames = {"Distortion Waveform", "Distortion Strength"};
// Indexed by curve % 2: even curves are an oscillator's waveform, odd ones its strength.
constexpr std::array<const char*, 2> CurveSymbols = {"waveform", "strength"};

std::string EnvelopeFieldSymbol(unsigned field) {
    if (field == InvertField) return "invert";
    if (field == RepeatField) return "repeat";
    // Fields 0..7 pair up as four steps, the even one the length and the odd one the value: field
    // 4 gives "step3_length", field 5 "step3_value".
    return "step" + std::to_string(field / 2 + 1) + (field % 2 == 0 ? "_length" : "_value");
}

std::string EnvelopeFieldName(unsigned field) {
    if (field == InvertField) return "Invert";
    if (field == RepeatField) return "Repeat";
    return "Step " + std::to_string(field / 2 + 1) + (field % 2 == 0 ? " Length" : " Value");
}

}  // namespace

GroupText TextOfGroup(PortGroup group) {
    switch (group) {
    case Oscillator1Group: return {"oscillator_1", "Oscillator 1"};
    case Oscillator2Group: return {"oscillator_2", "Oscillator 2"};
    case OutputGroup: return {"out", "Output"};
    case NoGroup: return {};
    default: {
        // Every group left is an envelope: group FirstEnvelopeGroup + 1 is envelope 1, giving
        // "osc1_envelope" and "Oscillator 1 envelope".
        const unsigned envelope = group - FirstEnvelopeGroup;
        return {std::string(EnvelopeSymbols[envelope]) + "_envelope", std::string(EnvelopeNames[envelope]) + " envelope"};
    }
    }
}

ControlText TextOfControl(unsigned control) {
    if (control == NoteOffControl) return {"note_off", "Note Off", NoGroup};
    // The detune sits with the oscillator it shifts.
    if (control == TextDetuneAt) return {"osc2_detune", "OSC2 Detune", Oscillator2Group};
    // Note Off and the detune are caught above because this branch takes every control from
    // TextEnvelopesAt up.
    if (control >= TextEnvelopesAt) {
        // For example, TextEnvelopesAt + 23 is envelope 2, field 3, so "osc2_step2_value" and
        // "Oscillator 2 Step 2 Value", in the Oscillator 2 envelope group.
        const unsigned envelope = (control - TextEnvelopesAt) / EnvelopeFieldCount;
        const unsigned field = (control - TextEnvelopesAt) % EnvelopeFieldCount;
        return {std::string(EnvelopeSymbols[envelope]) + "_" + EnvelopeFieldSymbol(field),
                std::string(EnvelopeNames[envelope]) + " " + EnvelopeFieldName(field),
                static_cast<PortGroup>(FirstEnvelopeGroup + envelope)};
    }
    // The rest are curve points, two curves per oscillator: with nine points a curve, control 20
    // is curve 2, point 2, so oscillator 2's waveform and "osc2_waveform_2".
    const unsigned curve = control / ksynth::CurvePointCount;
    const unsigned oscillator = curve / 2;
    const unsigned point = control % ksynth::CurvePointCount;
    return {"osc" + std::to_string(oscillator + 1) + "_" + CurveSymbols[curve % 2] + "_" + std::to_string(point),
            "Oscillator " + std::to_string(oscillator + 1) + " " + CurveNames[curve % 2] + " point " +
                std::to_string(point),
            static_cast<PortGroup>(Oscillator1Group + oscillator)};
}

}  // namespace tonare_lv2
