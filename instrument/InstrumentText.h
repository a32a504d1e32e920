// One instrument as one line of plain text, for the clipboard, a chat message or
// a sound file's comment: "TONARE-1:" then the 87 values and a CRC-32 of them in
// base64url without padding (122 characters). No Qt.
//
// Threading. Pure functions of their arguments; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "instrument/Instrument.h"

// The text before the format version, and the version this program writes.
inline constexpr std::string_view InstrumentTextPrefix = "TONARE-";
inline constexpr unsigned InstrumentTextVersion = 1;
inline constexpr char InstrumentTextVersionEnd = ':';

// The values in their order on the line: the four curves (oscillator 1's
// Waveform, Strength, then oscillator 2's), the five envelopes' ten bytes each,
// the detune as a two's-complement byte; then the checksum.
enum InstrumentTextLayout : std::size_t {
    TextCurvesAt = 0,
    TextEnvelopesAt = TextCurvesAt + OscillatorCount * 2 * ksynth::CurvePointCount,
    TextDetuneAt = TextEnvelopesAt + ksynth::EnvelopeCount * ksynth::EnvelopeFields.size(),
    TextValueCount,
    TextChecksumCount = 4,   // CRC-32 of the value bytes, most significant byte first
    TextByteCount = TextValueCount + TextChecksumCount,
};

enum class InstrumentTextError : uint8_t {
    NotAnInstrument,   // no "TONARE-<version>:" at the start
    WrongChecksum,     // the checksum does not match, or the line has characters or a
                       // length no line has: it was changed on its way
    Truncated,         // fewer values than the format holds
    ValueOutOfRange,   // a value no control can take (Invert/Repeat not 0/255, detune outside -16..15)
    NewerVersion,      // written by a later format than this program reads
    InstrumentTextErrorCount
};

struct InstrumentTextFailure {
    InstrumentTextError Kind;
    std::string Message;   // what is wrong, in a musician's words
};

using InstrumentTextResult = std::variant<Instrument, InstrumentTextFailure>;

// The line for `instrument`, without a line break.
std::string InstrumentToText(const Instrument& instrument);

// Reads a line as written by InstrumentToText, also with blank lines, spaces,
// line breaks or leading '#' added around or inside it. Never fails on any input
// other than by returning a failure.
InstrumentTextResult InstrumentFromText(std::string_view text);
