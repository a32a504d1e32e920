// Offline render of a note, its name, and its file.
#include "export/note_export.h"

#include <algorithm>
#include <array>
#include <bit>

#include "engine/ksynth.h"

namespace soundexport {
namespace {

constexpr int Channels = 2;

}  // namespace

// The semitone wraps modulo the names' count, so 13 names like 1.
std::string NoteName(const NoteChoice& note) {
    using ksynth::SemitoneNames;
    return std::string(SemitoneNames[note.Semitone % SemitoneNames.size()]) + std::to_string(note.OctaveIndex);
}

// The length comes from NoteFrames at the program's frames per tick. Two int16 per frame give the
// 4 bytes Render writes. A volume envelope ending at 0 at once gives an empty vector.
std::vector<int16_t> RenderNote(const ksynth::NoteInstrument& instrument, const NoteChoice& note) {
    const uint32_t frames = ksynth::NoteFrames(instrument.Envelopes);
    const uint8_t noteByte = ksynth::NoteTable[note.Semitone % ksynth::NoteTable.size()];
    ksynth::OfflineNote render(instrument, ksynth::NoteToPhaseStep(noteByte, note.OctaveIndex));
    std::vector<int16_t> samples(std::size_t{frames} * Channels);
    render.Render(reinterpret_cast<uint8_t*>(samples.data()), frames);
    // The renderer writes little-endian bytes, as the sound card takes them.
    if constexpr (std::endian::native == std::endian::big) {
        // Swaps each sample's two bytes: 0x1234 becomes 0x3412.
        for (int16_t& sample : samples) {
            const auto bits = static_cast<uint16_t>(sample);
            sample = static_cast<int16_t>(static_cast<uint16_t>(bits >> 8 | bits << 8));
        }
    }
    return samples;
}

bool IsSilent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t sample) { return sample == 0; });
}

ExportResult WriteNote(const std::vector<int16_t>& samples, const NoteChoice& note, const std::string& instrumentLine,
                       const std::string& path, FileFormat format) {
    // Silence is checked before any file is made, so the path stays untouched. An empty vector
    // counts as silent, since all_of holds on no elements.
    if (IsSilent(samples)) return {ExportOutcome::Silent, {}};
    if (auto reason = WriteSoundFile(path, format, samples, {NoteName(note), instrumentLine})) {
        return {ExportOutcome::WriteFailed, *reason};
    }
    return {ExportOutcome::Written, {}};
}

}  // namespace soundexport
