#pragma once
// The main of a benchmark program (TARVEX_BENCHMARK_MAIN): the application object lives in main
// and is gone before Qt's own exit work (a static one is destroyed after Qt's thread storage and
// crashes the exit), and the program ends with 1 when any benchmark reported an error, so that
// `make bench` fails.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

// Work left for the end of main, while the application object still exists: what a benchmark
// made once for all its runs is let go here.
inline std::vector<std::function<void()>>& BenchEndWork()
{
    static std::vector<std::function<void()>> Work;
    return Work;
}
inline void AtBenchEnd(std::function<void()> Work) { BenchEndWork().push_back(std::move(Work)); }

// Counts the runs that ended in an error while the console shows them as usual.
class TBenchFailureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& Each : Runs)
            if (Each.error_occurred)
                ++Failures;
        ConsoleReporter::ReportRuns(Runs);
    }
    int Failures = 0;
};

#define TARVEX_BENCHMARK_MAIN()                                                                                      \
    int main(int argc, char** argv)                                                                                  \
    {                                                                                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                          \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                 \
        QApplication Application(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                          \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                      \
            return 1;                                                                                                \
        TBenchFailureReporter Reporter;                                                                              \
        benchmark::RunSpecifiedBenchmarks(&Reporter);                                                                \
        benchmark::Shutdown();                                                                                       \
        for (auto Work = BenchEndWork().rbegin(); Work != BenchEndWork().rend(); ++Work)                             \
            (*Work)();                                                                                               \
        if (Reporter.Failures > 0)                                                                                   \
            std::fprintf(stderr, "%s: %d benchmark(s) failed\n", argv[0], Reporter.Failures);                        \
        return Reporter.Failures > 0 ? 1 : 0;                                                                        \
    }

