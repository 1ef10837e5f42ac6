/*
 * Keeps the console table and also records one time in seconds per benchmark as runs are reported.
 * At the end it pairs each vorlind time with floor times of the same name and prints the ratios,
 * sorted by name because the map is ordered.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace vorlind::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions, the median of them stands for the benchmark.
    for (const auto& run : runs) {
        // A median aggregate is converted from its display unit to seconds; a plain run counts
        // only when there are no repetitions, so with repetitions only the median is kept.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (median) {
            seconds_[run.run_name.str()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                   run.repetitions <= 1) {
            seconds_[run.run_name.str()] =
                run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s %12s %8s  %s\n", "ratio to the floor", "vorlind ms", "floor ms",
                "ratio", "floor");
    for (const auto& [name, seconds] : seconds_) {
        const auto at = name.find("/vorlind");
        if (at == std::string::npos) continue;
        // "repair/vorlind+journal/10000" stands against "repair/floor+journal/10000", which
        // does the same job, and against "repair/floor/10000".
        std::string sameJob = name;
        // Eight is the length of "/vorlind".
        sameJob.replace(at, 8, "/floor");
        std::string plain = name;
        const auto end = name.find('/', at + 1);
        // Cuts from "/vorlind" up to the next slash: at 6 in "repair/vorlind+journal/10000" gives
        // "repair/floor/10000".
        plain.replace(at, (end == std::string::npos ? name.size() : end) - at, "/floor");
        for (const std::string& floorName : {sameJob, plain}) {
            const auto floor = seconds_.find(floorName);
            // A floor with no recorded time is skipped silently.
            if (floor != seconds_.end())
                std::printf("%-40s %12.3f %12.3f %8.3f  %s\n", name.c_str(), seconds * 1e3,
                            floor->second * 1e3, seconds / floor->second, floorName.c_str());
            // For "check/vorlind/1000" both names are "check/floor/1000", so it prints once.
            if (plain == sameJob) break;
        }
    }
    std::fflush(stdout);
}

}  // namespace vorlind::bench
