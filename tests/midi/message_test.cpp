// The raw MIDI message decoder on hand-made byte strings: what a plugin host
// delivers, well formed or not.
#include "midi/message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using midi::DecodeMidiMessage;
using midi::MidiAction;
using midi::MidiActionKind;

// Expected for bytes that are not one whole, well-formed message of a kind the decoder handles.
const std::optional<MidiAction> Nothing = std::nullopt;
MidiAction Play(int semitone, int octaveIndex) { return {MidiActionKind::Play, semitone, octaveIndex}; }
// Comes from note-off, or from note-on with velocity 0, for notes 12 to 107.
// NoteOffOutsideTheOctaves shows that note 127 gives Nothing.
MidiAction Release(int semitone, int octaveIndex) { return {MidiActionKind::Release, semitone, octaveIndex}; }
const MidiAction Stop{MidiActionKind::Stop};

struct MessageCase {
    std::string name;
    std::vector<uint8_t> bytes;
    std::optional<MidiAction> expected;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class Message : public testing::TestWithParam<MessageCase> {};

// Unlike the sequencer decoder's test, this compares the whole optional, so every field of every
// action must match, Stop's included.
TEST_P(Message, TurnsTheBytesIntoPlayStopReleaseOrNothing) {
    const auto& c = GetParam();
    // Length is checked exactly: a missing byte, a trailing byte or a second note gives Nothing.
    // Running status and data bytes with the high bit set are rejected too.
    EXPECT_EQ(DecodeMidiMessage(c.bytes.data(), c.bytes.size()), c.expected);
}

// Note 69 is A at octave index 4 (A 440 Hz), 60 is C there; 12..107 are played.
INSTANTIATE_TEST_SUITE_P(Bytes, Message, testing::Values(
    MessageCase{"A440", {0x90, 69, 100}, Play(9, 4)},
    MessageCase{"Channel16MiddleC", {0x9F, 60, 1}, Play(0, 4)},
    MessageCase{"LowestPlayedC", {0x90, 12, 100}, Play(0, 0)},
    MessageCase{"HighestPlayedB", {0x90, 107, 100}, Play(11, 7)},
    MessageCase{"BelowOctaveZero", {0x90, 11, 100}, Nothing},
    MessageCase{"AboveOctaveSeven", {0x90, 108, 100}, Nothing},
    MessageCase{"NoteOff", {0x80, 69, 64}, Release(9, 4)},
    MessageCase{"NoteOnVelocityZero", {0x93, 69, 0}, Release(9, 4)},
    MessageCase{"NoteOffOutsideTheOctaves", {0x80, 127, 0}, Nothing},
    MessageCase{"AllNotesOff", {0xB0, 123, 0}, Stop},
    MessageCase{"Channel5AllSoundOff", {0xB4, 120, 0}, Stop},
    MessageCase{"ModWheel", {0xB0, 1, 64}, Nothing},
    MessageCase{"PitchBend", {0xE0, 0, 64}, Nothing},
    MessageCase{"ProgramChange", {0xC0, 123}, Nothing},
    MessageCase{"Empty", {}, Nothing},
    MessageCase{"NoteOnCutShort", {0x90, 69}, Nothing},
    MessageCase{"StatusAlone", {0x90}, Nothing},
    MessageCase{"NoteOnWithATrailingByte", {0x90, 69, 100, 0}, Nothing},
    MessageCase{"TwoNotesInOneEvent", {0x90, 69, 100, 60, 100}, Nothing},
    MessageCase{"RunningStatusNote", {69, 100, 0}, Nothing},
    MessageCase{"RunningStatusPair", {69, 100}, Nothing},
    MessageCase{"DataByteWithTheHighBit", {0x90, 0xC5, 100}, Nothing},
    MessageCase{"VelocityWithTheHighBit", {0x90, 69, 0xFF}, Nothing},
    MessageCase{"SysEx", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, Nothing},
    MessageCase{"SysExOfThreeBytes", {0xF0, 69, 0xF7}, Nothing},
    MessageCase{"TimingClock", {0xF8}, Nothing},
    MessageCase{"SystemReset", {0xFF}, Nothing}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// A null pointer with a nonzero size must yield Nothing.
TEST(Message, NoBytesAtAllGivesNothing) {
    EXPECT_EQ(DecodeMidiMessage(nullptr, 3), Nothing);
}

}  // namespace
