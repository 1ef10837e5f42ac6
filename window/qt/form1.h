#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "colour_button.h"
#include "double_click_gate.h"
#include "journal.h"
#include "lines_view.h"
#include "press.h"
#include "qt_program.h"
#include "repaint_pacer.h"

namespace vorlind {

// The program's one window: the repair button, the description, the run log and the file list.
class Form1 : public QWidget, private RunView, private WindowServices {
public:
    // Opens the folder (by default the working one) and lists it once, now, into the file list.
    explicit Form1(QtProgram& program, FileSystem& fileSystem = platformFileSystem(),
                   Journal& journal = platformJournal(), const NativeName& folder = ".");

    // The whole log as text, one row a line, as shown.
    QString logText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Where the run is seen, and the repaint between its files.
    void showChecking(std::size_t index) override { checking_ = index; }
    void clearLog() override;
    void appendToLog(const std::string& line) override { lines_.push_back(line); }
    void selectLogLine(std::size_t index) override;
    void hideDescription() override;
    void repaintNow() override;
    bool repaintAfterFile() override;
    // The file list's highlight and the log's new lines, as they stand.
    void showChecked();
    void showLog();

    // While a run goes on, drops the input meant for this window, so that nothing pressed
    // during it acts, now or after it; an error box over it still takes its OK.
    class InputDuringRun final : public QObject {
    public:
        explicit InputDuringRun(Form1& form) : form_(form) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        Form1& form_;
    };

    void Command3_Click();
    void Form_Unload();
    void copyLog();

    QtProgram& program_;
    // The folder, held open while the window is; a folder that cannot be opened is a listing
    // that failed.
    RunFolder folder_;
    // The file list as read when the window opened, with its failure if it could not be read.
    Listing listing_;
    // The run log's lines, which the view reads as it paints; they reach the screen at the next
    // repaint.
    std::vector<std::string> lines_;
    std::size_t checking_ = 0;  // the file the run checks, highlighted at the next repaint
    RepaintPacer pacedServices_{static_cast<WindowServices&>(*this)};
    FileSystem& fileSystem_;
    Journal& journal_;
    InputDuringRun inputDuringRun_{*this};
    bool running_ = false;
    bool closed_ = false;  // by a close answered between two files of a run
    DoubleClickGate pressGate_;

    ColourButton* Command3;
    LinesView* File1;
    LinesView* List1;
    QPlainTextEdit* Text1;
};

}  // namespace vorlind
