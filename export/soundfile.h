// Writing 16-bit stereo frames at 44100 Hz to a WAV or FLAC file through
// libsndfile, all or nothing: the file appears only once it is complete.
//
// Threading. Touches no engine state; any thread may call it, also beside the
// audio callback.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace soundexport {

enum class FileFormat : uint8_t { Wav, Flac, FileFormatCount };

// "flac" (any case) gives FLAC, "wav" WAV; any other extension gives `fallback`.
FileFormat FormatForPath(const std::string& path, FileFormat fallback);

// The software name written into every file's metadata.
const char* SoftwareName();

// What a file says about itself besides its frames.
struct SoundTags {
    std::string Title;     // the note's name, "A4"
    std::string Comment;   // the instrument's line
};

// Writes interleaved left/right samples to `path` with `tags` and the software
// name in the metadata.
// The data goes to a temporary file beside `path`, which is renamed into place
// when complete; on failure nothing is left behind and the result is the
// system's (or libsndfile's) reason.
std::optional<std::string> WriteSoundFile(const std::string& path, FileFormat format,
                                          std::span<const int16_t> samples, const SoundTags& tags);

enum class CommentReadOutcome : uint8_t { Read, NotASoundFile, NoComment, CommentReadOutcomeCount };

struct CommentRead {
    CommentReadOutcome Outcome;
    std::string Comment;   // when Read
};

// The comment of a sound file libsndfile reads (WAV, FLAC and others): where an
// exported note keeps its instrument's line.
CommentRead ReadSoundFileComment(const std::string& path);

}  // namespace soundexport
