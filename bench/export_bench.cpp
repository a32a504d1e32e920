// Exporting the longest note (20.4 s): its offline render against the renderer
// alone on the same frames, and the whole export to FLAC and to WAV.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/offline.h"
#include "export/note_export.h"
#include "instrument/InstrumentText.h"
#include "tests/export/export_support.h"

namespace {

using namespace ksynth;

// The default curves, every envelope at its longest and the volume repeating: 1020 ticks.
NoteInstrument LongestNote() {
    // Starts from the default instrument, so only the envelopes differ from it; all of them get
    // the same values.
    NoteInstrument instrument = export_support::DefaultNoteInstrument();
    for (EnvelopeParams& e : instrument.Envelopes) e = {255, 255, 255, 100, 255, 200, 255, 50, 0, 255};
    return instrument;
}

constexpr soundexport::NoteChoice A4{9, 4};

uint32_t PhaseStepOf(const soundexport::NoteChoice& note) {
    return NoteToPhaseStep(NoteTable[note.Semitone], note.OctaveIndex);
}

void SetPerFrame(benchmark::State& state, uint32_t frames) {
    // A rate over all iterations, then inverted, so the counter reads seconds per rendered frame
    // rather than frames per second.
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The baseline: the same note start and the same frames straight through the
// renderer on one engine kept for the run, block by block as the device asks.
void BM_RendererAloneLongestNote(benchmark::State& state) {
    BuildTables();
    const NoteInstrument instrument = LongestNote();
    // Called before the loop, so no iteration runs if these envelopes stop giving
    // LongestNoteTicks.
    if (NoteTicks(instrument.Envelopes) != LongestNoteTicks) state.SkipWithError("not the longest note");
    const uint32_t frames = NoteFrames(instrument.Envelopes);
    // Four bytes per frame (16-bit stereo), sized for the whole note so each block writes at its
    // own offset.
    std::vector<uint8_t> out(std::size_t{frames} * 4);
    const auto engine = std::make_unique<Engine>(EngineConfig::SampleRate);
    for (auto _ : state) {
        // Reset and the curves reloaded on every pass, so each iteration renders the same note
        // from the same start.
        engine->Reset();
        // Slot c goes to curve (c / 2, c % 2): slot 5 is curve (2, 1).
        for (unsigned c = 0; c < CurveSlotCount; ++c) engine->Voices[0].Curve(c / 2, c % 2).Assign(instrument.Curves[c]);
        engine->StartNote(PhaseStepOf(A4), instrument.Envelopes);
        for (uint32_t done = 0; done < frames; done += engine->FramesPerCallback) {
            // The last block takes only what is left: with frames = 3 * FramesPerCallback + 100 it
            // renders 100 frames.
            const uint32_t block = std::min<uint32_t>(engine->FramesPerCallback, frames - done);
            engine->Render(out.data() + std::size_t{done} * 4, block);
        }
        // Keeps the rendered bytes observed so the render loop is not optimized away.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetPerFrame(state, frames);
}
BENCHMARK(BM_RendererAloneLongestNote)->Unit(benchmark::kMillisecond);

void BM_ExportRenderLongestNote(benchmark::State& state) {
    BuildTables();
    const NoteInstrument instrument = LongestNote();
    for (auto _ : state) {
        // The whole note as samples in one call, timed against the block-by-block baseline above
        // on the same frames.
        std::vector<int16_t> samples = soundexport::RenderNote(instrument, A4);
        benchmark::DoNotOptimize(samples.data());
    }
    SetPerFrame(state, NoteFrames(instrument.Envelopes));
}
BENCHMARK(BM_ExportRenderLongestNote)->Unit(benchmark::kMillisecond);

void ExportToFile(benchmark::State& state, soundexport::FileFormat format, const char* name) {
    BuildTables();
    std::string folder = (std::filesystem::temp_directory_path() / "tonare-bench-XXXXXX").string();
    // mkdtemp fills in the Xs in place in folder's buffer; without a folder the benchmark is
    // skipped before any timing.
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = folder + "/" + name;
    const NoteInstrument instrument = LongestNote();
    const std::string line = InstrumentToText(::DefaultInstrument);
    // Each iteration renders and writes again to the same path, so the time covers both the render
    // and the encoding.
    for (auto _ : state) {
        const std::vector<int16_t> samples = soundexport::RenderNote(instrument, A4);
        const soundexport::ExportResult result = soundexport::WriteNote(samples, A4, line, path, format);
        if (result.Outcome != soundexport::ExportOutcome::Written) state.SkipWithError(result.Reason.c_str());
    }
    std::error_code ignored;
    // The size of the last written file; the error_code form keeps a missing file from throwing.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
    // Removes the scratch folder with the file in it once the run ends.
    std::filesystem::remove_all(folder);
}

void BM_ExportLongestNoteToFlac(benchmark::State& state) {
    ExportToFile(state, soundexport::FileFormat::Flac, "longest.flac");
}
BENCHMARK(BM_ExportLongestNoteToFlac)->Unit(benchmark::kMillisecond);

void BM_ExportLongestNoteToWav(benchmark::State& state) {
    ExportToFile(state, soundexport::FileFormat::Wav, "longest.wav");
}
BENCHMARK(BM_ExportLongestNoteToWav)->Unit(benchmark::kMillisecond);

}  // namespace
