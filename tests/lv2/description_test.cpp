// The bundle's description as lilv reads it: the ports' order, symbols, names,
// ranges, defaults (the instrument a new window starts with, from the byte
// table of docs/instrument-line.md) and properties, the port groups and the plugin's class.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>

#include "tests/lv2/lilv_host.h"

namespace {

// Kind picks the branch of IsDescribed that checks a port. Midi and Audio check only the port's
// classes and then return. The three control kinds each check one lv2 property, then go on to the
// shared control-port and range checks.
enum class Kind { Midi, Audio, Integer, Toggle, Enumeration };

// One expected port. Minimum, Maximum and Default are compared with exact float equality, and only
// for the control kinds: the Midi and Audio branches return before the range is read, so their
// zeros are never checked.
struct PortCase {
    unsigned Index;
    std::string Symbol;
    std::string Name;
    Kind Type;
    float Minimum, Maximum, Default;
};

// gtest finds this overload by argument lookup, so a failing case prints as its symbol instead of
// as raw bytes.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.Symbol; }

class World : public testing::Test {
protected:
    lv2_host::Host host;
    LilvWorld* world() { return host.World(); }
    const LilvPlugin* plugin() { return host.Plugin(); }
    // Returns a new node that the caller owns; each use below frees it with lilv_node_free once
    // the query is done.
    LilvNode* Uri(const char* uri) { return lilv_new_uri(world(), uri); }
};

// Joins the fixture and the parameter, so each PortCase runs on the fixture's own host member.
class Port : public World, public testing::WithParamInterface<PortCase> {};

TEST_P(Port, IsDescribed) {
    const PortCase& c = GetParam();
    // The port is fetched by its position, so the case checks the ports' order as well as their
    // symbols. The ASSERT stops the test on a missing index, because every later call needs the
    // port.
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), c.Index);
    ASSERT_NE(port, nullptr);
    // The symbol node belongs to the plugin and is not freed here, whereas lilv_port_get_name
    // returns a new node that is freed below.
    EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin(), port)), c.Symbol);
    LilvNode* name = lilv_port_get_name(plugin(), port);
    EXPECT_EQ(lilv_node_as_string(name), c.Name);
    lilv_node_free(name);
    // Each query builds its class or property node, asks lilv, and frees the node before returning
    // the answer.
    const auto is = [&](const char* uri) {
        LilvNode* node = Uri(uri);
        const bool result = lilv_port_is_a(plugin(), port, node);
        lilv_node_free(node);
        return result;
    };
    const auto has = [&](const char* uri) {
        LilvNode* node = Uri(uri);
        const bool result = lilv_port_has_property(plugin(), port, node);
        lilv_node_free(node);
        return result;
    };
    switch (c.Type) {
    // A MIDI input is an atom port that supports MidiEvent. It returns before the range check
    // because it has no control range.
    case Kind::Midi: {
        EXPECT_TRUE(is(LV2_CORE__InputPort));
        EXPECT_TRUE(is("http://lv2plug.in/ns/ext/atom#AtomPort"));
        LilvNode* midi = Uri("http://lv2plug.in/ns/ext/midi#MidiEvent");
        EXPECT_TRUE(lilv_port_supports_event(plugin(), port, midi));
        lilv_node_free(midi);
        return;
    }
    case Kind::Audio:
        EXPECT_TRUE(is(LV2_CORE__OutputPort));
        EXPECT_TRUE(is(LV2_CORE__AudioPort));
        return;
    case Kind::Integer: EXPECT_TRUE(has(LV2_CORE__integer)); break;
    case Kind::Toggle: EXPECT_TRUE(has(LV2_CORE__toggled)); break;
    case Kind::Enumeration: EXPECT_TRUE(has(LV2_CORE__enumeration)); break;
    }
    EXPECT_TRUE(is(LV2_CORE__InputPort));
    EXPECT_TRUE(is(LV2_CORE__ControlPort));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin(), port, &def, &min, &max);
    // lilv_port_get_range leaves a missing value as null. This assertion stops the test before
    // lilv_node_as_float could be called on a null node.
    ASSERT_TRUE(def && min && max);
    // Exact comparison holds because every expected bound and default is a small integer, and
    // those are exact in float.
    EXPECT_EQ(lilv_node_as_float(min), c.Minimum);
    EXPECT_EQ(lilv_node_as_float(max), c.Maximum);
    EXPECT_EQ(lilv_node_as_float(def), c.Default);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
}

// Defaults from docs/instrument-line.md's byte table: the instrument a new window starts
// with (there with "Repeat" ticked on "Volume" and the detune at -1; here as it starts).
INSTANTIATE_TEST_SUITE_P(Ports, Port, testing::Values(
    PortCase{0, "midi_in", "MIDI In", Kind::Midi, 0, 0, 0},
    PortCase{1, "out_left", "Left", Kind::Audio, 0, 0, 0},
    PortCase{2, "out_right", "Right", Kind::Audio, 0, 0, 0},
    PortCase{3, "osc1_waveform_0", "Oscillator 1 Distortion Waveform point 0", Kind::Integer, 0, 255, 255},
    PortCase{4, "osc1_waveform_1", "Oscillator 1 Distortion Waveform point 1", Kind::Integer, 0, 255, 0},
    PortCase{20, "osc1_strength_8", "Oscillator 1 Distortion Strength point 8", Kind::Integer, 0, 255, 255},
    PortCase{22, "osc2_waveform_1", "Oscillator 2 Distortion Waveform point 1", Kind::Integer, 0, 255, 128},
    PortCase{28, "osc2_waveform_7", "Oscillator 2 Distortion Waveform point 7", Kind::Integer, 0, 255, 255},
    PortCase{38, "osc2_strength_8", "Oscillator 2 Distortion Strength point 8", Kind::Integer, 0, 255, 255},
    PortCase{39, "volume_step1_length", "Volume Step 1 Length", Kind::Integer, 0, 255, 0},
    PortCase{40, "volume_step1_value", "Volume Step 1 Value", Kind::Integer, 0, 255, 255},
    PortCase{41, "volume_step2_length", "Volume Step 2 Length", Kind::Integer, 0, 255, 80},
    PortCase{46, "volume_step4_value", "Volume Step 4 Value", Kind::Integer, 0, 255, 0},
    PortCase{47, "volume_invert", "Volume Invert", Kind::Toggle, 0, 1, 0},
    PortCase{48, "volume_repeat", "Volume Repeat", Kind::Toggle, 0, 1, 0},
    PortCase{51, "osc1_step2_length", "Oscillator 1 Step 2 Length", Kind::Integer, 0, 255, 128},
    PortCase{60, "osc2_step1_value", "Oscillator 2 Step 1 Value", Kind::Integer, 0, 255, 255},
    PortCase{69, "pulsewidth_step1_length", "Pulsewidth Step 1 Length", Kind::Integer, 0, 255, 96},
    PortCase{80, "filter_step1_value", "Filter Step 1 Value", Kind::Integer, 0, 255, 192},
    PortCase{88, "filter_repeat", "Filter Repeat", Kind::Toggle, 0, 1, 0},
    PortCase{89, "osc2_detune", "OSC2 Detune", Kind::Integer, -16, 15, 0},
    PortCase{90, "note_off", "Note Off", Kind::Enumeration, 0, 1, 0}),
    [](const testing::TestParamInfo<PortCase>& info) { return info.param.Symbol; });

TEST_F(World, IsAnInstrumentWithNinetyOneUniquePorts) {
    LilvNode* type = Uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNode* instrument = Uri(LV2_CORE__InstrumentPlugin);
    // lilv_plugin_get_value returns every rdf:type given for the plugin. lilv_nodes_contains
    // passes as long as InstrumentPlugin is among them, whatever other classes are listed.
    LilvNodes* types = lilv_plugin_get_value(plugin(), type);
    EXPECT_TRUE(lilv_nodes_contains(types, instrument));
    lilv_nodes_free(types);
    lilv_node_free(instrument);
    lilv_node_free(type);
    // Asserted first, so the loop below never asks for an index past the last port, which would
    // pass a null port to lilv_port_get_symbol.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin()), 91u);
    // The set drops duplicates, so its size reaches 91 only when every port's symbol is distinct.
    std::set<std::string> symbols;
    for (uint32_t i = 0; i < 91; ++i)
        symbols.insert(lilv_node_as_string(lilv_port_get_symbol(plugin(), lilv_plugin_get_port_by_index(plugin(), i))));
    EXPECT_EQ(symbols.size(), 91u);
}

// Oscillator 1's curves, oscillator 2's with its detune, and each envelope: a group each.
TEST_F(World, ControlsAreGroupedByOscillatorAndEnvelope) {
    LilvNode* group = Uri(LV2_PORT_GROUPS__group);
    LilvNode* label = Uri("http://www.w3.org/2000/01/rdf-schema#label");
    // Returns "" for a port with no group, "?" for a group that has no label, and otherwise the
    // label of the port's first group.
    const auto groupLabel = [&](unsigned index) -> std::string {
        LilvNodes* groups = lilv_port_get_value(plugin(), lilv_plugin_get_port_by_index(plugin(), index), group);
        if (groups == nullptr) return "";
        // With a null object, lilv_world_get returns the first matching object as a new node, or
        // null when there is none; it is freed below.
        LilvNode* text = lilv_world_get(world(), lilv_nodes_get_first(groups), label, nullptr);
        std::string result = text ? lilv_node_as_string(text) : "?";
        lilv_node_free(text);
        lilv_nodes_free(groups);
        return result;
    };
    EXPECT_EQ(groupLabel(3), "Oscillator 1");
    EXPECT_EQ(groupLabel(20), "Oscillator 1");
    EXPECT_EQ(groupLabel(21), "Oscillator 2");
    EXPECT_EQ(groupLabel(89), "Oscillator 2");
    EXPECT_EQ(groupLabel(39), "Volume envelope");
    EXPECT_EQ(groupLabel(58), "Oscillator 1 envelope");
    EXPECT_EQ(groupLabel(59), "Oscillator 2 envelope");
    EXPECT_EQ(groupLabel(78), "Pulsewidth envelope");
    EXPECT_EQ(groupLabel(88), "Filter envelope");
    // Port 90, note_off, is expected to belong to no group.
    EXPECT_EQ(groupLabel(90), "");
    lilv_node_free(group);
    lilv_node_free(label);
}

}  // namespace
