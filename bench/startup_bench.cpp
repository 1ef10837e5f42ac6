// Process start to the window's first paint, and the peak memory by then, over an empty folder
// and over a folder of 100,000 CAS files.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "folders.h"

// Passed to posix_spawn so the probe gets this process's environment.
extern char** environ;

namespace vorlind::bench {
namespace {

// The same clock the probe reads for its paint time, so the two values can be subtracted.
long long monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Spawns the probe once per iteration and times it from just before the spawn to the paint moment
// the probe prints. The probe inherits the working directory set here, and its peak memory is kept
// as a counter.
void firstPaint(benchmark::State& state, std::size_t files) {
    const Folder& f = folder("broken", files, 200);
    std::filesystem::current_path(f.path);
    long peakKiB = 0;
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end and it drops the read end it does not
        // use.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // A writable copy, because argv takes non-const char pointers.
        char probe[] = VORLIND_STARTUP_PROBE;
        char* argv[] = {probe, nullptr};
        const long long start = monotonicNs();
        pid_t pid;
        if (posix_spawn(&pid, probe, &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("spawn");
        ::close(out[1]);
        // The parent's copy of the write end is already closed, so fscanf sees end of input if the
        // probe exits without printing.
        FILE* in = ::fdopen(out[0], "r");
        long long painted = 0;
        long kib = 0;
        if (std::fscanf(in, "%lld %ld", &painted, &kib) != 2) state.SkipWithError("no paint");
        std::fclose(in);
        ::waitpid(pid, nullptr, 0);
        posix_spawn_file_actions_destroy(&actions);
        // Manual time, so spawn, read and wait outside the measured span do not count.
        state.SetIterationTime(static_cast<double>(painted - start) / 1e9);
        peakKiB = std::max(peakKiB, kib);
    }
    // Converts the largest KiB value seen over all iterations to MiB.
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void emptyFolder(benchmark::State& s) {
    firstPaint(s, 0);
}
void bigFolder(benchmark::State& s) {
    firstPaint(s, 100000);
}

// A fixed, small iteration count, since each iteration starts a whole process.
BENCHMARK(emptyFolder)
    ->Name("first-paint/empty-folder")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bigFolder)
    ->Name("first-paint/100000-files")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlind::bench

// The default console reporter; no ratio reporting here.
BENCHMARK_MAIN();
