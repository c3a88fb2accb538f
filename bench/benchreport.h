#pragma once
// The closing summary of a benchmark program: the time per iteration of every
// run, kept by name, and the ratio of two of them; and the start of a program
// with a default minimum time per case.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchreport {

// Keeps the time per iteration of every run, by name (the last run of a name
// wins), for the closing summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            {
                real[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real;
    std::map<std::string, double> cpu;
};

// The time of the run named `name`, or else of the first whose name begins
// with `name` followed by "/" (a case with arguments); null when there is none.
inline const double* Time(const std::map<std::string, double>& t, const std::string& name)
{
    const auto exact = t.find(name);
    if (exact != t.end())
        return &exact->second;
    for (const auto& [run, time] : t)
        if (run.rfind(name + "/", 0) == 0)
            return &time;
    return nullptr;
}

// a / b, or -1 when either is missing.
inline double Ratio(const std::map<std::string, double>& t, const std::string& a, const std::string& b)
{
    const double* x = Time(t, a);
    const double* y = Time(t, b);
    return !x || !y || *y <= 0 ? -1 : *x / *y;
}

// Initializes Google Benchmark with the command line and runs the benchmarks
// into the reporter. With `defaultMinTime` (e.g. "2"), every case runs at least
// that many seconds unless the command line says otherwise: short runs are
// dominated by the noise of a shared machine.
inline void RunBenchmarks(int argc, char** argv, RecordingReporter& reporter, const char* defaultMinTime = nullptr)
{
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = std::string("--benchmark_min_time=") + (defaultMinTime ? defaultMinTime : "");
    bool given = defaultMinTime == nullptr;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
    if (!given)
        args.push_back(minTime.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace benchreport
