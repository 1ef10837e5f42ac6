#pragma once

#include <cstddef>
#include <string>

namespace vorlind {

// What a press needs of the window. Each window implements these; tests put fakes behind them.

// Where a run is seen: the file list's highlight and the run log. What changes reaches the
// screen at the next repaint.
class RunView {
public:
    virtual ~RunView() = default;
    // The file being checked, highlighted in the file list.
    virtual void showChecking(std::size_t index) = 0;
    virtual void clearLog() = 0;
    virtual void appendToLog(const std::string& line) = 0;
    // Highlights a line of the log and scrolls it into view.
    virtual void selectLogLine(std::size_t index) = 0;
};

class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void hideDescription() = 0;
    // Repaints the window with its controls at once.
    virtual void repaintNow() = 0;
    // The repaint after each file's check, between two files: a window may pace these
    // (RepaintPacer), and may answer the window system there. Whether the window is still open
    // after it (a close answered there ends the run).
    virtual bool repaintAfterFile() {
        repaintNow();
        return true;
    }
    // Between two files when the pacer skips the repaint: a window whose repaint costs much more
    // than answering the window system can answer it here, a frame after it last did. Whether
    // the window is still open.
    virtual bool answerAfterFile() { return true; }
};

// The error report and the end of the program.
class Program {
public:
    virtual ~Program() = default;
    // A modal box showing the number; returns once the user dismisses it.
    virtual void reportError(int number) = 0;
    // Ends the program with a non-zero status. The real one never returns.
    virtual void endAfterError() = 0;
};

// Everything a press shows its run through.
struct WindowPorts {
    RunView& view;
    WindowServices& window;
    Program& program;
};

}  // namespace vorlind
