// The exported file carries its instrument: the line in the comment of WAV and
// FLAC, with the software name and the note as title, read back by libsndfile and
// by the reader a drop uses; by the common tag readers exiftool (both types),
// soxi and metaflac (FLAC: soxi shows no comments of WAV's INFO list, where WAV
// keeps it); the reader on files that hold no instrument.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <fstream>
#include <functional>
#include <string>

#include "export/note_export.h"
#include "tests/export/export_support.h"
#include "tests/support/tools.h"

namespace {

using namespace export_support;
using namespace soundexport;

// Semitone 9 at octave index 4, which the title must read as "A4".
constexpr NoteChoice A4{9, 4};

// The example line of docs/instrument-line.md.
const std::string ExampleLine =
    "TONARE-1:_wD_AP8A_wD_____________AICAgACAAP8A____________AP9QAAAAAAAA_wD_gAAAAAAAAAAA_wAAAAAAAAAAYP8AAAAAAAAAAADAUAAAAAAAAAD_HMvbbg";

// One file type: the name for the test suffix, the format passed to `WriteNote`, and a file name
// with the matching extension.
struct FormatCase {
    const char* name;
    FileFormat format;
    const char* file;
};

constexpr FormatCase Wav{"Wav", FileFormat::Wav, "note.wav"};
constexpr FormatCase Flac{"Flac", FileFormat::Flac, "note.flac"};

std::string FormatName(const testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// `SetUp` writes the default A4 note in the parameter's format before each test. `folder_` lives
// as long as the fixture, so the file is still there when the test reads it.
class ExportedTags : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        BuildTables();
        ASSERT_TRUE(folder_.Valid());
        path_ = folder_.Path() / GetParam().file;
        const std::vector<int16_t> samples = RenderNote(DefaultNoteInstrument(), A4);
        ASSERT_EQ(WriteNote(samples, A4, ExampleLine, path_.string(), GetParam().format).Outcome,
                  ExportOutcome::Written);
    }

    ScratchFolder folder_;
    std::filesystem::path path_;
};

// The comment must hold the instrument line exactly, and the title must be the note's name.
TEST_P(ExportedTags, LibsndfileReadsCommentSoftwareAndTitle) {
    const SoundFile file = ReadSoundFile(path_);
    ASSERT_TRUE(file.Opened);
    EXPECT_EQ(file.Comment, ExampleLine);
    // libsndfile adds its own name and version in brackets.
    EXPECT_EQ(file.Software.rfind("TONARE Wave Generator (libsndfile", 0), 0u) << file.Software;
    EXPECT_EQ(file.Title, "A4");
}

// The reader used on a drop must report `Read` and return the line unchanged.
TEST_P(ExportedTags, TheDropReaderFindsTheLine) {
    const CommentRead read = ReadSoundFileComment(path_.string());
    EXPECT_EQ(read.Outcome, CommentReadOutcome::Read);
    EXPECT_EQ(read.Comment, ExampleLine);
}

INSTANTIATE_TEST_SUITE_P(Types, ExportedTags,
                         testing::Values(Wav, Flac),
                         FormatName);

// One external reader: the executable to look up, the file type it reads, and its arguments; the
// file's path is added at the end.
struct ReaderCase {
    const char* name;
    const char* tool;
    FormatCase type;
    QStringList args;
    const char* shows;   // how the reader shows the comment, before the line
};

std::string ReaderName(const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; }

class TagReaders : public testing::TestWithParam<ReaderCase> {};

// A reader missing from PATH skips the case rather than failing it. The output must hold `shows`
// immediately followed by the whole line.
TEST_P(TagReaders, ShowTheInstrumentLineInTheCommentTag) {
    const ReaderCase& c = GetParam();
    const QString tool = QStandardPaths::findExecutable(c.tool);
    if (tool.isEmpty()) GTEST_SKIP() << c.tool << " is not installed (scripts/install-deps installs it)";
    BuildTables();
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto path = folder.Path() / c.type.file;
    const std::vector<int16_t> samples = RenderNote(DefaultNoteInstrument(), A4);
    ASSERT_EQ(WriteNote(samples, A4, ExampleLine, path.string(), c.type.format).Outcome, ExportOutcome::Written);
    const tonare_test::ToolResult result = tonare_test::RunTool(
        tool, c.args + QStringList{QString::fromStdString(path.string())}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains(QByteArray(c.shows) + QByteArray::fromStdString(ExampleLine)))
        << result.out.toStdString();
}

// `soxi -a` and `metaflac --list` print "comment=" before the value; `exiftool -s3` prints the
// value alone, so its prefix is empty.
INSTANTIATE_TEST_SUITE_P(Tools, TagReaders,
                         testing::Values(ReaderCase{"SoxiFlac", "soxi", Flac, {"-a"}, "comment="},
                                         ReaderCase{"MetaflacFlac", "metaflac", Flac, {"--list"}, "comment="},
                                         // -s3: the value alone.
                                         ReaderCase{"ExiftoolWav", "exiftool", Wav, {"-s3", "-Comment"}, ""},
                                         ReaderCase{"ExiftoolFlac", "exiftool", Flac, {"-s3", "-Comment"}, ""}),
                         ReaderName);

// A text file and a path that does not exist both give `NotASoundFile`; a missing file has no
// outcome of its own.
TEST(DropReader, AFileThatIsNoSoundFile) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto path = folder.Path() / "notes.txt";
    std::ofstream(path) << ExampleLine << '\n';
    EXPECT_EQ(ReadSoundFileComment(path.string()).Outcome, CommentReadOutcome::NotASoundFile);
    EXPECT_EQ(ReadSoundFileComment((folder.Path() / "missing.wav").string()).Outcome,
              CommentReadOutcome::NotASoundFile);
}

// A valid WAV with a title but no comment must give `NoComment`, so a title is not taken for the
// instrument line.
TEST(DropReader, ASoundFileWithoutComment) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    const auto path = folder.Path() / "other.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // `sf_open` returns null when it cannot create the file.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const short frames[4] = {0, 100, -100, 0};
    sf_write_short(file, frames, 4);
    sf_set_string(file, SF_STR_TITLE, "someone else's sound");
    sf_close(file);
    EXPECT_EQ(ReadSoundFileComment(path.string()).Outcome, CommentReadOutcome::NoComment);
}

}  // namespace
