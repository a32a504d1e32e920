// The instrument line: docs/instrument-line.md's worked example both ways, every value at its
// extremes through a round trip, the carriers' additions, and the bad lines.
// The lines below were made outside the program (python's base64 and zlib.crc32)
// from the values written out here.
#include "instrument/InstrumentText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// docs/instrument-line.md's example: the default instrument with "Repeat" ticked on the
// "Volume" envelope and "OSC2 Detune" at -1. Its CRC-32 is 0x1CCBDB6E.
const std::string ExampleLine =
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAAAAD_HMvbbg";

// The same values, written out by hand.
const Instrument ExampleInstrument = {
    {{
        {{255, 0, 255, 0, 255, 0, 255, 0, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {{0, 128, 128, 128, 0, 128, 0, 255, 0}, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
    }},
    {{
        {0, 255, 80, 0, 0, 0, 0, 0, 0, 255},
        {0, 255, 128, 0, 0, 0, 0, 0, 0, 0},
        {0, 255, 0, 0, 0, 0, 0, 0, 0, 0},
        {96, 255, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 192, 80, 0, 0, 0, 0, 0, 0, 0},
    }},
    -1,
};

// The example with "OSC2 Detune" 16, and with "Invert" 7 on the "Filter" envelope,
// each with a checksum that matches.
const std::string Detune16Line =
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAAAAAQLH4khw";
// Both altered lines keep a checksum that matches, so the reader gets past the checksum and
// refuses them only for the value, with ValueOutOfRange.
const std::string FilterInvert7Line =
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAABwD_GYTN6w";

// Takes the text by value, so the constant line it is given stays unchanged; `at` must lie inside
// the text, since operator[] does no bounds check.
std::string Replaced(std::string text, std::size_t at, char with) {
    text[at] = with;
    return text;
}

// Checks both directions against the same pair: the writer must give exactly the example line, and
// the reader must give back the example instrument.
TEST(InstrumentText, ExampleLineIsTheExampleInstrument) {
    EXPECT_EQ(InstrumentToText(ExampleInstrument), ExampleLine);
    const InstrumentTextResult decoded = InstrumentFromText(ExampleLine);
    // ASSERT stops the test before std::get<Instrument> on a failure could throw; the failure's
    // message is streamed only when the assertion fails, so it is read only when the result holds
    // a failure.
    ASSERT_TRUE(std::holds_alternative<Instrument>(decoded)) << std::get<InstrumentTextFailure>(decoded).Message;
    EXPECT_EQ(std::get<Instrument>(decoded), ExampleInstrument);
}

TEST(InstrumentText, LineFitsAChatMessage) {
    // 131 characters: the nine of "TONARE-1:" and 122 of body. The alphabet check also rules out
    // '=' padding, '+' and '/'.
    EXPECT_EQ(ExampleLine.size(), 131u);
    EXPECT_EQ(InstrumentToText(ExampleInstrument).find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_:"),
              std::string::npos);
}

// One value of the instrument at one end of its range.
struct ExtremeCase {
    // Becomes the gtest parameter name, so it must be unique and use only letters, digits and
    // underscores.
    std::string name;
    std::function<void(Instrument&)> set;
};

std::string CaseName(const testing::TestParamInfo<ExtremeCase>& info) { return info.param.name; }

// With the example's two oscillators of nine points and five envelopes of ten fields, this makes
// 2×2×9×2 = 72 curve cases, 5×10×2 = 100 envelope cases and four more, 176 in all.
std::vector<ExtremeCase> EveryValueAtItsExtremes() {
    const char* const curveNames[] = {"Waveform", "Strength"};
    const char* const envelopeNames[] = {"Volume", "Osc1", "Osc2", "Pulsewidth", "Filter"};
    const char* const fieldNames[] = {"Step1Length", "Step1Value", "Step2Length", "Step2Value", "Step3Length",
                                      "Step3Value",  "Step4Length", "Step4Value", "Invert",      "Repeat"};
    // Fields from index 8 on are "Invert" and "Repeat", boxes whose only accepted values are
    // BoxUnchecked and BoxChecked, so their extremes are those two and not 0 and 255.
    constexpr std::size_t FirstBox = 8;
    std::vector<ExtremeCase> cases;
    for (int osc = 0; osc < OscillatorCount; ++osc) {
        for (int kind = 0; kind < 2; ++kind) {
            for (int point = 0; point < ksynth::CurvePointCount; ++point) {
                for (uint8_t value : {uint8_t{0}, uint8_t{255}}) {
                    cases.push_back({"Osc" + std::to_string(osc + 1) + curveNames[kind] + "P" + std::to_string(point) +
                                         "_" + std::to_string(value),
                                     [=](Instrument& i) {
                                         auto& shape = i.OscillatorCurves[osc];
                                         (kind == 0 ? shape.Waveform : shape.Strength)[point] = value;
                                     }});
                }
            }
        }
    }
    for (int e = 0; e < ksynth::EnvelopeCount; ++e) {
        for (std::size_t f = 0; f < ksynth::EnvelopeFields.size(); ++f) {
            const uint8_t low = f < FirstBox ? 0 : BoxUnchecked;
            const uint8_t high = f < FirstBox ? 255 : BoxChecked;
            for (uint8_t value : {low, high}) {
                cases.push_back({std::string(envelopeNames[e]) + fieldNames[f] + "_" + std::to_string(value),
                                 [=](Instrument& i) { i.Envelopes[e].*ksynth::EnvelopeFields[f] = value; }});
            }
        }
    }
    // The accepted detune range is -16 to 15; the table of bad lines checks that 16 is refused.
    cases.push_back({"DetuneMinus16", [](Instrument& i) { i.Osc2Detune = -16; }});
    cases.push_back({"Detune15", [](Instrument& i) { i.Osc2Detune = 15; }});
    cases.push_back({"EverythingLowest", [](Instrument& i) {
                         // Clears every value to zero whatever the starting point was, so the
                         // detune must be set back into range afterwards.
                         i = Instrument{};
                         i.Osc2Detune = MinOsc2Detune;
                     }});
    cases.push_back({"EverythingHighest", [](Instrument& i) {
                         for (auto& shape : i.OscillatorCurves) {
                             shape.Waveform.fill(255);
                             shape.Strength.fill(255);
                         }
                         for (auto& envelope : i.Envelopes)
                             for (auto field : ksynth::EnvelopeFields) envelope.*field = 255;
                         i.Osc2Detune = MaxOsc2Detune;
                     }});
    return cases;
}

class Extremes : public testing::TestWithParam<ExtremeCase> {};

TEST_P(Extremes, RoundTripKeepsEveryValue) {
    // Both starting points, so that each extreme is also a change from the other.
    for (Instrument instrument : {ExampleInstrument, Instrument{}}) {
        GetParam().set(instrument);
        const std::string line = InstrumentToText(instrument);
        // The line has a fixed length: no value, however large or small, changes it.
        EXPECT_EQ(line.size(), ExampleLine.size());
        const InstrumentTextResult decoded = InstrumentFromText(line);
        ASSERT_TRUE(std::holds_alternative<Instrument>(decoded)) << std::get<InstrumentTextFailure>(decoded).Message;
        EXPECT_EQ(std::get<Instrument>(decoded), instrument);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryValue, Extremes, testing::ValuesIn(EveryValueAtItsExtremes()), CaseName);

// What chat programs, mail and URLs do to a line.
struct CarrierCase {
    const char* name;
    std::string text;
};

std::string CarrierName(const testing::TestParamInfo<CarrierCase>& info) { return info.param.name; }

class Carriers : public testing::TestWithParam<CarrierCase> {};

// Each carrier adds characters around the example line, or inside it, that the reader must drop
// before reading the body.
TEST_P(Carriers, AddedBlanksBreaksAndHashesStillGiveTheInstrument) {
    const InstrumentTextResult decoded = InstrumentFromText(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<Instrument>(decoded)) << std::get<InstrumentTextFailure>(decoded).Message;
    EXPECT_EQ(std::get<Instrument>(decoded), ExampleInstrument);
}

INSTANTIATE_TEST_SUITE_P(
    Additions, Carriers,
    testing::Values(CarrierCase{"AsIs", ExampleLine},
                    CarrierCase{"BlankLinesAround", "\n\n" + ExampleLine + "\n\n"},
                    CarrierCase{"WindowsLineEnd", ExampleLine + "\r\n"},
                    CarrierCase{"SpacesAndTabsAround", "  \t" + ExampleLine + " \t "},
                    CarrierCase{"MailWrappedAt76", ExampleLine.substr(0, 76) + "\r\n" + ExampleLine.substr(76)},
                    CarrierCase{"SpaceAfterPrefix", "TONARE-1: " + ExampleLine.substr(9)},
                    CarrierCase{"UrlFragment", "#" + ExampleLine},
                    CarrierCase{"HashThenSpace", "# " + ExampleLine},
                    CarrierCase{"NoBreakSpaceFromAWebPage", "\xC2\xA0" + ExampleLine + "\xC2\xA0"}),
    CarrierName);

struct BadCase {
    const char* name;
    std::string text;
    InstrumentTextError kind;
    const char* says;   // words the message must hold
};

std::string BadName(const testing::TestParamInfo<BadCase>& info) { return info.param.name; }

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithItsKindAndMessage) {
    const BadCase& c = GetParam();
    const InstrumentTextResult decoded = InstrumentFromText(c.text);
    ASSERT_TRUE(std::holds_alternative<InstrumentTextFailure>(decoded));
    const InstrumentTextFailure& failure = std::get<InstrumentTextFailure>(decoded);
    EXPECT_EQ(failure.Kind, c.kind);
    // Only a substring is required, so the message may carry more words around the expected ones.
    EXPECT_NE(failure.Message.find(c.says), std::string::npos) << failure.Message;
}

// Everything after the nine-character "TONARE-1:" prefix, so the cases below can put other
// prefixes in front of the same body.
const std::string Body = ExampleLine.substr(9);
constexpr auto NotInstrument = InstrumentTextError::NotAnInstrument;
constexpr auto WrongChecksum = InstrumentTextError::WrongChecksum;
constexpr auto Truncated = InstrumentTextError::Truncated;
constexpr auto OutOfRange = InstrumentTextError::ValueOutOfRange;
constexpr auto Newer = InstrumentTextError::NewerVersion;

// A line with a good prefix but the wrong length or characters counts as damaged or cut short,
// never as not an instrument. Anything longer than 131 characters, such as "==", a full stop or a
// second line, fails the checksum. Anything shorter fails as cut short. A leading zero or a
// version of 0 is not an instrument at all, while any version above 1 is newer; that holds even
// for a thirty-digit version, which fits no integer type.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    testing::Values(
        BadCase{"Empty", "", NotInstrument, "not a TONARE instrument"},
        BadCase{"OnlyBlankLines", "\n \n\t\n", NotInstrument, "not a TONARE instrument"},
        BadCase{"Words", "a nice pad sound", NotInstrument, "not a TONARE instrument"},
        BadCase{"AWebAddress", "https://example.org/#" + ExampleLine, NotInstrument, "not a TONARE instrument"},
        BadCase{"LowerCasePrefix", "tonare-1:" + Body, NotInstrument, "not a TONARE instrument"},
        BadCase{"PrefixOnly", "TONARE-", NotInstrument, "not a TONARE instrument"},
        BadCase{"NoColon", "TONARE-1" + Body, NotInstrument, "not a TONARE instrument"},
        BadCase{"VersionZero", "TONARE-0:" + Body, NotInstrument, "not a TONARE instrument"},
        BadCase{"VersionWithLeadingZero", "TONARE-01:" + Body, NotInstrument, "not a TONARE instrument"},
        BadCase{"VersionNotANumber", "TONARE-x:" + Body, NotInstrument, "not a TONARE instrument"},
        BadCase{"OneValueCharacterChanged", Replaced(ExampleLine, 40, 'B'), WrongChecksum, "damaged"},
        BadCase{"ChecksumCharacterChanged", Replaced(ExampleLine, 127, 'A'), WrongChecksum, "damaged"},
        BadCase{"PaddingBitsSet", Replaced(ExampleLine, 130, 'h'), WrongChecksum, "damaged"},
        BadCase{"StandardBase64Plus", Replaced(ExampleLine, 9, '+'), WrongChecksum, "damaged"},
        BadCase{"PaddingAdded", ExampleLine + "==", WrongChecksum, "damaged"},
        BadCase{"FullStopAfter", ExampleLine + ".", WrongChecksum, "damaged"},
        BadCase{"OneCharacterMore", ExampleLine + "A", WrongChecksum, "damaged"},
        BadCase{"TwoLinesRunTogether", ExampleLine + "\n" + ExampleLine, WrongChecksum, "damaged"},
        BadCase{"LastCharacterLost", ExampleLine.substr(0, 130), Truncated, "cut short"},
        BadCase{"ChecksumLost", ExampleLine.substr(0, 125), Truncated, "cut short"},
        BadCase{"HalfTheLine", ExampleLine.substr(0, 70), Truncated, "cut short"},
        BadCase{"PrefixAndVersionOnly", "TONARE-1:", Truncated, "cut short"},
        BadCase{"DetuneOf16", Detune16Line, OutOfRange, "\u201cOSC2 Detune\u201d is 16"},
        BadCase{"FilterInvertOf7", FilterInvert7Line, OutOfRange, "\u201cInvert\u201d of the \u201cFilter\u201d envelope is 7"},
        BadCase{"Version2", "TONARE-2:" + Body, Newer, "newer TONARE (format 2) and needs a newer TONARE"},
        BadCase{"Version2WithoutValues", "TONARE-2:", Newer, "needs a newer TONARE"},
        BadCase{"VersionOfThirtyDigits", "TONARE-123456789012345678901234567890:x", Newer, "needs a newer TONARE"}),
    BadName);

}  // namespace
