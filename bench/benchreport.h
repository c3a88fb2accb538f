#pragma once
// The closing summary of a benchmark program: the time per iteration of every
// run, kept by name, and the ratio of two of them.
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

// a / b, or -1 when either is missing.
inline double Ratio(const std::map<std::string, double>& t, const std::string& a, const std::string& b)
{
    const auto x = t.find(a), y = t.find(b);
    return x == t.end() || y == t.end() || y->second <= 0 ? -1 : x->second / y->second;
}

}  // namespace benchreport
