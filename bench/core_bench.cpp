// The core's run over a folder against the least file-system work the same job needs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <streambuf>

#include "command.h"
#include "fakes.h"
#include "folders.h"
#include "header.h"
#include "journal.h"
#include "ratio_reporter.h"
#include "temp_dir.h"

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

// `journal`: a file open for appending, to which each repair first adds a line of a record's
// length, as one write.
void floorRun(const Folder& f, int journal = -1) {
    static const std::string line(264, 'j');
    Header header{};
    for (const auto& name : f.names) {
        if (floorCheck(name.c_str(), header)) continue;
        if (journal >= 0 && ::write(journal, line.data(), line.size()) != std::ssize(line))
            throw std::runtime_error("journal");
        floorRepair(name.c_str());
    }
    // Onto the disk once a run.
    if (journal >= 0) ::fsync(journal);
}

// `journalled`: each repair recorded in a journal file first, as the programs do; otherwise in
// memory, which shows the journal's own cost by the difference.
void run(benchmark::State& state, const std::string& kind, bool vorlind, bool journalled = false) {
    const Folder& f = folder(kind, static_cast<std::size_t>(state.range(0)), kLength);
    std::filesystem::current_path(f.path);
    const std::filesystem::path journalFolder = test::makeTempDir();
    FileJournal journal(platformFileSystem(), (journalFolder / "repairs.jsonl").string());
    const int floorJournal = journalled ? ::open((journalFolder / "floor.jsonl").c_str(),
                                                 O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)
                                        : -1;
    // Lists the folder, as the window does when it opens.
    test::FakeWindow window(platformFileSystem(), journalled ? &journal : nullptr);
    for (auto _ : state) {
        if (kind == "broken") {
            state.PauseTiming();
            breakAll(f);
            state.ResumeTiming();
        }
        if (vorlind) {
            window.run();
        } else {
            floorRun(f, floorJournal);
        }
    }
    if (vorlind && window.log.lines.size() != (kind == "broken" ? f.names.size() + 2 : 2u))
        state.SkipWithError("the run did not do the whole job");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (floorJournal >= 0) ::close(floorJournal);
    std::filesystem::remove_all(journalFolder);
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
void repairJournalled(benchmark::State& s) {
    run(s, "broken", true, true);
}
void repairFloorJournalled(benchmark::State& s) {
    run(s, "broken", false, true);
}

// The checker (vorlind-check) over a folder of sound files, its table written to nowhere,
// against the same floor plus the listing it cannot do without: one pass of readdir. Both open
// each file by the folder's path and its name.
class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void checkToolVorlind(benchmark::State& state) {
    const Folder& f = folder("sound", static_cast<std::size_t>(state.range(0)), kLength);
    Discard nowhere;
    std::ostream out(&nowhere);
    for (auto _ : state)
        if (check::runCommand({f.path.string()}, out, out) != 0)
            state.SkipWithError("the check found something wrong");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void checkToolFloor(benchmark::State& state) {
    const Folder& f = folder("sound", static_cast<std::size_t>(state.range(0)), kLength);
    const std::string path = f.path.string();
    Header header{};
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = ::opendir(path.c_str());
        while (const dirent* e = ::readdir(d))
            if (e->d_type == DT_REG) names.emplace_back(e->d_name);
        ::closedir(d);
        for (const auto& name : names) floorCheck((path + '/' + name).c_str(), header);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// vorlind-check --undo of a folder whose every file a --repair has just journalled, against that
// --repair itself: the undo reads the journal once and indexes it, so it stays within a small
// factor of the run that made the records, however many there are.
void undoTool(benchmark::State& state, bool undo) {
    const Folder& f = folder("broken", static_cast<std::size_t>(state.range(0)), kLength);
    const std::filesystem::path journalFolder = test::makeTempDir();
    const NativeName journal = (journalFolder / "repairs.jsonl").string();
    Discard nowhere;
    std::ostream out(&nowhere);
    for (auto _ : state) {
        state.PauseTiming();
        breakAll(f);
        std::filesystem::remove(journal);
        if (undo) {
            check::runCommand({"--repair", f.path.string()}, out, out, platformFileSystem(),
                              journal);
            state.ResumeTiming();
            if (check::runCommand({"--undo", f.path.string()}, out, out, platformFileSystem(),
                                  journal) != 0)
                state.SkipWithError("an undo failed");
        } else {
            state.ResumeTiming();
            if (check::runCommand({"--repair", f.path.string()}, out, out, platformFileSystem(),
                                  journal) != 0)
                state.SkipWithError("a repair failed");
        }
    }
    std::filesystem::remove_all(journalFolder);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void undoToolVorlind(benchmark::State& s) {
    undoTool(s, true);
}
void undoToolFloor(benchmark::State& s) {
    undoTool(s, false);
}

BENCHMARK(undoToolFloor)
    ->Name("undo/floor")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(undoToolVorlind)
    ->Name("undo/vorlind")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(checkToolFloor)->Name("check-tool/floor")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(checkToolVorlind)->Name("check-tool/vorlind")->Arg(100000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(repairFloorJournalled)
    ->Name("repair/floor+journal")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(repairJournalled)
    ->Name("repair/vorlind+journal")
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
