// One keystroke's conversion (read the typed text, format the three other
// fields) and the batch tool, each against the same work done by glibc.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "cli/CliConversion.h"
#include "engine/NumberText.h"

namespace {

// Five runs of each, of which the median counts: the machine is shared.
void Repeated(benchmark::internal::Benchmark* benchmark) {
    // With aggregates only, the reporter below gets just the aggregate rows of the five runs, and
    // it keeps the median.
    benchmark->Repetitions(5)->ReportAggregatesOnly(true);
}

// Iteration n reads kTyped[n % 5], so each five iterations cover every text: whole numbers,
// fractions and an exponent.
constexpr const char* kTyped[] = {"1.5", "1024", "0.0009765625", "123456.789", "7e12"};

void BM_EngineKeystroke(benchmark::State& state) {
    std::size_t i = 0;
    // One buffer serves all three formats; each call overwrites it, which is why each result goes
    // through DoNotOptimize at once.
    char text[quantilo::kMaxDisplayLength];
    for (auto _ : state) {
        const auto amount = quantilo::ReadDecimalAmount(kTyped[i++ % std::size(kTyped)]);
        // The typed amount counts as KiB: "1.5" gives 1536 bytes, then 1536 / 1024 / 1024 =
        // 0.00146484375 for MiB.
        const long double bytes = *amount * 1024;
        // The places 0 and 2 pair with the %.0Lf and %.2Lf of the glibc counterpart below.
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes, 0, text));
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes / 1024 / 1024, 2, text));
        benchmark::DoNotOptimize(quantilo::FormatDisplayValue(bytes / 1024 / 1024 / 1024, 2, text));
    }
}
BENCHMARK(BM_EngineKeystroke)->Apply(Repeated);

void BM_GlibcKeystroke(benchmark::State& state) {
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        // Same input cycle and same scale as the engine case, so the two timings compare like for
        // like.
        const long double bytes = std::strtold(kTyped[i++ % std::size(kTyped)], nullptr) * 1024;
        std::snprintf(text, sizeof text, "%.0Lf", bytes);
        benchmark::DoNotOptimize(text);
        std::snprintf(text, sizeof text, "%.2Lf", bytes / 1024 / 1024);
        benchmark::DoNotOptimize(text);
        std::snprintf(text, sizeof text, "%.2Lf", bytes / 1024 / 1024 / 1024);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_GlibcKeystroke)->Apply(Repeated);

// Each line kind appears 25000 times, since the four kinds alternate.
constexpr int kBatchLines = 100000;

// A tmpfile of typical batch lines, for the batch tool and its C counterpart.
std::FILE* BatchInput() {
    // The last line's "x" cannot be read, so one line in four takes the invalid path; "bytes"
    // matches no unit prefix and gets no factor.
    static const char* const kLines[] = {"kib\t1.5\n", "bytes\t1048576\n", "gib\t1e9\n", "mib\tx\n"};
    std::string input;
    for (int i = 0; i < kBatchLines; ++i) input += kLines[i % 4];
    // The write leaves the file position at the end, so each benchmark rewinds before it reads.
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    return in;
}

void BM_BatchLines(benchmark::State& state) {
    std::FILE* in = BatchInput();
    // Replies go to /dev/null, so the time is spent converting and writing, not on a disk.
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        // Besides seeking to 0, rewind flushes what fwrite left in the stdio buffer, so RunBatch,
        // which reads the descriptor, sees all the lines from the start each time.
        std::rewind(in);
        quantilo::cli::RunBatch(fileno(in), fileno(out));
    }
    // Items are lines, so the reported items per second are lines per second.
    state.SetItemsProcessed(state.iterations() * kBatchLines);
    std::fclose(in);
    std::fclose(out);
}
BENCHMARK(BM_BatchLines)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// What a plain C program would do with the same lines: strtold the text after
// the tab, snprintf the four fields into one reply line.
void BM_GlibcBatchLines(benchmark::State& state) {
    std::FILE* in = BatchInput();
    std::FILE* out = std::fopen("/dev/null", "w");
    char line[256];
    char reply[512];
    for (auto _ : state) {
        std::rewind(in);
        while (std::fgets(line, sizeof line, in)) {
            char* tab = std::strchr(line, '\t');
            // A line without a tab gets no reply at all.
            if (!tab) continue;
            int factors = 0;
            if (std::strncmp(line, "kib", 3) == 0) factors = 1;
            else if (std::strncmp(line, "mib", 3) == 0) factors = 2;
            else if (std::strncmp(line, "gib", 3) == 0) factors = 3;
            char* end;
            long double bytes = std::strtold(tab + 1, &end);
            // Nothing read ("x": end is tab + 1) or text left before the newline gives "invalid";
            // other values go on.
            if (end == tab + 1 || (*end != '\n' && *end != '\0')) {
                std::fputs("invalid\n", out);
                continue;
            }
            // "gib\t1e9" becomes 1e9 × 1024³ bytes.
            for (int i = 0; i < factors; ++i) bytes *= 1024;
            std::snprintf(reply, sizeof reply, "ok\t%.0Lf\t%.2Lf\t%.2Lf\t%.2Lf\n", bytes, bytes / 1024,
                          bytes / 1024 / 1024, bytes / 1024 / 1024 / 1024);
            std::fputs(reply, out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatchLines);
    std::fclose(in);
    std::fclose(out);
}
BENCHMARK(BM_GlibcBatchLines)->Unit(benchmark::kMillisecond)->Apply(Repeated);

// Console output, plus the processor time per iteration of each benchmark for
// the ratios: on a shared machine it varies less than the elapsed time.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Processor nanoseconds per iteration, keyed by benchmark name.
    std::map<std::string, double> Nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Mean, median and the spread rows share one function name; without this filter, a
            // later aggregate would overwrite the median.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Nanoseconds[run.run_name.function_name] =
                run.GetAdjustedCPUTime() * (run.time_unit == benchmark::kMillisecond ? 1e6 : 1);
        }
        // The console table is still printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark a filter left out, and the checks below then skip that
    // line.
    const double engine = reporter.Nanoseconds["BM_EngineKeystroke"];
    const double glibc = reporter.Nanoseconds["BM_GlibcKeystroke"];
    const double batch = reporter.Nanoseconds["BM_BatchLines"];
    const double glibcBatch = reporter.Nanoseconds["BM_GlibcBatchLines"];
    // A ratio below 1 means the engine is faster than glibc.
    if (engine > 0 && glibc > 0)
        std::printf("\nkeystroke: engine %.0f ns, glibc strtold + 3 snprintf %.0f ns, ratio %.2f\n",
                    engine, glibc, engine / glibc);
    if (batch > 0)
        std::printf("batch: %.2f million lines per second\n", kBatchLines / batch * 1e3);
    if (batch > 0 && glibcBatch > 0)
        std::printf("batch: %.1f ms, glibc strtold + snprintf %.1f ms per %d lines, ratio %.2f\n",
                    batch / 1e6, glibcBatch / 1e6, kBatchLines, batch / glibcBatch);
    return 0;
}
