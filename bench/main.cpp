// Runs every benchmark and closes with the ratios that the speed targets are about,
// each against a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The reporter records the median of each benchmark by function name, then prints the target
// ratios after the usual console table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates exist only when runs are repeated. A single-run invocation fills neither
            // map, so Finalize prints no ratios.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const auto counter = run.counters.find("per_frame");
                // The value is seconds per frame, from SetPerFrame's inverted rate. Benchmarks
                // without that counter are recorded only in realTime_.
                if (counter != run.counters.end()) perFrame_[run.run_name.function_name] = counter->second.value;
                realTime_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        // The run is forwarded so the normal console output still appears.
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        // The base table is printed first, so the ratios follow it.
        ConsoleReporter::Finalize();
        const auto render = perFrame_.find("BM_RenderAudio");
        const auto baseline = perFrame_.find("BM_FilterRecursionBaseline");
        // Each block prints only when both of its benchmarks ran, so a filter that drops either
        // one silences that block.
        if (render != perFrame_.end() && baseline != perFrame_.end()) {
            std::printf("\nRenderAudio per frame (median): %.3f ns\n", render->second * 1e9);
            std::printf("Filter recursion per frame (median): %.3f ns\n", baseline->second * 1e9);
            // For example, 6 ns against a baseline of 5 ns prints 1.20x.
            std::printf("Ratio: %.2fx (target <= 1.50x)\n", render->second / baseline->second);
        }
        const auto exportRender = perFrame_.find("BM_ExportRenderLongestNote");
        const auto alone = perFrame_.find("BM_RendererAloneLongestNote");
        if (exportRender != perFrame_.end() && alone != perFrame_.end()) {
            std::printf("\nLongest note, export render per frame (median): %.3f ns\n", exportRender->second * 1e9);
            std::printf("Longest note, renderer alone per frame (median): %.3f ns\n", alone->second * 1e9);
            std::printf("Ratio: %.2fx (target <= 1.50x)\n", exportRender->second / alone->second);
        }
        const auto plugin = perFrame_.find("BM_PluginRun64");
        const auto engine = perFrame_.find("BM_EngineRender64");
        if (plugin != perFrame_.end() && engine != perFrame_.end()) {
            constexpr double PluginRate = 48000;
            std::printf("\nLV2 plugin run() per frame at 64-frame blocks (median): %.3f ns\n", plugin->second * 1e9);
            std::printf("Bare renderer per frame at 64-frame blocks (median): %.3f ns\n", engine->second * 1e9);
            std::printf("Ratio: %.2fx (target <= 1.20x)\n", plugin->second / engine->second);
            // This is one second of frames divided into per-frame cost. At 10 ns per frame, 1 /
            // (1e-8 × 48000) ≈ 2083 instances.
            std::printf("Instances one core runs in real time at 48 kHz: %.0f\n", 1.0 / (plugin->second * PluginRate));
        }
        const auto flac = realTime_.find("BM_ExportLongestNoteToFlac");
        if (flac != realTime_.end()) {
            std::printf("Longest note, whole export to FLAC (median): %.1f ms (target < 100 ms)\n", flac->second);
        }
    }

private:
    // Both maps are keyed by function name, taken from the median aggregate only.
    std::map<std::string, double> perFrame_;
    std::map<std::string, double> realTime_;   // in each benchmark's own time unit
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize consumes the benchmark's own flags. Any argument left over ends the program with
    // status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // The custom reporter replaces the default display reporter for every benchmark run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
