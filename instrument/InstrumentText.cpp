// The instrument line: values in a fixed byte order, a CRC-32 (zlib's), base64url.
#include "instrument/InstrumentText.h"

#include <zlib.h>

#include <array>
#include <optional>

namespace {

using Bytes = std::array<uint8_t, TextByteCount>;

// Each character's position in this base64url alphabet is its 6-bit value, 0 to 63, and the
// encoder indexes it directly with those values.
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr unsigned BitsPerChar = 6;
constexpr unsigned BitsPerByte = 8;
// Characters of the line's encoded part: every 6 bits, the last ones padded with zeros.
constexpr std::size_t EncodedLength = (TextByteCount * BitsPerByte + BitsPerChar - 1) / BitsPerChar;
// Marks bytes that are not in the alphabet. Any value above 63 would work, since real character
// values never exceed 63.
constexpr uint8_t NotInAlphabet = 0xFF;

// These are positions in ksynth::EnvelopeFields. The static_asserts tie them to Invert and Repeat,
// so reordering that array stops the build instead of range-checking the wrong bytes.
constexpr std::size_t InvertField = 8;
constexpr std::size_t RepeatField = 9;
static_assert(ksynth::EnvelopeFields[InvertField] == &ksynth::EnvelopeParams::Invert);
static_assert(ksynth::EnvelopeFields[RepeatField] == &ksynth::EnvelopeParams::Repeat);

// A version longer than this is still newer, but not worth repeating to the user.
constexpr std::size_t LongestVersionShown = 4;

// Built at compile time. Every byte maps to NotInAlphabet except the 64 alphabet characters, which
// map to their index: 'A' to 0 and '_' to 63.
constexpr std::array<uint8_t, 256> DecodeTable() {
    std::array<uint8_t, 256> table{};
    table.fill(NotInAlphabet);
    for (std::size_t i = 0; i < Alphabet.size(); ++i) table[static_cast<uint8_t>(Alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}
constexpr std::array<uint8_t, 256> CharValue = DecodeTable();

// zlib's CRC-32 starts from crc32(0, Z_NULL, 0), its initial value. Callers pass only the value
// bytes, never the stored checksum.
uint32_t Checksum(const uint8_t* bytes, std::size_t count) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

bool IsSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text without the spaces, line breaks and leading '#' that carriers add.
// A no-break space (UTF-8 C2 A0, from web pages) counts as a space.
std::string Clean(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSkipped(c)) continue;
        // A no-break space is the two bytes C2 A0, and both are skipped. A lone C2 is kept and
        // later fails decoding.
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        // Only a '#' before any kept character is dropped, so "# TONARE-..." and "##TONARE-..."
        // both read. A later '#' stays and fails decoding.
        if (c == '#' && kept.empty()) continue;
        kept += c;
    }
    return kept;
}

// Turns a kind into the user's message. `detail` is used only by ValueOutOfRange and NewerVersion.
InstrumentTextFailure Fail(InstrumentTextError kind, std::string detail = {}) {
    switch (kind) {
    case InstrumentTextError::NotAnInstrument:
        return {kind, "This is not a TONARE instrument. An instrument is one line of text that starts with "
                      "\u201cTONARE-\u201d."};
    case InstrumentTextError::WrongChecksum:
        return {kind, "This instrument was changed or damaged on its way here: its check code does not match "
                      "its settings. Copy it again from where it came from."};
    case InstrumentTextError::Truncated:
        return {kind, "This instrument is cut short: the end of its line is missing. Copy the whole line again."};
    case InstrumentTextError::ValueOutOfRange:
        return {kind, "This instrument has a setting the controls cannot take: " + detail + "."};
    case InstrumentTextError::NewerVersion:
        return {kind, "This instrument was made by a newer TONARE" + detail +
                          " and needs a newer TONARE to load it."};
    case InstrumentTextError::InstrumentTextErrorCount:
        break;
    }
    // Reached only by the Count enumerator, which gets NotAnInstrument with an empty message.
    return {InstrumentTextError::NotAnInstrument, {}};
}

// Decodes base64url characters into bytes; nullopt for a character outside the alphabet.
std::optional<std::string> DecodeBase64Url(std::string_view chars, bool& trailingBitsZero) {
    std::string bytes;
    uint32_t bits = 0;
    unsigned held = 0;
    for (char c : chars) {
        const uint8_t value = CharValue[static_cast<uint8_t>(c)];
        if (value == NotInAlphabet) return std::nullopt;
        // Before a character is added, at most 7 unspent bits are held, so 13 at most after it.
        // The 16-bit mask drops only spent bits, and the 32-bit value never overflows.
        bits = (bits << BitsPerChar | value) & 0xFFFFu;
        held += BitsPerChar;
        if (held >= BitsPerByte) {
            held -= BitsPerByte;
            // Takes the top 8 held bits. For example, character values 1 and 2 give bits
            // 000001000010 with 12 held. Shifting right by 4 yields byte 4, leaving 4 bits held.
            bytes += static_cast<char>(bits >> held);
        }
    }
    // The leftover bits, fewer than 8, must be zero padding. 122 characters carry 732 bits: 91
    // bytes use 728, and 4 must be zero. Nonzero padding means the text differs from any written
    // line.
    trailingBitsZero = (bits & ((1u << held) - 1)) == 0;
    return bytes;
}

std::string EncodeBase64Url(const Bytes& bytes) {
    std::string chars;
    chars.reserve(EncodedLength);
    uint32_t bits = 0;
    unsigned held = 0;
    for (uint8_t byte : bytes) {
        // At most 5 bits are held before a byte is added, so 13 at most after it, and the mask
        // keeps them all.
        bits = (bits << BitsPerByte | byte) & 0xFFFFu;
        held += BitsPerByte;
        while (held >= BitsPerChar) {
            held -= BitsPerChar;
            chars += Alphabet[(bits >> held) & 0x3F];
        }
    }
    // The last partial character gets the remaining bits shifted up and zero-filled. 91 bytes are
    // 728 bits, which is 121 characters and 2 bits, so the 122nd character carries 2 bits and 4
    // zeros.
    if (held > 0) chars += Alphabet[(bits << (BitsPerChar - held)) & 0x3F];
    return chars;
}

// The digits between the prefix and ':'. Valid: a number without leading zeros,
// so a version this or a later program writes; Current: the one this one writes.
struct Version {
    bool Valid;
    bool Current;
    std::string Digits;
};

// Leading zeros are rejected, so "01" is not read as 1. The version is compared as text, so a huge
// number cannot overflow. Any other valid number exceeds the current version 1.
Version ReadVersion(std::string_view digits) {
    if (digits.empty() || digits.front() == '0') return {false, false, {}};
    for (char c : digits)
        if (c < '0' || c > '9') return {false, false, {}};
    return {true, digits == std::to_string(InstrumentTextVersion), std::string(digits)};
}

}  // namespace

std::string InstrumentToText(const Instrument& instrument) {
    // The curves fill 4 × 9 = 36 bytes and the envelopes 5 × 10 = 50, so `at` ends at TextDetuneAt
    // (86). The detune is then written by index as value 87.
    Bytes bytes{};
    std::size_t at = TextCurvesAt;
    for (const OscillatorShape& shape : instrument.OscillatorCurves) {
        for (uint8_t point : shape.Waveform) bytes[at++] = point;
        for (uint8_t point : shape.Strength) bytes[at++] = point;
    }
    for (const ksynth::EnvelopeParams& envelope : instrument.Envelopes)
        for (auto field : ksynth::EnvelopeFields) bytes[at++] = envelope.*field;
    // The detune is stored as a two's-complement byte: -16 is written as 240.
    bytes[TextDetuneAt] = static_cast<uint8_t>(instrument.Osc2Detune);

    const uint32_t crc = Checksum(bytes.data(), TextValueCount);
    // The checksum is stored most significant byte first: for i = 0 the shift is 24.
    for (std::size_t i = 0; i < TextChecksumCount; ++i)
        bytes[TextValueCount + i] = static_cast<uint8_t>(crc >> (BitsPerByte * (TextChecksumCount - 1 - i)));

    return std::string(InstrumentTextPrefix) + std::to_string(InstrumentTextVersion) + InstrumentTextVersionEnd +
           EncodeBase64Url(bytes);
}

InstrumentTextResult InstrumentFromText(std::string_view text) {
    // Cleaning happens first, so spaces and breaks even inside the encoded part are ignored.
    const std::string line = Clean(text);
    const std::string_view view(line);
    if (!view.starts_with(InstrumentTextPrefix)) return Fail(InstrumentTextError::NotAnInstrument);
    const std::size_t versionEnd = view.find(InstrumentTextVersionEnd, InstrumentTextPrefix.size());
    if (versionEnd == std::string_view::npos) return Fail(InstrumentTextError::NotAnInstrument);
    const Version version = ReadVersion(view.substr(InstrumentTextPrefix.size(), versionEnd - InstrumentTextPrefix.size()));
    if (!version.Valid) return Fail(InstrumentTextError::NotAnInstrument);
    if (!version.Current) {
        return Fail(InstrumentTextError::NewerVersion,
                    version.Digits.size() <= LongestVersionShown ? " (format " + version.Digits + ")" : "");
    }

    bool trailingBitsZero = true;
    const std::optional<std::string> decoded = DecodeBase64Url(view.substr(versionEnd + 1), trailingBitsZero);
    // Per the header, a character outside the alphabet counts as WrongChecksum.
    if (!decoded) return Fail(InstrumentTextError::WrongChecksum);
    // A short line reports Truncated. Extra bytes or nonzero padding report WrongChecksum.
    if (decoded->size() < TextByteCount) return Fail(InstrumentTextError::Truncated);
    if (decoded->size() > TextByteCount || !trailingBitsZero)
        return Fail(InstrumentTextError::WrongChecksum);

    Bytes bytes{};
    for (std::size_t i = 0; i < TextByteCount; ++i) bytes[i] = static_cast<uint8_t>((*decoded)[i]);
    uint32_t stored = 0;
    for (std::size_t i = 0; i < TextChecksumCount; ++i) stored = stored << BitsPerByte | bytes[TextValueCount + i];
    // The checksum is checked before any range check, so a damaged line reports WrongChecksum
    // rather than ValueOutOfRange.
    if (stored != Checksum(bytes.data(), TextValueCount)) return Fail(InstrumentTextError::WrongChecksum);

    // This walks the bytes in the same order as InstrumentToText.
    Instrument instrument{};
    std::size_t at = TextCurvesAt;
    for (OscillatorShape& shape : instrument.OscillatorCurves) {
        for (uint8_t& point : shape.Waveform) point = bytes[at++];
        for (uint8_t& point : shape.Strength) point = bytes[at++];
    }
    for (std::size_t e = 0; e < instrument.Envelopes.size(); ++e) {
        for (std::size_t f = 0; f < ksynth::EnvelopeFields.size(); ++f) {
            const uint8_t value = bytes[at++];
            // Only Invert and Repeat are limited, to 0 or 255. Every other envelope field takes
            // any byte; a 1 in Invert is rejected.
            if ((f == InvertField || f == RepeatField) && value != BoxChecked && value != BoxUnchecked) {
                return Fail(InstrumentTextError::ValueOutOfRange,
                            std::string("\u201c") + (f == InvertField ? "Invert" : "Repeat") + "\u201d of the \u201c" +
                                EnvelopeNames[e] + "\u201d envelope is " + std::to_string(value) +
                                ", but it can only be ticked (255) or not (0)");
            }
            instrument.Envelopes[e].*ksynth::EnvelopeFields[f] = value;
        }
    }
    // Byte 240 reads as -16, which is accepted. Bytes 16 to 127 and 128 to 239 (-128 to -17) are
    // rejected.
    const auto detune = static_cast<int8_t>(bytes[TextDetuneAt]);
    if (detune < MinOsc2Detune || detune > MaxOsc2Detune) {
        return Fail(InstrumentTextError::ValueOutOfRange,
                    "\u201cOSC2 Detune\u201d is " + std::to_string(detune) + ", but its bar goes from " +
                        std::to_string(MinOsc2Detune) + " to " + std::to_string(MaxOsc2Detune));
    }
    instrument.Osc2Detune = detune;
    return instrument;
}
