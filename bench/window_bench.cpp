// A run in the real window against the same run of the core behind a fake window: what the
// window adds (log rows, list selection, paced repaints) over the work itself.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <filesystem>

#include "fakes.h"
#include "folders.h"
#include "form1.h"
#include "qt_program.h"
#include "temp_dir.h"

namespace vorlind::bench {
namespace {

constexpr std::size_t kLength = 1000;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs both, one after the other over the same freshly broken files, so that the
// file system's drift over time falls on both alike.
void sideBySide(benchmark::State& state) {
    const Folder& f = folder("broken", static_cast<std::size_t>(state.range(0)), kLength);
    std::filesystem::current_path(f.path);
    bool ended = false;
    QtProgram program([&](int) { ended = true; });
    // Both journal every repair, as the programs do, each into a file of its own.
    const std::filesystem::path journals = test::makeTempDir();
    FileJournal windowJournal(platformFileSystem(), (journals / "window.jsonl").string());
    FileJournal coreJournal(platformFileSystem(), (journals / "core.jsonl").string());
    Form1 form(program, platformFileSystem(), windowJournal);
    form.show();
    QApplication::processEvents();
    auto* button = form.findChild<QPushButton*>("Command3");
    test::FakeWindow fake(platformFileSystem(), &coreJournal);
    double core = 0, window = 0;
    for (auto _ : state) {
        // Which goes first alternates, as going second after a run of writes costs more.
        double coreRun = 0, windowRun = 0;
        const auto runCore = [&] {
            breakAll(f);
            const auto start = std::chrono::steady_clock::now();
            fake.run();
            coreRun = secondsSince(start);
        };
        const auto runWindow = [&] {
            breakAll(f);
            const auto start = std::chrono::steady_clock::now();
            button->click();
            // What the run leaves for the event loop (the last lines' paint) counts too.
            QApplication::processEvents();
            windowRun = secondsSince(start);
        };
        if (state.iterations() % 2 == 0) {
            runCore();
            runWindow();
        } else {
            runWindow();
            runCore();
        }
        state.SetIterationTime(windowRun);
        core += coreRun;
        window += windowRun;
    }
    if (ended || fake.log.lines.size() != f.names.size() + 2) state.SkipWithError("a run failed");
    state.counters["core_ms"] = core * 1e3 / static_cast<double>(state.iterations());
    state.counters["window_ms"] = window * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio"] = window / core;
    std::filesystem::remove_all(journals);
}

BENCHMARK(sideBySide)
    ->Name("run/window-vs-core")
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlind::bench

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
