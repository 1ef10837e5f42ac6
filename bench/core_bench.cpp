// The core's run over a folder against the least file-system work the same job needs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>

#include "fakes.h"
#include "folders.h"
#include "header.h"
#include "ratio_reporter.h"

namespace vorlind::bench {
namespace {

constexpr std::size_t kLength = 1000;

// Per file: open, size, one read of the header, close.
bool floorCheck(const char* name, Header& header) {
    const int fd = ::open(name, O_RDONLY);
    if (fd < 0) throw std::runtime_error("open");
    struct stat st;
    ::fstat(fd, &st);
    if (::pread(fd, header.data(), header.size(), 0) < 0) throw std::runtime_error("read");
    ::close(fd);
    return isSound(sizeFields(header), st.st_size);
}

// ...and for a file that needs it: open for writing, write the two groups, close.
void floorRepair(const char* name) {
    const int fd = ::open(name, O_WRONLY);
    const SizeFields f = canonicalFields(static_cast<std::int64_t>(kLength));
    const std::uint8_t program[2] = {f.programLow, f.programHigh};
    const std::uint8_t blocks[3] = {f.blockLow, f.blockHigh, f.lastBlockBytes};
    if (::pwrite(fd, program, 2, kProgramGroupOffset) != 2 ||
        ::pwrite(fd, blocks, 3, kBlockGroupOffset) != 3)
        throw std::runtime_error("write");
    ::close(fd);
}

void floorRun(const Folder& f) {
    Header header{};
    for (const auto& name : f.names)
        if (!floorCheck(name.c_str(), header)) floorRepair(name.c_str());
}

void run(benchmark::State& state, const std::string& kind, bool vorlind) {
    const Folder& f = folder(kind, static_cast<std::size_t>(state.range(0)), kLength);
    std::filesystem::current_path(f.path);
    test::FakeWindow window;  // lists the folder, as the window does when it opens
    for (auto _ : state) {
        if (kind == "broken") {
            state.PauseTiming();
            breakAll(f);
            state.ResumeTiming();
        }
        if (vorlind) {
            window.run();
        } else {
            floorRun(f);
        }
    }
    if (vorlind && window.log.lines.size() != (kind == "broken" ? f.names.size() + 2 : 2u))
        state.SkipWithError("the run did not do the whole job");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void checkVorlind(benchmark::State& s) {
    run(s, "sound", true);
}
void checkFloor(benchmark::State& s) {
    run(s, "sound", false);
}
void repairVorlind(benchmark::State& s) {
    run(s, "broken", true);
}
void repairFloor(benchmark::State& s) {
    run(s, "broken", false);
}

BENCHMARK(checkFloor)->Name("check/floor")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(checkVorlind)
    ->Name("check/vorlind")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(repairFloor)->Name("repair/floor")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(repairVorlind)
    ->Name("repair/vorlind")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlind::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vorlind::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
