// The plugin through lilv, as a host runs it, against the engine driven by the
// same notes, stops and edits at the same frames: rates, ragged blocks, Note Off
// in both settings, bad MIDI and bad control values, two instances at once.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ksynth.h"
#include "engine/offline.h"
#include "instrument/Instrument.h"
#include "lv2/ports.h"
#include "tests/lv2/lilv_host.h"

namespace {

using namespace tonare_lv2;
using lv2_host::AtomEvent;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

using Bytes = std::vector<uint8_t>;
// The status byte is 0x90 ORed with the channel, so channel 3 gives 0x93.
Bytes NoteOn(int note, int velocity = 100, int channel = 0) {
    return {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)};
}
// Always channel 0 with release velocity 64.
Bytes NoteOff(int note) { return {0x80, static_cast<uint8_t>(note), 64}; }
// Builds a control change with value 0 (number 120 or 123 in the cases below).
Bytes Controller(int number, int channel = 0) {
    return {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(number), 0};
}

// What the host sends: an atom at an absolute frame, or a control value before a block.
struct Send {
    // Absolute frame from the start of the run; Player turns it into an offset within its block.
    uint32_t Frame;
    Bytes Message;
    std::string Type = {};   // empty: a MIDI event
};
struct ControlSet {
    // Applied before the block that starts at this frame, because Player cuts a block there.
    uint32_t Frame;
    unsigned Control;   // from the first instrument port
    float Sent;
    // What the reference engine receives in place of Sent. For NoteOffControl it is ignored.
    int Effective;      // what a musician means by it
};
// What is heard from a frame on: a MIDI note as the window's key for it, or silence.
struct Heard {
    uint32_t Frame;
    // Heard entries are in frame order; Reference walks them with a single cursor.
    int MidiNote;   // Silence: none
};
constexpr int Silence = -1;

struct PlayCase {
    std::string Name;
    double Rate;
    // Block sizes cycle through this list, e.g. {256, 1000} gives 256, 1000, 256 and so on.
    std::vector<uint32_t> Blocks;   // sizes, repeated; also split where a control changes
    uint32_t Frames;
    std::vector<Send> Sends;
    std::vector<Heard> Expected;
    std::vector<ControlSet> Controls = {};
    Instrument Start = DefaultInstrument;
};

// Lets gtest print a case by its name alone.
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.Name; }

// A control's effective value written into an instrument, as the window's edit would.
void SetInstrumentValue(Instrument& instrument, unsigned control, int value) {
    // The note-off setting is no part of an instrument, so the reference ignores it.
    if (control == NoteOffControl) return;
    if (control == TextDetuneAt) {
        instrument.Osc2Detune = static_cast<int8_t>(value);
    } else if (control >= TextEnvelopesAt) {
        // Fields are laid out per envelope, EnvelopeFieldCount at a time. Example:
        // VolumeStep2Length gives at = 2, which is envelope 0, field 2. FilterStep1Value is
        // envelope 4, field 1.
        const unsigned at = control - TextEnvelopesAt;
        // Fields from InvertField on are check boxes: any nonzero value counts as checked.
        const bool box = at % EnvelopeFieldCount >= InvertField;
        instrument.Envelopes[at / EnvelopeFieldCount].*ksynth::EnvelopeFields[at % EnvelopeFieldCount] =
            box ? (value != 0 ? BoxChecked : BoxUnchecked) : static_cast<uint8_t>(value);
    } else {
        // Each oscillator curve takes 18 controls, 9 waveform points and then 9 strength points.
        // Example: Osc2Waveform1 = 19 gives curve 1, 19 % 18 = 1 < 9, so Waveform[1].
        OscillatorShape& shape = instrument.OscillatorCurves[control / 18];
        (control % 18 < 9 ? shape.Waveform : shape.Strength)[control % 9] = static_cast<uint8_t>(value);
    }
}

// Copies the instrument's note curves and detune into voice 0. Each curve slot is split into a
// curve index (slot / 2) and a half (slot % 2). A value is stored only when load() shows it
// differs.
void ShapeVoice(ksynth::Engine& engine, const Instrument& instrument) {
    ksynth::VoiceState& voice = engine.Voices[0];
    const ksynth::NoteInstrument note = NoteInstrumentOf(instrument);
    for (unsigned curve = 0; curve < ksynth::CurveSlotCount; ++curve) {
        for (unsigned p = 0; p < ksynth::CurvePointCount; ++p) {
            auto& point = voice.Curve(curve / 2, curve % 2)[p];
            if (point.load() != note.Curves[curve][p]) point = note.Curves[curve][p];
        }
    }
    if (voice.Osc2Detune.load() != instrument.Osc2Detune) voice.Osc2Detune = instrument.Osc2Detune;
}

// The expected frames, interleaved left and right: an engine at the rate, a key's
// note start at each heard note, frozen and silent at each silence, edits applied
// at their frames (curves and detune at once, envelopes at the next note).
std::vector<int16_t> Reference(const PlayCase& c) {
    // The tables are built before an engine exists, as the other tests here also do.
    ksynth::BuildTables();
    auto engine = std::make_unique<ksynth::Engine>(static_cast<uint32_t>(c.Rate));
    Instrument instrument = c.Start;
    // The buffer is interleaved stereo and starts at zero, so frames rendered while silent stay
    // zero.
    std::vector<int16_t> out(2 * std::size_t{c.Frames}, 0);
    bool playing = false;
    uint32_t at = 0;
    // Renders from at up to frame only while a note plays. Otherwise at just moves on, leaving
    // zeros, and the engine's state is frozen until the next note.
    const auto playTo = [&](uint32_t frame) {
        if (playing && frame > at) engine->Render(reinterpret_cast<uint8_t*>(out.data() + 2 * std::size_t{at}), frame - at);
        at = std::max(at, frame);
    };
    std::size_t nextControl = 0;
    std::size_t nextHeard = 0;
    while (nextControl < c.Controls.size() || nextHeard < c.Expected.size()) {
        const bool control = nextControl < c.Controls.size() &&
                             (nextHeard >= c.Expected.size() || c.Controls[nextControl].Frame <= c.Expected[nextHeard].Frame);
        if (control) {
            const ControlSet& set = c.Controls[nextControl++];
            playTo(set.Frame);
            SetInstrumentValue(instrument, set.Control, set.Effective);
            ShapeVoice(*engine, instrument);
        } else {
            const Heard& heard = c.Expected[nextHeard++];
            playTo(heard.Frame);
            playing = heard.MidiNote != Silence;
            if (playing) {
                ShapeVoice(*engine, instrument);
                // The MIDI note is split into semitone and octave. Example: 69 gives NoteTable[69
                // % 12 = 9] and octave 69 / 12 - 1 = 4.
                const uint8_t note = ksynth::NoteTable[static_cast<std::size_t>(heard.MidiNote % 12)];
                engine->StartNote(engine->NoteToPhaseStep(note, static_cast<uint8_t>(heard.MidiNote / 12 - 1)),
                                  instrument.Envelopes);
            }
        }
    }
    // Renders the tail after the last event up to the case's length.
    playTo(c.Frames);
    return out;
}

void SetInstrument(lv2_host::Instance& instance, const Instrument& instrument) {
    // Every instrument control is set from the starting instrument; the note-off control keeps the
    // instance's default.
    for (unsigned control = 0; control < NoteOffControl; ++control)
        instance.SetControl(FirstInstrumentPort + control, static_cast<float>(ControlValueOf(instrument, control)));
}

// Runs a case's blocks on an instance, one block per call of step (for interleaving).
class Player {
public:
    // Only a reference to the case is kept, so the case must outlive the Player.
    Player(lv2_host::Host& host, const PlayCase& c) : case_(c), instance_(host, c.Rate) {
        SetInstrument(instance_, c.Start);
    }
    bool Loaded() const { return instance_.Loaded(); }
    bool Done() const { return at_ >= case_.Frames; }
    void Step() {
        // Applies every control due at or before this block's start. This also means the clip on
        // the next line never yields a zero-length block.
        while (nextControl_ < case_.Controls.size() && case_.Controls[nextControl_].Frame <= at_) {
            const ControlSet& set = case_.Controls[nextControl_++];
            instance_.SetControl(FirstInstrumentPort + set.Control, set.Sent);
        }
        // The next size in the cycle, cut to the frames left and then to the next control's frame.
        // Example: with {517} and a control at 10000, 19 blocks reach 9823 and the next one is 177
        // frames.
        uint32_t size = std::min(case_.Blocks[block_++ % case_.Blocks.size()], case_.Frames - at_);
        if (nextControl_ < case_.Controls.size()) size = std::min(size, case_.Controls[nextControl_].Frame - at_);
        std::vector<AtomEvent> events;
        // Only sends inside [at_, at_ + size) go into this block, as offsets from its start; sends
        // at or past Frames are never sent.
        for (const Send& send : case_.Sends)
            if (send.Frame >= at_ && send.Frame < at_ + size) events.push_back({send.Frame - at_, send.Message, send.Type});
        instance_.Run(size, events);
        at_ += size;
    }
    const lv2_host::Instance& Instance() const { return instance_; }

private:
    const PlayCase& case_;
    lv2_host::Instance instance_;
    std::size_t nextControl_ = 0;
    std::size_t block_ = 0;
    uint32_t at_ = 0;
};

// Every output sample times 32768 is the expected integer, exactly.
void ExpectSamples(const lv2_host::Instance& instance, const std::vector<int16_t>& expected) {
    // ASSERT and FAIL return from this function, so only the first mismatching sample is reported.
    ASSERT_EQ(2 * instance.Left().size(), expected.size());
    ASSERT_EQ(instance.Right().size(), instance.Left().size());
    for (std::size_t frame = 0; frame < instance.Left().size(); ++frame) {
        for (int side = 0; side < 2; ++side) {
            const float sample = (side == 0 ? instance.Left() : instance.Right())[frame];
            const float scaled = sample * 32768.0f;
            // Both sides are compared as floats after scaling, with no tolerance.
            if (scaled != static_cast<float>(expected[2 * frame + side])) {
                FAIL() << "frame " << frame << (side == 0 ? " left: " : " right: ") << sample << " x 32768 = " << scaled
                       << ", expected " << expected[2 * frame + side];
            }
        }
    }
}

bool AnySound(const std::vector<int16_t>& samples) {
    return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
}

class Plays : public testing::TestWithParam<PlayCase> {};

// Each case gets its own host, so no URID or instance state carries over from another case.
TEST_P(Plays, AsTheEngineDoes) {
    const PlayCase& c = GetParam();
    lv2_host::Host host;
    Player player(host, c);
    ASSERT_TRUE(player.Loaded());
    while (!player.Done()) player.Step();
    const std::vector<int16_t> expected = Reference(c);
    const bool notes = std::any_of(c.Expected.begin(), c.Expected.end(), [](const Heard& h) { return h.MidiNote != Silence; });
    // Guards against a case whose reference is all zeros yet still matches a silent plugin.
    EXPECT_EQ(AnySound(expected), notes) << "a case that plays nothing proves nothing";
    ExpectSamples(player.Instance(), expected);
}

constexpr uint32_t Second44 = 44100;

// Control numbers by the line's layout.
constexpr unsigned Osc2Waveform1 = 2 * 9 + 1;                   // default 128
constexpr unsigned Osc1Waveform3 = 3;                           // default 0
constexpr unsigned VolumeStep2Length = TextEnvelopesAt + 2;     // default 80
// The invert box of envelope 0.
constexpr unsigned VolumeInvert = TextEnvelopesAt + unsigned{InvertField};
constexpr unsigned VolumeRepeat = TextEnvelopesAt + unsigned{RepeatField};
// Step 1's value in envelope 4.
constexpr unsigned FilterStep1Value = TextEnvelopesAt + 4 * EnvelopeFieldCount + 1;

// The control is set at frame 0 with the note at frame 0, so the reference applies the edit before
// the note starts.
PlayCase BadControl(const std::string& name, unsigned control, float sent, int effective) {
    return {name, 44100, {512}, 20000, {{0, NoteOn(69)}}, {{0, 69}}, {{0, control, sent, effective}}};
}

// Whether the note stops is given only by the heard list, since the reference ignores the note-off
// control's effective value.
PlayCase NoteOffCase(const std::string& name, float setting, bool stops) {
    std::vector<Heard> heard = {{0, 69}};
    if (stops) heard.push_back({20000, Silence});
    return {name, 44100, {512}, 30000, {{0, NoteOn(69)}, {20000, NoteOff(69)}}, heard, {{0, NoteOffControl, setting, 0}}};
}

// Differs from the default in two curves, two envelopes and detune, so a mixed-up instance would
// not match.
Instrument Other() {
    Instrument other = DefaultInstrument;
    other.OscillatorCurves[0].Waveform = {0, 40, 200, 90, 255, 10, 128, 60, 0};
    other.OscillatorCurves[1].Strength = {100, 255, 80, 255, 0, 255, 30, 255, 100};
    other.Envelopes[0] = {5, 200, 30, 120, 40, 0, 0, 0, 0, BoxChecked};
    other.Envelopes[3] = {10, 128, 10, 0, 0, 0, 0, 0, BoxChecked, 0};
    other.Osc2Detune = -1;
    return other;
}

INSTANTIATE_TEST_SUITE_P(Cases, Plays, testing::Values(
    PlayCase{"A440At44100", 44100, {512}, Second44, {{0, NoteOn(69)}}, {{0, 69}}},
    PlayCase{"A440At48000RaggedBlocks", 48000, {1, 7, 64, 333, 960, 1024, 4096, 13}, 48000, {{1000, NoteOn(69)}}, {{1000, 69}}},
    PlayCase{"A440At96000RaggedBlocks", 96000, {2048, 1, 1919, 4097}, 96000, {{5, NoteOn(69)}}, {{5, 69}}},
    PlayCase{"LowestRate", 22050, {300}, 22050, {{0, NoteOn(12)}}, {{0, 12}}},
    PlayCase{"HighestRate", 192000, {8192, 17}, 60000, {{3, NoteOn(107)}}, {{3, 107}}},
    PlayCase{"OneFrameBlocksAcrossTicks", 48000, {1}, 3000, {{10, NoteOn(60)}}, {{10, 60}}},
    PlayCase{"OtherInstrument", 48000, {700}, 48000, {{0, NoteOn(45)}}, {{0, 45}}, {}, Other()},
    PlayCase{"StopThenSecondNote", 44100, {256, 1000}, 60000,
             {{100, NoteOn(69)}, {30000, Controller(123)}, {40000, NoteOn(60)}}, {{100, 69}, {30000, Silence}, {40000, 60}}},
    PlayCase{"AllSoundOffOnChannel4", 48000, {480}, 20000, {{0, NoteOn(57)}, {12345, Controller(120, 3)}},
             {{0, 57}, {12345, Silence}}},
    PlayCase{"SecondKeyChangesPitchAtOnce", 44100, {441}, 20000, {{0, NoteOn(69)}, {5000, NoteOn(81)}}, {{0, 69}, {5000, 81}}},
    NoteOffCase("NoteOffStops", 0, true),
    NoteOffCase("NoteOffHolds", 1, false),
    NoteOffCase("NoteOffSettingNaNStops", NaN, true),
    NoteOffCase("NoteOffSettingAboveHolds", 5, false),
    PlayCase{"VelocityZeroStops", 44100, {512}, 30000, {{0, NoteOn(69)}, {20000, NoteOn(69, 0)}}, {{0, 69}, {20000, Silence}}},
    PlayCase{"NoteOffOfAnotherNoteKeepsPlaying", 44100, {512}, 30000, {{0, NoteOn(69)}, {20000, NoteOff(60)}}, {{0, 69}}},
    PlayCase{"NoteOffOfTheFirstAfterASecondKey", 44100, {512}, 30000,
             {{0, NoteOn(69)}, {5000, NoteOn(72)}, {10000, NoteOff(69)}, {15000, NoteOff(72)}},
             {{0, 69}, {5000, 72}, {15000, Silence}}},
    PlayCase{"NoteOffAfterAStopThenANote", 44100, {512}, 30000,
             {{0, NoteOn(69)}, {5000, Controller(123)}, {6000, NoteOff(69)}, {8000, NoteOn(60)}, {9000, NoteOff(69)}},
             {{0, 69}, {5000, Silence}, {8000, 60}}},
    PlayCase{"MessagesThatAreNotNotesAreIgnored", 44100, {512}, 20000,
             {{0, {69, 100}}, {1, {0x90, 69}}, {2, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {3, NoteOn(69), LV2_ATOM__Int},
              {4, NoteOn(5)}, {5, {0xC0, 5}}, {6, {0x90, 69, 100, 0}}, {7, {}}, {2000, NoteOn(69)},
              {3000, {0x90, 0xC5, 100}}, {3001, {0xB0, 123}}, {3002, Controller(123), LV2_ATOM__Chunk}, {3003, NoteOn(120)},
              {3004, {0x80, 69}}, {3005, {0xFF}}},
             {{2000, 69}}},
    PlayCase{"CurveAndDetuneEditsFromTheNextRun", 44100, {500}, 30000, {{0, NoteOn(69)}},
             {{0, 69}}, {{10000, Osc1Waveform3, 17, 17}, {20000, TextDetuneAt, -2, -2}}},
    PlayCase{"EnvelopeEditAtTheNextNote", 44100, {500}, 40000, {{0, NoteOn(69)}, {30000, NoteOn(69)}},
             {{0, 69}, {30000, 69}}, {{5000, VolumeStep2Length, 20, 20}, {6000, VolumeRepeat, 1, 1}}},
    PlayCase{"EditsWhileSilentAreHeardAtTheNote", 48000, {480}, 20000, {{5000, NoteOn(69)}},
             {{5000, 69}}, {{1000, Osc2Waveform1, 3, 3}, {2000, VolumeInvert, 1, 1}}},
    BadControl("PointAboveRange", Osc2Waveform1, 300, 255),
    BadControl("PointBelowRange", Osc2Waveform1, -5, 0),
    BadControl("PointFractionDown", Osc2Waveform1, 100.4f, 100),
    BadControl("PointFractionHalfUp", Osc2Waveform1, 100.5f, 101),
    BadControl("PointNaNIsDefault", Osc2Waveform1, NaN, 128),
    BadControl("PointPlusInfinity", Osc2Waveform1, Infinity, 255),
    BadControl("PointMinusInfinity", Osc2Waveform1, -Infinity, 0),
    BadControl("DetuneBelowRange", TextDetuneAt, -20, -16),
    BadControl("DetuneAboveRange", TextDetuneAt, 99, 15),
    BadControl("DetuneFraction", TextDetuneAt, -2.6f, -3),
    BadControl("DetuneNaNIsDefault", TextDetuneAt, NaN, 0),
    BadControl("DetuneMinusInfinity", TextDetuneAt, -Infinity, -16),
    BadControl("ToggleFractionRoundsUp", VolumeInvert, 0.7f, 1),
    BadControl("ToggleAboveRange", VolumeInvert, 7, 1),
    BadControl("ToggleBelowRange", VolumeInvert, -3, 0),
    BadControl("ToggleInfinity", VolumeRepeat, Infinity, 1),
    BadControl("StepValueAboveRange", FilterStep1Value, 1000, 255)),
    [](const testing::TestParamInfo<PlayCase>& info) { return info.param.Name; });

// The first note after instantiation is the offline render of the note, at each rate.
TEST(Plugin, FirstNoteIsTheOfflineRender) {
    // One host serves all three rates, so the URID map is shared across the instances.
    lv2_host::Host host;
    for (const uint32_t rate : {44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        lv2_host::Instance instance(host, rate);
        ASSERT_TRUE(instance.Loaded());
        // Two silent blocks of 1000 and 3000 frames, with the note 17 frames into the second
        // block, which is frame 1017 overall.
        instance.Run(1000);
        instance.Run(3000, {{17, NoteOn(69)}});
        for (int block = 0; block < 20; ++block) instance.Run(777);
        ksynth::BuildTables();
        const ksynth::Engine tables(rate);
        ksynth::OfflineNote note(NoteInstrumentOf(DefaultInstrument), tables.NoteToPhaseStep(ksynth::NoteTable[9], 4), rate);
        // Total length is 1000 + 3000 + 20 * 777 = 19540 frames. The offline note fills frames
        // 1017 to the end, and everything before stays zero.
        std::vector<int16_t> expected(2 * instance.Left().size(), 0);
        note.Render(reinterpret_cast<uint8_t*>(expected.data() + 2 * (1000 + 17)),
                    static_cast<uint32_t>(instance.Left().size() - 1017));
        ExpectSamples(instance, expected);
    }
}

// Two instances, each with its own rate, instrument and blocks, run in turn.
TEST(Plugin, TwoInstancesInterleavedKeepTheirOwnSound) {
    const PlayCase first{"first", 44100, {300, 41}, 40000, {{0, NoteOn(69)}, {25000, NoteOff(69)}}, {{0, 69}, {25000, Silence}}};
    const PlayCase second{"second", 48000, {517}, 40000, {{100, NoteOn(60)}, {20000, NoteOn(64)}}, {{100, 60}, {20000, 64}},
                          {{10000, Osc1Waveform3, 99, 99}}, Other()};
    lv2_host::Host host;
    // Both players share one host and step in turn, one block each, so each instance's state must
    // survive the other's runs.
    Player a(host, first);
    Player b(host, second);
    ASSERT_TRUE(a.Loaded() && b.Loaded());
    while (!a.Done() || !b.Done()) {
        if (!a.Done()) a.Step();
        if (!b.Done()) b.Step();
    }
    ExpectSamples(a.Instance(), Reference(first));
    ExpectSamples(b.Instance(), Reference(second));
}

// Event stamps before the block's last event or past its end play at the nearest frame.
TEST(Plugin, StampsOutsideTheBlockPlayAtItsEdges) {
    lv2_host::Host host;
    lv2_host::Instance instance(host, 44100);
    // The stamp -7 follows the stop in buffer order, so it plays at frame 100 after the stop.
    instance.Run(500, {{100, Controller(123)}, {-7, NoteOn(69)}});   // the note after the stop: at frame 100
    instance.Run(500, {{1000000, Controller(123)}});                  // at the block's end
    instance.Run(500);
    // The reference for all three blocks: the note from 100, silence from 500 + 500 = 1000.
    const PlayCase same{"same", 44100, {500}, 1500, {}, {{100, 69}, {1000, Silence}}};
    ExpectSamples(instance, Reference(same));
}

// A sequence whose size claims more than an event holds, or events cut short, end the walk.
TEST(Plugin, SequencesCutShortAreReadNoFurther) {
    lv2_host::Host host;
    lv2_host::Instance instance(host, 44100);
    instance.Prepare(256, {{0, NoteOn(69)}});
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(instance.SequenceBuffer().data());
    // The first event header sits right after the 16-byte sequence header.
    auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
    event->body.size = 1u << 30;   // the event runs past the sequence
    instance.RunPrepared(256);
    instance.Collect(256);
    instance.Prepare(256, {{0, NoteOn(69)}});
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body) + 4;   // half an event header
    instance.RunPrepared(256);
    instance.Collect(256);
    instance.Prepare(256, {{0, NoteOn(69)}});
    sequence->atom.size = 3;   // less than a sequence header
    instance.RunPrepared(256);
    instance.Collect(256);
    // Three blocks of 256 frames, all of them expected silent.
    ExpectSamples(instance, std::vector<int16_t>(2 * 768, 0));
}

TEST(Plugin, RatesOutsideTheEngineAreRefused) {
    lv2_host::Host host;
    // Each of these rates must be refused at instantiation, leaving Loaded() false.
    for (const double rate : {22049.0, 192001.0, 0.0, -44100.0, double{NaN}, double{Infinity}}) {
        lv2_host::Instance instance(host, rate);
        EXPECT_FALSE(instance.Loaded()) << rate;
    }
    // The edges 22050 and 192000 are accepted, so the accepted range includes both ends.
    for (const double rate : {22050.0, 44100.0, 88200.0, 192000.0}) {
        lv2_host::Instance instance(host, rate);
        EXPECT_TRUE(instance.Loaded()) << rate;
    }
}

// The DSP needs no display and brings no GUI or sound library into the host.
TEST(Plugin, LoadsNeitherQtNorSdlNorAlsa) {
    lv2_host::Host host;
    lv2_host::Instance instance(host, 48000);
    ASSERT_TRUE(instance.Loaded());
    // One block is run before reading the maps, so the check covers what the plugin loads while
    // running, not just at instantiation.
    instance.Run(64, {{0, NoteOn(69)}});
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool plugin = false;
    while (std::getline(maps, line)) {
        // The check that the plugin's own object is mapped keeps the library checks from passing
        // on a process that never loaded it.
        plugin = plugin || line.find("tonare.lv2/tonare.so") != std::string::npos;
        for (const char* library : {"libQt", "libSDL", "libasound"}) EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
    EXPECT_TRUE(plugin);
}

}  // namespace
