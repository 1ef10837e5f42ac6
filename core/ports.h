#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "journal_port.h"
#include "listing.h"

namespace vorlind {

// What the repair needs from the window. The window implements these; tests put fakes behind them.

class FileList {
public:
    virtual ~FileList() = default;
    virtual std::size_t count() const = 0;
    virtual const FileEntry& selected() const = 0;
    // Selects an entry and raises File1_Click for it before returning, every time it is called,
    // even when the index does not change.
    virtual void setSelectedIndex(std::size_t index) = 0;
    // The error number of a listing that could not read the whole directory, if it failed.
    virtual std::optional<int> listingError() const = 0;
};

class RunLog {
public:
    virtual ~RunLog() = default;
    virtual void clear() = 0;
    virtual void append(const std::string& line) = 0;
    virtual std::size_t count() const = 0;
    // Highlights a line and scrolls it into view.
    virtual void select(std::size_t index) = 0;
};

class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void hideDescription() = 0;
    // Repaints the window with its controls at once.
    virtual void repaintNow() = 0;
    // The repaint after each file's check, between two files: a window may pace these
    // (RepaintPacer), and may answer the window system there.
    virtual void repaintAfterFile() { repaintNow(); }
    // Between two files when the pacer skips the repaint: a window whose repaint costs much more
    // than answering the window system can answer it here, a frame after it last did.
    virtual void answerAfterFile() {}
};

// The error report and the end of the program.
class Program {
public:
    virtual ~Program() = default;
    // A modal box showing the number; returns once the user dismisses it.
    virtual void reportError(int number) = 0;
    // Ends the program with a non-zero status. The real one never returns; a test double that
    // does return must make ended() true, so the run stops where the real program would have.
    virtual void endAfterError() = 0;
    virtual bool ended() const = 0;
};

// Everything one run works through.
struct Ports {
    FileList& files;
    RunLog& log;
    WindowServices& window;
    Program& program;
    FileSystem& fileSystem;
    Journal& journal;
    const RunFolder& folder;
};

}  // namespace vorlind
