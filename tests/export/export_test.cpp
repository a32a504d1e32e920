// Note export: the file holds exactly what a first key press renders, lasts as
// the length rule says, decodes the same from WAV and FLAC, leaves the live
// engine state as it was, gets the mode the umask gives a new file, and leaves
// nothing behind when it cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ios>
#include <string>

#include "export/note_export.h"
#include "tests/export/export_support.h"

namespace {

using namespace export_support;
using namespace soundexport;

// No device plays in these tests: the guard only runs the work.

constexpr NoteChoice A4{9, 4};   // NoteTable 184 at octave index 4: 440 Hz

// An instrument's line as the window passes it (docs/instrument-line.md's example); the
// export keeps it as it is.
const std::string ExampleLine =
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAAAAD_HMvbbg";

// One exact-sample case: the name becomes the test name's suffix, `edit` turns the default
// instrument into the one under test, and `frames` is the length the written file must report and
// the render must match.
struct InstrumentCase {
    const char* name;
    std::function<void(NoteInstrument&)> edit;
    NoteChoice note;
    uint32_t frames;   // ticks worked out by hand x 882
};

// Gives each instantiated case its `name`, so a failure names the instrument case rather than an
// index.
std::string CaseName(const testing::TestParamInfo<InstrumentCase>& info) { return info.param.name; }

// Builds the tables before every case, since each case looks up `NoteTable` and renders a note.
class ExactSamples : public testing::TestWithParam<InstrumentCase> {
protected:
    void SetUp() override { BuildTables(); }
};

// Renders through the export path, writes a WAV, reads it back with libsndfile, and compares it
// sample by sample with `KeyPressFrames`, the render a first key press gives for the same
// instrument and phase step.
TEST_P(ExactSamples, FileHoldsTheFirstKeyPressRenderAndTheLiveStateStays) {
    const InstrumentCase& c = GetParam();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    NoteInstrument instrument = DefaultNoteInstrument();
    c.edit(instrument);

    // A live note is set up before the snapshot, so the engine fields hold a sounding state that a
    // careless export render could overwrite.
    SetUpLiveNote();
    const std::vector<int64_t> live = EngineFields();
    const std::vector<int16_t> samples = RenderNote(instrument, c.note);
    // The check comes right after `RenderNote` and before any file work, so a changed field points
    // at the render itself.
    EXPECT_EQ(EngineFields(), live) << "the export changed the live engine state";

    const auto path = folder.Path() / "note.wav";
    // `Reason` is only streamed when the outcome is not `Written`, to show why the write failed.
    const ExportResult result = WriteNote(samples, c.note, ExampleLine, path.string(), FileFormat::Wav);
    ASSERT_EQ(result.Outcome, ExportOutcome::Written) << result.Reason;
    const SoundFile file = ReadSoundFile(path);
    ASSERT_TRUE(file.Opened);
    // The frame count comes from the file's header as decoded. For Default it is 80 × 882 = 70560.
    EXPECT_EQ(file.Info.frames, c.frames);

    // The semitone picks the note byte from `NoteTable`. With the octave index it gives the same
    // phase step a key press would use, so `expected` does not depend on the export code.
    const uint8_t noteByte = NoteTable[c.note.Semitone];
    const std::vector<int16_t> expected = KeyPressFrames(instrument, NoteToPhaseStep(noteByte, c.note.OctaveIndex), c.frames);
    // Two silent renders would match trivially, so the reference must hold sound for the
    // comparison to mean anything.
    ASSERT_FALSE(IsSilent(expected));
    // Sizes are checked first, so the scan below never reads past either vector.
    ASSERT_EQ(file.Samples.size(), expected.size());
    // Walks forward to the first differing sample, so a failure reports where the file and the
    // reference part rather than only that they differ.
    std::size_t first = 0;
    while (first < expected.size() && file.Samples[first] == expected[first]) ++first;
    EXPECT_EQ(first, expected.size()) << "first different sample at " << first;
}

// Each `frames` value is ticks × 882. For example, 128 ticks gives 112896 frames, and 50 ticks
// gives 44100 frames, one second at the 44100 Hz the files use.
INSTANTIATE_TEST_SUITE_P(
    Instruments, ExactSamples,
    testing::Values(
        // Volume falls to 0 over 80 ticks.
        InstrumentCase{"Default", [](NoteInstrument&) {}, A4, 80 * 882},
        // Repeating volume: until the longest envelope (Oscillator 1, 128 ticks) has run.
        InstrumentCase{"RepeatOnVolume", [](NoteInstrument& i) { i.Envelopes[0].Repeat = 255; }, A4, 128 * 882},
        // Nothing moves: the volume holds 255, the note lasts the shortest second.
        InstrumentCase{"AllLengthsZero",
                       [](NoteInstrument& i) {
                           // Zero step lengths on every envelope leave nothing to wait for, so the
                           // note falls back to the 50-tick minimum.
                           for (EnvelopeParams& e : i.Envelopes) {
                               e.Step1Length = e.Step2Length = e.Step3Length = e.Step4Length = 0;
                           }
                       },
                       A4, 50 * 882},
        // Inverted volume rises to 255 and stays: the longest envelope again.
        InstrumentCase{"InvertOnVolume", [](NoteInstrument& i) { i.Envelopes[0].Invert = 255; }, A4, 128 * 882},
        InstrumentCase{"DetuneMinus16", [](NoteInstrument& i) { i.Osc2Detune = -16; }, NoteChoice{1, 2}, 80 * 882},
        InstrumentCase{"Detune15", [](NoteInstrument& i) { i.Osc2Detune = 15; }, NoteChoice{11, 7}, 80 * 882},
        InstrumentCase{"EditedCurves",
                       [](NoteInstrument& i) {
                           // Each curve gets nine points. The volume envelope keeps its default,
                           // so the length stays at Default's 80 ticks.
                           i.Curves[Osc1WaveformCurve] = {10, 200, 30, 180, 50, 160, 70, 140, 90};
                           // Strength points alternate between full and zero, so the render passes
                           // through large jumps that an off-by-one curve index would show.
                           i.Curves[Osc1StrengthCurve] = {255, 0, 255, 0, 255, 0, 255, 0, 255};
                           i.Curves[Osc2WaveformCurve] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
                           i.Curves[Osc2StrengthCurve] = {40, 80, 120, 160, 200, 240, 200, 160, 120};
                           // The step pairs here last 20 + 20 = 40 ticks, ending at 0, which is
                           // shorter than the volume's 80 ticks, so the case's length is
                           // unchanged.
                           i.Envelopes[4] = {20, 255, 20, 0, 0, 0, 0, 0, 255, 0};   // the filter moves too
                       },
                       NoteChoice{0, 0}, 80 * 882}),
    CaseName);

// One length case: an edit of the default instrument and the tick count `NoteTicks` must give for
// it.
struct LengthCase {
    const char* name;
    std::function<void(NoteInstrument&)> edit;
    uint32_t ticks;
};

class LengthRule : public testing::TestWithParam<LengthCase> {};

// Checks the tick count and the frame count together, so the 882 factor is pinned down as well as
// the tick rule.
TEST_P(LengthRule, FramesAreTicksTimes882) {
    BuildTables();
    NoteInstrument instrument = DefaultNoteInstrument();
    GetParam().edit(instrument);
    EXPECT_EQ(NoteTicks(instrument.Envelopes), GetParam().ticks);
    EXPECT_EQ(NoteFrames(instrument.Envelopes), GetParam().ticks * 882u);
}

// The ten braced values read as four step length/value pairs, then Invert, then Repeat, as the
// cases bear out: {10, 255, 20, 100, 0, 50, 30, 0, …} lasts 10 + 20 + 0 + 30 = 60 ticks and ends
// at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthRule,
    testing::Values(
        LengthCase{"DefaultEndsWhereVolumeReaches0", [](NoteInstrument&) {}, 80},
        LengthCase{"RepeatOnVolumeRunsTheLongestEnvelope",
                   [](NoteInstrument& i) { i.Envelopes[0].Repeat = 255; }, 128},
        LengthCase{"VolumeEndingAt0InItsLastStep",
                   [](NoteInstrument& i) { i.Envelopes[0] = {10, 255, 20, 100, 0, 50, 30, 0, 0, 0}; }, 60},
        // The last step of nonzero length is step 2, at 100: the note does not end.
        LengthCase{"VolumeHoldingAfterALaterZeroLengthStep",
                   [](NoteInstrument& i) { i.Envelopes[0] = {10, 255, 20, 100, 0, 0, 0, 0, 0, 0}; }, 128},
        LengthCase{"InvertedVolumeEndingAt255Gives0",
                   [](NoteInstrument& i) { i.Envelopes[0] = {0, 0, 40, 255, 0, 0, 0, 0, 255, 0}; }, 40},
        LengthCase{"ShortEnvelopesLastOneSecond",
                   [](NoteInstrument& i) {
                       // Every envelope lasts 5 + 5 = 10 ticks and holds at 100. The longest
                       // envelope is then 10 ticks, below the 50-tick minimum, so the note lasts
                       // 50.
                       for (EnvelopeParams& e : i.Envelopes) e = {5, 200, 5, 100, 0, 0, 0, 0, 0, 0};
                   },
                   50},
        LengthCase{"LongestNoteByItsVolume",
                   [](NoteInstrument& i) { i.Envelopes[0] = {255, 200, 255, 100, 255, 50, 255, 0, 0, 0}; }, 1020},
        LengthCase{"LongestNoteByAnotherEnvelope",
                   [](NoteInstrument& i) {
                       // A repeating volume never ends the note by itself, so the length comes
                       // from the longest envelope.
                       i.Envelopes[0].Repeat = 255;
                       // Four steps of 255 ticks make envelope 3 the longest, at 4 × 255 = 1020
                       // ticks.
                       i.Envelopes[3] = {255, 1, 255, 2, 255, 3, 255, 4, 0, 0};
                   },
                   1020},
        LengthCase{"VolumeAt0FromTheStart",
                   [](NoteInstrument& i) { i.Envelopes[0] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }, 0}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// A volume envelope whose render carries no sound, to be set on the default instrument.
struct SilentCase {
    const char* name;
    EnvelopeParams volume;
};

class SilentNote : public testing::TestWithParam<SilentCase> {};

// A silent note must come back as `Silent`, and the folder must stay empty, not even holding a
// temporary file.
TEST_P(SilentNote, WritesNothing) {
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    NoteInstrument instrument = DefaultNoteInstrument();
    instrument.Envelopes[0] = GetParam().volume;
    const std::vector<int16_t> samples = RenderNote(instrument, A4);
    const ExportResult result = WriteNote(samples, A4, ExampleLine, (folder.Path() / "silent.wav").string(), FileFormat::Wav);
    EXPECT_EQ(result.Outcome, ExportOutcome::Silent);
    EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentNote,
    testing::Values(SilentCase{"AllLengthsZeroAtValue0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    // Repeating at 0: a second of silence.
                    SilentCase{"RepeatingAt0", {0, 0, 30, 0, 0, 0, 0, 0, 0, 255}},
                    // Inverted 255 is 0.
                    SilentCase{"InvertedFull", {0, 255, 0, 0, 0, 0, 0, 0, 255, 0}}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

// A repeating volume gives the 128-tick length. The same samples are written once per format, and
// the two decodes are compared with each other and with the render.
TEST(FileFormats, WavAndFlacDecodeTheSameWithTheirHeadersAndTags) {
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    NoteInstrument instrument = DefaultNoteInstrument();
    instrument.Envelopes[0].Repeat = 255;
    // Semitone 1 at octave index 2, which the title must name "C#2".
    const NoteChoice cSharp2{1, 2};
    const std::vector<int16_t> samples = RenderNote(instrument, cSharp2);

    // The file name, the format handed to `WriteNote`, and the libsndfile major type the header
    // must report.
    struct Written {
        const char* file;
        FileFormat format;
        int major;
    };
    std::vector<SoundFile> decoded;
    for (const Written& w : {Written{"note.wav", FileFormat::Wav, SF_FORMAT_WAV},
                             Written{"note.flac", FileFormat::Flac, SF_FORMAT_FLAC}}) {
        // Tags each failure inside the loop with the file it came from.
        SCOPED_TRACE(w.file);
        // The file must be written before it is decoded; otherwise the checks that follow in this
        // iteration would run on a failed write.
        ASSERT_EQ(WriteNote(samples, cSharp2, ExampleLine, (folder.Path() / w.file).string(), w.format).Outcome,
                  ExportOutcome::Written);
        decoded.push_back(ReadSoundFile(folder.Path() / w.file));
        const SoundFile& file = decoded.back();
        ASSERT_TRUE(file.Opened);
        EXPECT_EQ(file.Info.samplerate, 44100);
        EXPECT_EQ(file.Info.channels, 2);
        // `SF_FORMAT_TYPEMASK` keeps only the container type, and `SF_FORMAT_SUBMASK` below keeps
        // only the encoding, which is 16-bit PCM for both.
        EXPECT_EQ(file.Info.format & SF_FORMAT_TYPEMASK, w.major);
        EXPECT_EQ(file.Info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        EXPECT_EQ(file.Info.frames, 128 * 882);
        EXPECT_EQ(file.Title, "C#2");
        // `rfind` from position 0 returns 0 only when the string starts with the name, so text
        // after the name is allowed.
        EXPECT_EQ(file.Software.rfind("TONARE Wave Generator", 0), 0u) << file.Software;
    }
    // FLAC is lossless, so its decode must equal the WAV's, and both must equal what was rendered.
    EXPECT_TRUE(decoded[0].Samples == decoded[1].Samples);
    EXPECT_TRUE(decoded[0].Samples == samples);
    // Only the two files: no temporary is left.
    std::vector<std::string> entries = folder.Entries();
    // Directory listing order is unspecified, so the names are sorted before comparing.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"note.flac", "note.wav"}));
}

// The extension is matched without regard to case. With no extension or an unknown one, the
// fallback format is kept.
TEST(FileFormats, ExtensionChoosesTheFormat) {
    struct Case {
        const char* path;
        FileFormat fallback;
        FileFormat expected;
    };
    for (const Case& c : {Case{"/a/b.flac", FileFormat::Wav, FileFormat::Flac},
                          Case{"/a/b.FLAC", FileFormat::Wav, FileFormat::Flac},
                          Case{"/a/b.wav", FileFormat::Flac, FileFormat::Wav},
                          Case{"/a/b.Wav", FileFormat::Flac, FileFormat::Wav},
                          Case{"/a/b", FileFormat::Flac, FileFormat::Flac},
                          Case{"/a/b.ogg", FileFormat::Wav, FileFormat::Wav}}) {
        EXPECT_EQ(FormatForPath(c.path, c.fallback), c.expected) << c.path;
    }
}

// Octave index 0 gives "C0", so the octave is printed as it stands; sharps take a '#' after the
// letter.
TEST(NoteNames, AreTheLetterASharpAndTheOctave) {
    EXPECT_EQ(NoteName({9, 4}), "A4");
    EXPECT_EQ(NoteName({1, 2}), "C#2");
    EXPECT_EQ(NoteName({0, 0}), "C0");
    EXPECT_EQ(NoteName({10, 7}), "A#7");
    EXPECT_EQ(NoteName({11, 3}), "B3");
}

// A shorter note is written over a longer one. The decode must equal the shorter render, and only
// the one file may remain.
TEST(FileFormats, AnExistingFileIsReplacedWhole) {
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto path = folder.Path() / "note.wav";
    // The lambda builds the repeating instrument in place: 128 ticks against Default's 80.
    const std::vector<int16_t> longer = RenderNote([] {
        NoteInstrument i = DefaultNoteInstrument();
        i.Envelopes[0].Repeat = 255;
        return i;
    }(), A4);
    ASSERT_EQ(WriteNote(longer, A4, ExampleLine, path.string(), FileFormat::Wav).Outcome, ExportOutcome::Written);
    const std::vector<int16_t> shorter = RenderNote(DefaultNoteInstrument(), A4);
    ASSERT_EQ(WriteNote(shorter, A4, ExampleLine, path.string(), FileFormat::Wav).Outcome, ExportOutcome::Written);
    EXPECT_TRUE(ReadSoundFile(path).Samples == shorter);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"note.wav"});
}

// An exported file is readable as any file saved under the user's umask,
// not left private as the temporary file it was written to.
struct ModeCase {
    const char* name;
    // The mask set only around the write.
    mode_t umask;
    FileFormat format;
    const char* file;
    mode_t mode;   // 0666 less the umask
};

// One umask/format pair, with the mode the written file must end up with.
class FileMode : public testing::TestWithParam<ModeCase> {};

// The umask is process-wide, so it is set only around `WriteNote` and restored before any
// assertion can return early.
TEST_P(FileMode, IsWhatTheUmaskGivesANewFile) {
    const ModeCase& c = GetParam();
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto path = folder.Path() / c.file;
    const std::vector<int16_t> samples = RenderNote(DefaultNoteInstrument(), A4);
    // `umask` returns the previous mask, which is kept so it can be put back.
    const mode_t before = umask(c.umask);
    const ExportResult result = WriteNote(samples, A4, ExampleLine, path.string(), c.format);
    umask(before);
    ASSERT_EQ(result.Outcome, ExportOutcome::Written) << result.Reason;
    struct stat written {};
    ASSERT_EQ(stat(path.c_str(), &written), 0);
    // Masking with 07777 drops the file-type bits. `std::oct` prints a wrong mode in octal, the
    // form `mode` is written in.
    EXPECT_EQ(written.st_mode & 07777, c.mode) << std::oct << (written.st_mode & 07777);
}

// 0666 less 022 gives 0644, and less 027 gives 0640.
INSTANTIATE_TEST_SUITE_P(
    Umasks, FileMode,
    testing::Values(ModeCase{"Umask022Wav", 022, FileFormat::Wav, "note.wav", 0644},
                    ModeCase{"Umask027Flac", 027, FileFormat::Flac, "note.flac", 0640}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Runs `write` in a child process that has given up root, so that folder
// permissions hold for it; returns what it returned.
std::string AsUnprivileged(const std::function<std::string()>& write) {
    int pipeEnds[2];
    // The failure text becomes the returned reason, so the case fails by showing it.
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        // The child only writes to the pipe, so it closes the read end.
        close(pipeEnds[0]);
        constexpr uid_t Nobody = 65534;
        // Only root gives up its ids, with the group first, since after `setuid` the process can
        // no longer change its group. Exit code 2 turns into "child failed" in the parent.
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(2);
        const std::string reason = write();
        // The child's memory is its own, so the reason reaches the parent only through the pipe.
        const ssize_t ignored = ::write(pipeEnds[1], reason.data(), reason.size());
        (void)ignored;
        // `_exit` skips the exit handlers and stdio flushing of the copied test program.
        _exit(0);
    }
    // With its own write end closed, the parent's `read` returns 0 once the child exits, instead
    // of waiting for more data.
    close(pipeEnds[1]);
    std::string reason;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) reason.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // Reaps the child. A non-zero or abnormal exit overrides whatever text came through the pipe.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return reason;
}

// `unprivileged` runs the write in a child that has given up root. `reason` is the system's error
// text that `WriteNote` must report.
struct UnwritableCase {
    const char* name;
    // Prepares the scratch folder and gives the path to write.
    std::function<std::filesystem::path(const std::filesystem::path& scratch)> target;
    bool unprivileged;
    const char* reason;
};

class UnwritablePath : public testing::TestWithParam<UnwritableCase> {};

// The write must fail with the system's own reason, create nothing at the target, and leave the
// folder holding at most the "locked" directory. An export to a writable path must still succeed
// afterwards.
TEST_P(UnwritablePath, GivesTheSystemsReasonAndLeavesNothing) {
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const UnwritableCase& c = GetParam();
    const std::filesystem::path target = c.target(folder.Path());
    const std::vector<int16_t> samples = RenderNote(DefaultNoteInstrument(), A4);
    // A success returns "written", so an unexpected success fails the comparison with a visible
    // value.
    const auto write = [&] {
        const ExportResult result = WriteNote(samples, A4, ExampleLine, target.string(), FileFormat::Flac);
        return result.Outcome == ExportOutcome::WriteFailed ? result.Reason : std::string("written");
    };
    const std::string reason = c.unprivileged ? AsUnprivileged(write) : write();
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(std::filesystem::exists(target));
    std::vector<std::string> entries = folder.Entries();
    // Only the ReadOnlyFolder case creates a directory here. Any other entry would be a leftover
    // temporary file.
    EXPECT_LE(entries.size(), 1u);
    if (!entries.empty()) {
        EXPECT_EQ(entries[0], "locked");
    }
    // The program goes on: the next export into a writable place works.
    EXPECT_EQ(WriteNote(samples, A4, ExampleLine, (folder.Path() / "after.flac").string(), FileFormat::Flac).Outcome,
              ExportOutcome::Written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritablePath,
    testing::Values(
        UnwritableCase{"MissingFolder", [](const std::filesystem::path& s) { return s / "missing" / "note.flac"; },
                       false, "No such file or directory"},
        UnwritableCase{"ReadOnlyFolder",
                       [](const std::filesystem::path& s) {
                           // The child runs as another user: let it reach the folder.
                           std::filesystem::permissions(s, std::filesystem::perms::all &
                                                               ~std::filesystem::perms::others_write &
                                                               ~std::filesystem::perms::group_write);
                           // With owner read and execute only, nobody but root may create files in
                           // "locked"; root ignores these bits, which is why this case runs
                           // unprivileged.
                           std::filesystem::create_directory(s / "locked");
                           std::filesystem::permissions(s / "locked", std::filesystem::perms::owner_read |
                                                                          std::filesystem::perms::owner_exec |
                                                                          std::filesystem::perms::group_read |
                                                                          std::filesystem::perms::group_exec |
                                                                          std::filesystem::perms::others_read |
                                                                          std::filesystem::perms::others_exec);
                           // The target sits inside the directory that cannot be written.
                           return s / "locked" / "note.flac";
                       },
                       true, "Permission denied"},
        UnwritableCase{"Proc", [](const std::filesystem::path&) { return std::filesystem::path("/proc/note.flac"); },
                       false, "No such file or directory"}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

}  // namespace
