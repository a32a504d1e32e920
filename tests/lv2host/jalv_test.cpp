// The plugin in a real host, end to end: jalv runs it as a JACK client of
// PipeWire's JACK on a private PipeWire server; a JACK client plays MIDI note 69
// into it, stops it with Control Change 123 and records its two outputs. Each
// output sample times 32768 is the engine's sample of the offline render at the
// server's rate; from the stop's frame on, silence. Closing jalv's standard input
// ends it. The note sounds from the very frame the client sent it at.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ksynth.h"
#include "instrument/Instrument.h"
#include "lv2/ports.h"
#include "tests/support/jalv_host.h"
#include "tests/support/note_take.h"
#include "tests/support/sound_server.h"

namespace {

constexpr uint8_t MidiA4 = 69;   // the window's A4: octave index 4
constexpr uint8_t A4Octave = 4;
constexpr std::size_t SemitoneA = 9;
constexpr uint32_t SamplesPerFrame = 2;

// The recording leaves room for the note to come (it starts a moment before the note is
// sent), and holds the note up to the stop and a stretch of silence after it.
constexpr uint32_t LeadSeconds = 2;
constexpr uint32_t SilenceDivisor = 2;   // half a second of silence

Instrument Shaped() {
    Instrument instrument = DefaultInstrument;
    instrument.OscillatorCurves[0].Waveform[4] = 64;
    instrument.Osc2Detune = -1;
    return instrument;
}

struct JalvCase {
    const char* name;
    uint32_t rate;
    QStringList controls;   // jalv's -c symbol=value
    Instrument instrument;  // what those controls make of the default instrument
};

const JalvCase Cases[] = {
    {"DefaultInstrumentAtPipeWiresDefaultRate48000", 48000, {}, DefaultInstrument},
    {"ControlsSetAtTheProgramsRate44100", 44100, {"osc1_waveform_4=64", "osc2_detune=-1"}, Shaped()},
};

void PrintTo(const JalvCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<int32_t> A4Samples(const Instrument& instrument, uint32_t rate, uint32_t frames) {
    return tonare_test::OfflineNoteSamples(instrument, rate, SemitoneA, A4Octave, frames);
}

class Jalv : public ::testing::TestWithParam<JalvCase> {};

TEST_P(Jalv, NoteSoundsAsTheOfflineRenderAndAllSoundOffSilencesIt) {
    const JalvCase& c = GetParam();
    QStringList missing = tonare_test::JalvHost::MissingPrograms();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    tonare_test::SoundServer server(tonare_test::ServerKind::PipeWire, tmp.path(), c.rate);
    missing << server.MissingPrograms();
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.join(", ").toStdString();
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    tonare_test::JalvHost jalv(server.ClientEnvironment(), TONARE_LV2_BUNDLES);
    ASSERT_TRUE(jalv.Start(tonare_lv2::PluginUri, c.controls)) << jalv.Log().toStdString();

    // Stopped halfway through the note, where it still sounds.
    ksynth::BuildTables();
    ksynth::RateTables tables;
    tables.BuildRate(c.rate);
    const uint32_t stopAfter = ksynth::NoteFrames(c.instrument.Envelopes, tables.FramesPerTick) / 2;
    const uint32_t silence = c.rate / SilenceDivisor;
    const std::vector<int32_t> render = A4Samples(c.instrument, c.rate, stopAfter + silence);
    EXPECT_EQ(A4Samples(DefaultInstrument, c.rate, stopAfter + silence) != render, !c.controls.isEmpty())
        << "the controls change the sound, and nothing else does";
    const auto stop = render.begin() + std::ptrdiff_t{stopAfter} * SamplesPerFrame;
    ASSERT_TRUE(std::any_of(stop, render.end(), [](int32_t s) { return s != 0; }))
        << "the note still sounds where it is stopped";
    // What the host should play: the render up to the stop, silence from its frame.
    std::vector<int32_t> expected(render.begin(), stop);
    expected.resize(render.size(), 0);

    const uint32_t frames = LeadSeconds * c.rate + stopAfter + silence;
    const tonare_test::JackRecording take = tonare_test::PlayAndRecord(
        TONARE_JACK_NOTE_CLIENT, jalv, MidiA4, stopAfter, frames, tmp.filePath("take.f32"));
    ASSERT_TRUE(take.complete) << take.log.toStdString() << "\n--- jalv:\n" << jalv.Log().toStdString()
                               << server.Log().toStdString();
    EXPECT_EQ(take.rate, c.rate);

    const tonare_test::TakeCheck check = tonare_test::CheckTake(take.samples, expected);
    EXPECT_EQ(check.fractional, 0u) << "samples that are no engine sample / 32768";
    ASSERT_TRUE(check.sounded) << "jalv played nothing\n" << jalv.Log().toStdString();
    // The host played the note from the frame it came with: the graph has the host
    // between the note client's two halves, so no cycle lies between them.
    EXPECT_EQ(static_cast<int64_t>(check.noteFrame), take.noteFrame);
    ASSERT_TRUE(check.whole) << "the note came too late to be recorded whole";
    EXPECT_EQ(check.wrong, 0u) << "samples unlike the render (or not silent after the stop), the first at frame "
                               << check.firstWrong << " of the note, stopped at frame " << stopAfter;

    EXPECT_TRUE(jalv.Quit()) << "jalv did not end cleanly when its standard input closed\n"
                             << jalv.Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lv2Host, Jalv, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<JalvCase>& info) { return std::string(info.param.name); });

}  // namespace
