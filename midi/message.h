// Turns one raw MIDI message (the bytes on the wire, as a plugin host delivers
// them) into what it asks of the instrument: play one note, stop, or release a
// note. Pure; needs no ALSA, so the plugin links it alone.
//
// Threading. Pure functions of their arguments; any thread may call them,
// the audio thread too: no allocation, lock or system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace midi {

inline constexpr int MidiNotesPerOctave = 12;
// MIDI note 12 (C0 in the scientific naming) starts octave index 0, so note 69
// (A 440 Hz) lands on octave index 4 like the engine's A.
inline constexpr int FirstMidiOctave = 1;
inline constexpr int OctaveIndexCount = 8;
inline constexpr int ControllerAllSoundOff = 120;
inline constexpr int ControllerAllNotesOff = 123;

// Status bytes: the high nibble of a channel message, its channel in the low one.
inline constexpr uint8_t StatusNoteOff = 0x80;
inline constexpr uint8_t StatusNoteOn = 0x90;
inline constexpr uint8_t StatusControlChange = 0xB0;
inline constexpr uint8_t StatusTypeMask = 0xF0;
inline constexpr uint8_t DataByteLimit = 0x80;      // data bytes are 0..127
inline constexpr std::size_t ChannelMessageSize = 3; // status, two data bytes

enum class MidiActionKind { Play, Stop, Release };

struct MidiAction {
    MidiActionKind kind = MidiActionKind::Stop;
    int semitone = 0;     // 0..11, C to B; Play and Release
    int octaveIndex = 0;  // 0..7; Play and Release

    friend bool operator==(const MidiAction&, const MidiAction&) = default;
};

// One complete message of `size` bytes. Note On with velocity > 0 on any channel
// plays its note when its octave index is 0..7; Note Off, or Note On with
// velocity 0, of such a note releases it; controllers 120 and 123 on any channel
// stop. Anything else gives nothing: other messages, a message cut short or
// longer than its kind, a data byte of 128 or more, SysEx, and data bytes
// without a status byte of their own (running status).
std::optional<MidiAction> DecodeMidiMessage(const uint8_t* bytes, std::size_t size);

}  // namespace midi
