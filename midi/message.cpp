// The raw MIDI message decoder: note numbers to semitone and octave index, the
// two "all off" controllers to stop.
#include "midi/message.h"

namespace midi {
namespace {

std::optional<MidiAction> NoteAction(MidiActionKind kind, int note) {
    const int octaveIndex = note / MidiNotesPerOctave - FirstMidiOctave;
    if (octaveIndex < 0 || octaveIndex >= OctaveIndexCount)
        return std::nullopt;
    return MidiAction{kind, note % MidiNotesPerOctave, octaveIndex};
}

}  // namespace

std::optional<MidiAction> DecodeMidiMessage(const uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size != ChannelMessageSize)
        return std::nullopt;
    const uint8_t status = bytes[0];
    const int first = bytes[1];
    const int second = bytes[2];
    if (status < DataByteLimit || first >= DataByteLimit || second >= DataByteLimit)
        return std::nullopt;
    switch (status & StatusTypeMask) {
    case StatusNoteOn:
        // A Note On with velocity 0 is a Note Off.
        return NoteAction(second > 0 ? MidiActionKind::Play : MidiActionKind::Release, first);
    case StatusNoteOff:
        return NoteAction(MidiActionKind::Release, first);
    case StatusControlChange:
        if (first == ControllerAllSoundOff || first == ControllerAllNotesOff)
            return MidiAction{MidiActionKind::Stop};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace midi
