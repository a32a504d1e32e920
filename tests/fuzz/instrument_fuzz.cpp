// libFuzzer target for the instrument line. The input is read twice:
//   as text, which the reader must refuse with a named kind and a message, or
//   read into an instrument whose own line reads back to it; and
//   as the values of an instrument (each byte brought into its control's range,
//   missing bytes 0), whose line must read back to it exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "instrument/InstrumentText.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "instrument_fuzz: %s\n", what);
    std::abort();
}

constexpr int DetuneSpan = MaxOsc2Detune - MinOsc2Detune + 1;
constexpr std::size_t InvertField = 8;

// The instrument the input's first bytes stand for.
Instrument FromBytes(const uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto next = [&] { return at < size ? data[at++] : uint8_t{0}; };
    Instrument instrument{};
    for (OscillatorShape& shape : instrument.OscillatorCurves) {
        for (uint8_t& point : shape.Waveform) point = next();
        for (uint8_t& point : shape.Strength) point = next();
    }
    for (ksynth::EnvelopeParams& envelope : instrument.Envelopes) {
        for (std::size_t f = 0; f < ksynth::EnvelopeFields.size(); ++f) {
            const uint8_t byte = next();
            envelope.*ksynth::EnvelopeFields[f] = f < InvertField ? byte : (byte & 1 ? BoxChecked : BoxUnchecked);
        }
    }
    instrument.Osc2Detune = static_cast<int8_t>(next() % DetuneSpan + MinOsc2Detune);
    return instrument;
}

const Instrument* Read(const InstrumentTextResult& result) { return std::get_if<Instrument>(&result); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const InstrumentTextResult read = InstrumentFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const Instrument* instrument = Read(read)) {
        const InstrumentTextResult again = InstrumentFromText(InstrumentToText(*instrument));
        if (Read(again) == nullptr || !(*Read(again) == *instrument)) Fail("a line read in does not read back from its own line");
    } else {
        const InstrumentTextFailure& failure = std::get<InstrumentTextFailure>(read);
        if (failure.Kind >= InstrumentTextError::InstrumentTextErrorCount) Fail("a failure of no kind");
        if (failure.Message.empty()) Fail("a failure without a message");
    }

    const Instrument made = FromBytes(data, size);
    const std::string line = InstrumentToText(made);
    const InstrumentTextResult back = InstrumentFromText(line);
    if (Read(back) == nullptr) Fail("the line of an instrument is refused");
    if (!(*Read(back) == made)) Fail("the line of an instrument reads back as another");
    return 0;
}
