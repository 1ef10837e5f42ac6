#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace vorlind::bench {

// Prints, after the usual table, each "<what>/vorlind/<arg>" time as a ratio to the matching
// "<what>/floor/<arg>" time measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> seconds_;
};

}  // namespace vorlind::bench
