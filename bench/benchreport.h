#pragma once
// The closing summary of a benchmark program: the time per iteration of every
// run, kept by name, and the ratio of two of them; the cold and warm times of
// cases whose first run in a process differs from the rest; and the start of a
// program with a default minimum time per case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <utility>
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

// Seconds of every timed iteration of a case, by name, in run order: wall time
// and the thread's CPU time (other work on a shared machine inflates wall time
// unevenly). A case that keeps laps runs a fixed number of iterations, so that
// the first lap is the first run of that work in the process.
enum class Clock { Wall, Cpu };
inline std::map<std::string, std::vector<double>>& Laps(Clock clock = Clock::Wall)
{
    static std::map<std::string, std::vector<double>> wall, cpu;
    return clock == Clock::Wall ? wall : cpu;
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the span it lives through as one lap of `name`.
class Lap {
public:
    explicit Lap(std::string name)
        : name_(std::move(name)), start_(std::chrono::steady_clock::now()), cpuStart_(ThreadCpuSeconds())
    {
    }
    ~Lap()
    {
        Laps(Clock::Wall)[name_].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        Laps(Clock::Cpu)[name_].push_back(ThreadCpuSeconds() - cpuStart_);
    }
    Lap(const Lap&) = delete;
    Lap& operator=(const Lap&) = delete;

private:
    std::string name_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_;
};

// The first lap of a case (what a user who does it once waits for); -1 when
// there is none.
inline double Cold(const std::string& name, Clock clock = Clock::Wall)
{
    const auto it = Laps(clock).find(name);
    return it == Laps(clock).end() || it->second.empty() ? -1 : it->second.front();
}

// The median of the laps after the first; -1 when there are none.
inline double Warm(const std::string& name, Clock clock = Clock::Wall)
{
    const auto it = Laps(clock).find(name);
    if (it == Laps(clock).end() || it->second.size() < 2)
        return -1;
    std::vector<double> rest(it->second.begin() + 1, it->second.end());
    std::sort(rest.begin(), rest.end());
    const size_t n = rest.size();
    return n % 2 ? rest[n / 2] : (rest[n / 2 - 1] + rest[n / 2]) / 2;
}

// a / b of two lap times, or -1 when either is missing.
inline double LapRatio(double a, double b)
{
    return a < 0 || b <= 0 ? -1 : a / b;
}

// The median of the values; -1 when there are none or one is missing (< 0).
inline double Median(std::vector<double> v)
{
    if (v.empty() || *std::min_element(v.begin(), v.end()) < 0)
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times a and b once each as laps of `nameA` and `nameB`, a first when
// `aFirst`: one pair of a case timed in turn with its reference (see
// PairedWarm). Callers alternate `aFirst` where neither order is the natural
// one, so that neither always meets the other's leftovers.
template <typename A, typename B>
void LapPair(const std::string& nameA, A&& a, const std::string& nameB, B&& b, bool aFirst = true)
{
    auto lapA = [&] {
        const Lap lap(nameA);
        a();
    };
    auto lapB = [&] {
        const Lap lap(nameB);
        b();
    };
    if (aFirst) {
        lapA();
        lapB();
    } else {
        lapB();
        lapA();
    }
}

// For two cases timed in turn in one process (lap i of `a` beside lap i of
// `b`): the median of their ratios lap by lap, the first pair left out. The
// two laps of a pair meet the same state of the process's heap and of the
// machine, which can move either case's time by a quarter between processes.
inline double PairedWarm(const std::string& a, const std::string& b, Clock clock = Clock::Wall)
{
    const auto x = Laps(clock).find(a);
    const auto y = Laps(clock).find(b);
    if (x == Laps(clock).end() || y == Laps(clock).end())
        return -1;
    std::vector<double> ratios;
    for (size_t i = 1; i < x->second.size() && i < y->second.size(); ++i)
        ratios.push_back(LapRatio(x->second[i], y->second[i]));
    return Median(ratios);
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
