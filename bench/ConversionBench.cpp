// One keystroke's conversion (read the typed text, format the three other
// fields) against the same work done by glibc, and the batch tool's rate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "CliConversion.h"
#include "NumberText.h"

namespace {

constexpr const char* kTyped[] = {"1.5", "1024", "0.0009765625", "123456.789", "7e12"};

void BM_EngineKeystroke(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto amount = quantilo::ReadDecimalAmount(kTyped[i++ % std::size(kTyped)]);
        const long double bytes = *amount * 1024;
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes, 0));
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes / 1024 / 1024, 2));
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes / 1024 / 1024 / 1024, 2));
    }
}
BENCHMARK(BM_EngineKeystroke);

void BM_GlibcKeystroke(benchmark::State& state) {
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        const long double bytes = std::strtold(kTyped[i++ % std::size(kTyped)], nullptr) * 1024;
        std::snprintf(text, sizeof text, "%.2Lf", bytes);
        benchmark::DoNotOptimize(text);
        std::snprintf(text, sizeof text, "%.2Lf", bytes / 1024 / 1024);
        benchmark::DoNotOptimize(text);
        std::snprintf(text, sizeof text, "%.2Lf", bytes / 1024 / 1024 / 1024);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_GlibcKeystroke);

void BM_BatchLines(benchmark::State& state) {
    std::string input;
    const char* lines[] = {"kib\t1.5\n", "bytes\t1048576\n", "gib\t1e9\n", "mib\tx\n"};
    for (int i = 0; i < 100000; ++i) input += lines[i % 4];
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::fopen("/dev/null", "w");
    std::fwrite(input.data(), 1, input.size(), in);
    for (auto _ : state) {
        std::rewind(in);
        quantilo::cli::RunBatch(fileno(in), fileno(out));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    std::fclose(in);
    std::fclose(out);
}
BENCHMARK(BM_BatchLines)->Unit(benchmark::kMillisecond);

// Console output, plus the time per iteration of each benchmark for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                                (run.time_unit == benchmark::kMillisecond ? 1e6 : 1);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engine = reporter.Nanoseconds["BM_EngineKeystroke"];
    const double glibc = reporter.Nanoseconds["BM_GlibcKeystroke"];
    const double batch = reporter.Nanoseconds["BM_BatchLines"];
    if (engine > 0 && glibc > 0)
        std::printf("\nkeystroke: engine %.0f ns, glibc strtold + 3 snprintf %.0f ns, ratio %.2f\n",
                    engine, glibc, engine / glibc);
    if (batch > 0) std::printf("batch: %.2f million lines per second\n", 100000 / batch * 1e3);
    return 0;
}
