// The words of the plugin's ports and port groups: symbols, the window's own
// names, and which group each control belongs to. For the Turtle writer only.
//
// Threading. Pure functions; any thread (they allocate: never the audio thread).
#pragma once

#include <string>

namespace tonare_lv2 {

// The port groups: the two oscillators' curves, the five envelopes, the outputs.
enum PortGroup : unsigned {
    Oscillator1Group,
    Oscillator2Group,
    FirstEnvelopeGroup,
    OutputGroup = FirstEnvelopeGroup + 5,
    NoGroup,
    PortGroupCount = NoGroup,
};

struct GroupText {
    std::string Symbol;   // e.g. "oscillator_1", "volume_envelope"
    std::string Label;    // e.g. "Oscillator 1", "Volume envelope"
};

struct ControlText {
    std::string Symbol;   // e.g. "osc1_waveform_0", "volume_step1_length"
    std::string Name;     // e.g. "Oscillator 1 Distortion Waveform point 0"
    PortGroup Group;
};

GroupText TextOfGroup(PortGroup group);
// A control by its number from the first instrument port (0..87).
ControlText TextOfControl(unsigned control);

}  // namespace tonare_lv2
