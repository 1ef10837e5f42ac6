#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "double_click_gate.h"
#include "form1_facts.h"
#include "journal.h"
#include "press.h"
#include "repaint_pacer.h"
#include "win32_program.h"

namespace vorlind {

// The program's one window in plain Win32: the repair button, the description, the run log and
// the file list.
class Form1 : private RunView, private WindowServices {
public:
    // Shows the window, then opens the folder (by default the working one) and lists it once,
    // now, into the file list.
    explicit Form1(Win32Program& program, FileSystem& fileSystem = platformFileSystem(),
                   Journal& journal = platformJournal(), const NativeName& folder = ".");
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND window() const { return window_; }
    HWND control(const form::Control& c) const { return ::GetDlgItem(window_, idOf(c)); }
    // The text of a row of the file list or the run log, as it is painted.
    const std::wstring& row(const form::Control& list, std::size_t index) const;
    // How many rows the list holds; its list box learns of new ones at the next repaint.
    std::size_t rowCount(const form::Control& list) const;
    // A control's id is its place in the tab order, from 1.
    static int idOf(const form::Control& c);
    // Input the message loop gives the window first: Tab in the form's own order, Enter on the
    // button, Ctrl+C on the log; and the button's mouse presses, the second one of a
    // double-click dropped. Returns whether it took (or dropped) the message.
    bool takeKey(const MSG& message);
    // The whole log as text, one row a line, as shown.
    std::wstring logText() const;

private:
    // Where the run is seen, and the repaint between its files.
    void showChecking(std::size_t index) override { checking_ = index; }
    void clearLog() override;
    // A line reaches the list box at the next repaint, with every other line since the last one.
    void appendToLog(const std::string& line) override;
    void selectLogLine(std::size_t index) override;
    void hideDescription() override;
    void repaintNow() override;
    bool repaintAfterFile() override;
    bool answerAfterFile() override;
    // Tells the log's list box how many rows there are now, and shows the last.
    void showLog();

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void create();
    void drawButton(const DRAWITEMSTRUCT& item);
    void drawRow(const DRAWITEMSTRUCT& item);
    const std::vector<std::wstring>& rows(const form::Control& list) const;
    // Answers what waits in the queue, dropping keyboard and mouse input to the window.
    void answerDroppingInput();

    void Command3_Click();
    void Form_Unload();
    void copyLog();
    void offerCopy(LPARAM at);

    Win32Program& program_;
    // The folder, held open while the window is; a folder that cannot be opened is a listing
    // that failed.
    RunFolder folder_;
    // The file list as read when the window opened, with its failure if it could not be read.
    Listing listing_;
    // The file names as shown, made once when the window opens; the log's rows.
    std::vector<std::wstring> fileRows_;
    std::vector<std::wstring> logRows_;
    std::size_t logShown_ = 0;  // how many of the log's rows its list box has been told of
    std::size_t checking_ = 0;  // the file the run checks, highlighted at the next repaint
    RepaintPacer pacedServices_{static_cast<WindowServices&>(*this)};
    FileSystem& fileSystem_;
    Journal& journal_;
    bool running_ = false;
    bool closed_ = false;  // by a close answered between two files of a run
    DoubleClickGate pressGate_{::GetDoubleClickTime()};

    HWND window_ = nullptr;
    HFONT buttonFont_ = nullptr;
    HFONT textFont_ = nullptr;
    HFONT listFont_ = nullptr;
    HFONT fileFont_ = nullptr;
    HBRUSH logBrush_ = nullptr;
    HBRUSH fileListBrush_ = nullptr;
    bool oleStarted_ = false;
};

}  // namespace vorlind
