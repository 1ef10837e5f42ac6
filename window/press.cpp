#include "press.h"

namespace vorlind {

namespace {

// The run's steps as the window shows them.
class ShownRun final : public RunSink {
public:
    ShownRun(const Listing& listing, WindowPorts ports) : listing_(listing), ports_(ports) {}
    void fileStarted(std::size_t index) override { ports_.view.showChecking(index); }
    // The row as the list shows it, so that the log and what is copied from it say the same.
    void fileRepaired(std::size_t index) override {
        ports_.view.appendToLog(listing_.entries[index].row());
    }
    bool afterFile() override { return ports_.window.repaintAfterFile(); }

private:
    const Listing& listing_;
    WindowPorts ports_;
};

}  // namespace

void pressCommand3(FileSystem& fs, Journal& journal, FolderHandle folder, const Listing& listing,
                   WindowPorts ports) {
    ports.view.clearLog();
    ports.window.hideDescription();
    ShownRun shown(listing, ports);
    const RunOutcome outcome = Command3_Click(fs, journal, folder, listing, shown);
    if (outcome.stopped) return;  // the window was closed between two files
    ports.window.repaintNow();
    if (outcome.error) {
        ports.program.reportError(*outcome.error);
        ports.program.endAfterError();
        return;
    }
    ports.view.appendToLog(kSeparatorLine);
    ports.view.appendToLog(summaryLine(outcome.repaired));
    ports.view.selectLogLine(outcome.repaired + 1);
}

}  // namespace vorlind
