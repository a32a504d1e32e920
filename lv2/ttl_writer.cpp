// Writes the bundle's manifest.ttl, tonare.ttl and tonare_ui.ttl from the port table, at build
// time: tonare_lv2_ttl <bundle folder> <minor version> <micro version>.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "lv2/port_text.h"
#include "lv2/ports.h"

using namespace tonare_lv2;

namespace {

// Prefixes shared by tonare.ttl and tonare_ui.ttl; the manifest declares only the three it uses.
constexpr const char* Prefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A group's URI is the plugin URI, a colon and the group's symbol, in angle brackets, so each
// group is named under the plugin.
std::string GroupUri(PortGroup group) {
    return std::string("<") + PluginUri + ":" + TextOfGroup(group).Symbol + ">";
}

// Wraps the text in double quotes as it is, with no escaping.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void WriteGroups(std::ostream& out) {
    // PortGroupCount equals NoGroup, so the loop writes every real group and never NoGroup; only
    // the output group is typed as a stereo output group.
    for (unsigned g = 0; g < PortGroupCount; ++g) {
        const auto group = static_cast<PortGroup>(g);
        const GroupText text = TextOfGroup(group);
        out << GroupUri(group) << "\n    a " << (group == OutputGroup ? "pg:OutputGroup, pg:StereoGroup" : "pg:Group")
            << " ;\n    lv2:symbol " << Quoted(text.Symbol) << " ;\n    rdfs:label " << Quoted(text.Label) << " .\n\n";
    }
}

// Writes only the body of one port node, and the caller opens and closes the brackets; the index
// is offset by FirstInstrumentPort, so control 0 is port 3, after MIDI in and the two outputs.
void WriteControl(std::ostream& out, unsigned control) {
    const ControlText text = TextOfControl(control);
    const ControlRange range = RangeOfControl(control);
    out << "    a lv2:InputPort, lv2:ControlPort ;\n"
        << "    lv2:index " << FirstInstrumentPort + control << " ;\n"
        << "    lv2:symbol " << Quoted(text.Symbol) << " ;\n"
        << "    lv2:name " << Quoted(text.Name) << " ;\n"
        << "    lv2:default " << range.Default << " ;\n"
        << "    lv2:minimum " << range.Minimum << " ;\n"
        << "    lv2:maximum " << range.Maximum << " ;\n";
    // Toggles are marked lv2:toggled, Note Off becomes an integer enumeration whose two scale
    // points carry the NoteOffSetting values, and bytes and the detune are plain integers.
    switch (range.Kind) {
    case ControlKind::Toggle: out << "    lv2:portProperty lv2:toggled ;\n"; break;
    case ControlKind::NoteOff:
        out << "    lv2:portProperty lv2:integer, lv2:enumeration ;\n"
            << "    lv2:scalePoint [ rdfs:label \"Stops the note\" ; rdf:value " << int{NoteOffStops} << " ] ,\n"
            << "        [ rdfs:label \"Holds it\" ; rdf:value " << int{NoteOffHolds} << " ] ;\n";
        break;
    case ControlKind::Byte:
    case ControlKind::Detune: out << "    lv2:portProperty lv2:integer ;\n"; break;
    }
    // Only Note Off has no group, as TextOfControl gives NoGroup for it alone.
    if (text.Group != NoGroup) out << "    pg:group " << GroupUri(text.Group) << " ;\n";
}

void WritePlugin(std::ostream& out, const std::string& minor, const std::string& micro) {
    // The version strings go in verbatim as Turtle literals, so they must be integers for the file
    // to parse.
    out << Prefixes;
    WriteGroups(out);
    // The port list starts here: each node ends with "] , [" to open the next, MIDI in first, then
    // the outputs, then the controls.
    out << "<" << PluginUri << ">\n"
        << "    a lv2:Plugin, lv2:InstrumentPlugin ;\n"
        << "    doap:name \"TONARE Wave Generator\" ;\n"
        << "    doap:license <http://opensource.org/licenses/MIT> ;\n"
        << "    rdfs:comment \"A one-voice synthesizer of two distorted sine oscillators and five envelopes, "
           "playing byte for byte as the TONARE window.\" ;\n"
        << "    lv2:minorVersion " << minor << " ;\n"
        << "    lv2:microVersion " << micro << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    ui:ui <" << EditorUri << "> ;\n"
        << "    pg:mainOutput " << GroupUri(OutputGroup) << " ;\n"
        << "    lv2:port [\n"
        << "    a lv2:InputPort, atom:AtomPort ;\n"
        << "    atom:bufferType atom:Sequence ;\n"
        << "    atom:supports midi:MidiEvent ;\n"
        << "    lv2:designation lv2:control ;\n"
        << "    lv2:index " << MidiInPort << " ;\n"
        << "    lv2:symbol \"midi_in\" ;\n"
        << "    lv2:name \"MIDI In\" ;\n"
        << "] , [\n";
    const char* sides[] = {"left", "right"};
    const char* names[] = {"Left", "Right"};
    // The outputs are OutLeftPort and the next index, designated pg:left and pg:right within the
    // output group that pg:mainOutput names.
    for (unsigned side = 0; side < 2; ++side) {
        out << "    a lv2:OutputPort, lv2:AudioPort ;\n"
            << "    lv2:index " << OutLeftPort + side << " ;\n"
            << "    lv2:symbol \"out_" << sides[side] << "\" ;\n"
            << "    lv2:name \"" << names[side] << "\" ;\n"
            << "    lv2:designation pg:" << sides[side] << " ;\n"
            << "    pg:group " << GroupUri(OutputGroup) << " ;\n"
            << "] , [\n";
    }
    for (unsigned control = 0; control < ControlCount; ++control) {
        WriteControl(out, control);
        // The last control closes the list with "] .", ending the plugin's statement.
        out << (control + 1 < ControlCount ? "] , [\n" : "] .\n");
    }
}

void WriteManifest(std::ostream& out) {
    // The manifest names both binaries and both descriptions by paths relative to the bundle
    // folder.
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << PluginUri << ">\n"
        << "    a lv2:Plugin, lv2:InstrumentPlugin ;\n"
        << "    lv2:binary <tonare.so> ;\n"
        << "    rdfs:seeAlso <tonare.ttl> .\n\n"
        << "<" << EditorUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <tonare_ui.so> ;\n"
        << "    rdfs:seeAlso <tonare_ui.ttl> .\n";
}

// The editor: an X11 window embedded into the host's, told of every control.
void WriteEditor(std::ostream& out) {
    // The editor asks to be notified of every control's value as a float, Note Off included, since
    // the loop runs over all ControlCount controls.
    out << Prefixes << "<" << EditorUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent, urid:map ;\n"
        << "    lv2:optionalFeature ui:resize, ui:idleInterface ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification [\n";
    for (unsigned control = 0; control < ControlCount; ++control) {
        // Each notification node names the plugin and the port symbol; separators follow the same
        // pattern as the plugin's port list.
        out << "        ui:plugin <" << PluginUri << "> ;\n"
            << "        lv2:symbol " << Quoted(TextOfControl(control).Symbol) << " ;\n"
            << "        ui:protocol ui:floatProtocol\n"
            << (control + 1 < ControlCount ? "    ] , [\n" : "    ] .\n");
    }
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Truncates any earlier file; the stream's failure state persists, so a failed open or a
    // failed write both show in the returned bool.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 for a file that could not be written, 0 on success.
    if (argc != 4) {
        std::cerr << "usage: tonare_lv2_ttl <bundle folder> <minor version> <micro version>\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::ostringstream plugin;
    std::ostringstream manifest;
    // All three texts are built in memory before any file is opened.
    WritePlugin(plugin, argv[2], argv[3]);
    std::ostringstream editor;
    WriteManifest(manifest);
    WriteEditor(editor);
    // Files are written in this order and the chain stops at the first failure, so earlier files
    // may already be written when it reports an error.
    if (!WriteFile(folder + "/tonare.ttl", plugin.str()) || !WriteFile(folder + "/manifest.ttl", manifest.str()) ||
        !WriteFile(folder + "/tonare_ui.ttl", editor.str())) {
        std::cerr << "tonare_lv2_ttl: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
