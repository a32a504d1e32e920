// A note made into a sound file: its frames rendered offline beside the live
// sound, its name ("C#2"), and the whole export from instrument to file.
//
// Threading. Nothing here touches the program's engine: RenderNote renders on an
// engine of its own, beside the live sound and without its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/offline.h"
#include "export/soundfile.h"

namespace soundexport {

// A note by its semitone 0..11 (C..B) and octave index 0..7.
struct NoteChoice {
    uint8_t Semitone;
    uint8_t OctaveIndex;
};

// "A4", "C#2": the note's letter, a sharp where it has one, its octave index.
std::string NoteName(const NoteChoice& note);

// The note's interleaved left/right samples, NoteFrames long.
std::vector<int16_t> RenderNote(const ksynth::NoteInstrument& instrument, const NoteChoice& note);

bool IsSilent(const std::vector<int16_t>& samples);

enum class ExportOutcome : uint8_t { Written, Silent, WriteFailed, ExportOutcomeCount };

struct ExportResult {
    ExportOutcome Outcome;
    std::string Reason;   // the system's words when writing failed
};

// Writes already rendered samples of `note` to `path`, titled with the note's
// name and with the instrument's line (InstrumentToText) as the comment:
// nothing for a silent note.
ExportResult WriteNote(const std::vector<int16_t>& samples, const NoteChoice& note, const std::string& instrumentLine,
                       const std::string& path, FileFormat format);

}  // namespace soundexport
