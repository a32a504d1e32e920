// Notes as MIDI messages for the plugin's input.
#include "lv2/ui/PortNotePlayer.h"

#include "midi/message.h"

namespace tonare_lv2 {

namespace {

constexpr uint8_t KeyVelocity = 100;
constexpr int HighestMidiNote = midi::DataByteLimit - 1;

}  // namespace

int PortNotePlayer::MidiNoteOf(Note note) {
    return (note.OctaveIndex + midi::FirstMidiOctave) * midi::MidiNotesPerOctave + note.Semitone;
}

void PortNotePlayer::Play(Note note, const Envelopes&) {
    // The plugin loads the envelopes from its controls, which the page has already written.
    const int number = MidiNoteOf(note);
    if (number > HighestMidiNote) return;
    const uint8_t message[midi::ChannelMessageSize] = {midi::StatusNoteOn, static_cast<uint8_t>(number), KeyVelocity};
    send_(message, sizeof message);
}

void PortNotePlayer::Stop() {
    const uint8_t message[midi::ChannelMessageSize] = {midi::StatusControlChange, midi::ControllerAllNotesOff, 0};
    send_(message, sizeof message);
}

}  // namespace tonare_lv2
