// The Windows window in-process under Wine or Windows: the button, the log list box, the error
// box, the files on disk, and the end of the program.
#include "form1.h"

#include <gtest/gtest.h>
#include <oleacc.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "fakes.h"
#include "folder_drop.h"
#include "form1_facts.h"
#include "temp_dir.h"
#include "win32_names.h"
#include "win32_program.h"

namespace vorlind {
namespace {

// What the error box showed, read while it was up, before it was dismissed with OK.
struct SeenBox {
    std::wstring title, text;
    bool stopIcon = false;
    bool seen = false;
};
SeenBox seenBox;

BOOL CALLBACK findBox(HWND window, LPARAM) {
    wchar_t kind[32];
    ::GetClassNameW(window, kind, 32);
    if (std::wstring(kind) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
    wchar_t buffer[256];
    ::GetWindowTextW(window, buffer, 256);
    seenBox.title = buffer;
    ::GetDlgItemTextW(window, 0xFFFF, buffer, 256);  // the text's control
    seenBox.text = buffer;
    const HICON stop = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // the stop icon
    for (int id : {0x14, 0x440})  // the icon's control on Windows and on Wine
        if (reinterpret_cast<HICON>(::SendDlgItemMessageW(window, id, STM_GETICON, 0, 0)) == stop)
            seenBox.stopIcon = true;
    seenBox.seen = true;
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK dismissBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), findBox, 0);
    if (seenBox.seen) ::KillTimer(nullptr, timer);
}

// Messages left from one test (a quit, a late paint) must not reach the next one's modal box.
void drainMessages() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        ::DispatchMessageW(&m);
    }
}

class Win32Form1 : public testing::Test {
protected:
    void open(const std::vector<std::pair<std::string, test::Bytes>>& files = {}) {
        for (const auto& [name, bytes] : files) test::writeFile(name, bytes);
        form = std::make_unique<Form1>(program, fileSystem);
    }
    void TearDown() override {
        form.reset();
        drainMessages();
    }

    // The log as its list box paints it: its row count and the text of each row.
    std::vector<std::string> log() const {
        return logRows(static_cast<std::size_t>(
            ::SendMessageW(form->control(form::kList1), LB_GETCOUNT, 0, 0)));
    }
    // The log as the window holds it, shown or not yet.
    std::vector<std::string> heldLog() const { return logRows(form->rowCount(form::kList1)); }
    std::vector<std::string> logRows(std::size_t n) const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < n; ++i) lines.push_back(narrow(form->row(form::kList1, i)));
        return lines;
    }

    void click() { ::SendMessageW(form->control(form::kCommand3), BM_CLICK, 0, 0); }

    test::TempDir dir;
    test::FaultyFileSystem fileSystem;
    std::vector<int> statuses;
    Win32Program program{[this](int status) { statuses.push_back(status); }};
    std::unique_ptr<Form1> form;
};

TEST_F(Win32Form1, OpensAsTheFormSays) {
    open({{"b.cas", test::soundCas(300)}, {"A.CAS", test::soundCas(300)}});
    wchar_t caption[64];
    ::GetWindowTextW(form->window(), caption, 64);
    EXPECT_EQ(narrow(caption), "Vorlind 1.0");
    const LONG style = ::GetWindowLongW(form->window(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(style & WS_SYSMENU);
    RECT client;
    ::GetClientRect(form->window(), &client);
    const int dpi = ::GetDeviceCaps(::GetDC(nullptr), LOGPIXELSY);
    EXPECT_EQ(client.right, form::toPixels(form::kClientWidth, dpi));
    EXPECT_EQ(client.bottom, form::toPixels(form::kClientHeight, dpi));
    EXPECT_FALSE(::IsWindowEnabled(form->control(form::kFile1)));
    EXPECT_EQ(::SendMessageW(form->control(form::kFile1), LB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(::IsWindowVisible(form->control(form::kText1)));
    wchar_t button[64];
    ::GetWindowTextW(form->control(form::kCommand3), button, 64);
    EXPECT_EQ(narrow(button), "     ÖSSZES CAS JAVÍTÁSA     (ebben a könyvtárban)");
    // Two lines, each ended by CR LF.
    std::wstring description(512, L'\0');
    description.resize(static_cast<std::size_t>(::GetWindowTextW(
        form->control(form::kText1), description.data(), static_cast<int>(description.size()))));
    EXPECT_EQ(narrow(description),
              "Kijavítja a CAS fájlok fejlécében a hibás méret és blokk adatokat. \r\n"
              "Emuban cas-ként betöltve ez nem okoz gondot, de wav-ba konvertálva , betöltés "
              "közben system error 231-et okoz!\r\n");
}

TEST_F(Win32Form1, ARunRepairsAndLogsThenCounts) {
    open({{"a.cas", test::brokenCas(1000)},
          {"b.cas", test::soundCas(2000)},
          {"c.cas", test::brokenCas(144)}});
    click();
    EXPECT_EQ(log(), (std::vector<std::string>{"a.cas", "c.cas", "*************************",
                                               " 2  Hiba javítva."}));
    EXPECT_EQ(::SendMessageW(form->control(form::kList1), LB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(::IsWindowVisible(form->control(form::kText1)));
    EXPECT_EQ(test::readFile("a.cas"), test::soundCas(1000));
    EXPECT_EQ(test::readFile("c.cas"), test::soundCas(144));
    click();
    EXPECT_EQ(log(), (std::vector<std::string>{"*************************", " 0  Hiba javítva."}));
    EXPECT_TRUE(statuses.empty());
}

TEST_F(Win32Form1, ErrorShowsTheNumberThenEndsTheProgram) {
    open({{"a.cas", test::brokenCas(1000)},
          {"b.cas", test::brokenCas(100)},
          {"c.cas", test::brokenCas(1000)}});
    seenBox = {};
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, dismissBox);
    click();
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(seenBox.seen);
    EXPECT_EQ(narrow(seenBox.title), "Vorlind");
    EXPECT_EQ(narrow(seenBox.text), "6");
    EXPECT_TRUE(seenBox.stopIcon);
    EXPECT_EQ(statuses, std::vector<int>{1});
    EXPECT_EQ(log(), std::vector<std::string>{"a.cas"});
    EXPECT_EQ(test::readFile("b.cas"), test::brokenCas(100));
    EXPECT_EQ(test::readFile("c.cas"), test::brokenCas(1000));
}

using Op = test::FaultyFileSystem::Op;

struct CloseCase {
    const char* name;
    UINT message;
    WPARAM w;
    LPARAM l;
};

class Win32Close : public Win32Form1, public testing::WithParamInterface<CloseCase> {};

// A slow medium: each file takes 20 ms. A close that comes during the run (the close button,
// Alt+F4, the system menu's Close) ends the program with status 0 between two files: the files
// before it repaired, the rest as they were.
TEST_P(Win32Close, DuringARunEndsItBetweenTwoFiles) {
    std::vector<std::pair<std::string, test::Bytes>> files;
    for (const char* name : {"a.cas", "b.cas", "c.cas", "d.cas", "e.cas", "f.cas"})
        files.emplace_back(name, test::brokenCas(1000));
    open(files);
    int opened = 0;
    fileSystem.beforeCall = [&](Op op) {
        if (op != Op::OpenRead) return;
        ::Sleep(20);
        if (++opened == 3)
            ::PostMessageW(form->window(), GetParam().message, GetParam().w, GetParam().l);
    };
    click();
    EXPECT_EQ(statuses, std::vector<int>{0});
    // The program ends there, whether or not a repaint showed the last line.
    EXPECT_EQ(heldLog(), (std::vector<std::string>{"a.cas", "b.cas", "c.cas"}));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(test::readFile(files[i].first),
                  i < 3 ? test::soundCas(1000) : test::brokenCas(1000))
            << files[i].first;
}

INSTANTIATE_TEST_SUITE_P(
    Closes, Win32Close,
    testing::Values(CloseCase{"CloseButton", WM_CLOSE, 0, 0},
                    // F4 with Alt held: the key's context code (bit 29) says so.
                    CloseCase{"AltF4", WM_SYSKEYDOWN, VK_F4, 0x203E0001},
                    CloseCase{"SystemMenuClose", WM_SYSCOMMAND, SC_CLOSE, 0}),
    [](const testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

// Keys and clicks that arrive during a run are dropped: none starts a run after it.
TEST_F(Win32Form1, PressDuringARunStartsNoOtherRun) {
    open({{"a.cas", test::brokenCas(1000)}, {"b.cas", test::brokenCas(1000)}});
    fileSystem.beforeCall = [&](Op op) {
        if (op != Op::OpenRead) return;
        ::Sleep(20);
        HWND button = form->control(form::kCommand3);
        ::PostMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
        ::PostMessageW(button, WM_KEYUP, VK_SPACE, 0);
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    click();
    fileSystem.beforeCall = nullptr;
    drainMessages();
    EXPECT_EQ(fileSystem.calls(Op::OpenRead), 2);
    EXPECT_EQ(log(), (std::vector<std::string>{"a.cas", "b.cas", "*************************",
                                               " 2  Hiba javítva."}));
    EXPECT_TRUE(statuses.empty());
}

// People double-click buttons: the second click is dropped, and the first run's names stay in
// the log. A press well after the first is a press of its own, and runs again.
TEST_F(Win32Form1, DoubleClickIsOnePress) {
    open({{"a.cas", test::brokenCas(1000)}, {"b.cas", test::soundCas(500)}});
    HWND button = form->control(form::kCommand3);
    // As the message loop gives them: the window first, then the button.
    const auto deliver = [&](UINT message, DWORD time) {
        MSG m{button,           message, message == WM_LBUTTONUP ? 0u : MK_LBUTTON,
              MAKELPARAM(5, 5), time,    {}};
        if (!form->takeKey(m)) ::DispatchMessageW(&m);
    };
    deliver(WM_LBUTTONDOWN, 10000);
    deliver(WM_LBUTTONUP, 10040);
    deliver(WM_LBUTTONDBLCLK, 10090);
    deliver(WM_LBUTTONUP, 10130);
    EXPECT_EQ(log(), (std::vector<std::string>{"a.cas", "*************************",
                                               " 1  Hiba javítva."}));
    deliver(WM_LBUTTONDOWN, 13000);
    deliver(WM_LBUTTONUP, 13040);
    EXPECT_EQ(log(), (std::vector<std::string>{"*************************", " 0  Hiba javítva."}));
}

struct KeyCase {
    const char* name;
    const form::Control& from;
    WPARAM key;
    bool shift;
    const form::Control& to;
};

class Win32Keyboard : public Win32Form1, public testing::WithParamInterface<KeyCase> {};

// Tab and Shift+Tab in the form's own order, past the disabled file list and from the
// description back to the button; Enter leaves the focus where it is.
TEST_P(Win32Keyboard, MovesTheFocus) {
    const KeyCase& c = GetParam();
    open();
    ::SetFocus(form->control(c.from));
    BYTE keys[256] = {};
    if (c.shift) keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    const MSG m{form->control(c.from), WM_KEYDOWN, c.key, 0, 0, {}};
    const bool taken = form->takeKey(m);
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(taken, c.key == VK_TAB);
    EXPECT_EQ(::GetFocus(), form->control(c.to));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Win32Keyboard,
    testing::Values(KeyCase{"TabFromButton", form::kCommand3, VK_TAB, false, form::kList1},
                    KeyCase{"TabFromLog", form::kList1, VK_TAB, false, form::kText1},
                    KeyCase{"TabFromDescription", form::kText1, VK_TAB, false, form::kCommand3},
                    KeyCase{"ShiftTabFromButton", form::kCommand3, VK_TAB, true, form::kText1},
                    KeyCase{"ShiftTabFromDescription", form::kText1, VK_TAB, true, form::kList1},
                    KeyCase{"ShiftTabFromLog", form::kList1, VK_TAB, true, form::kCommand3},
                    KeyCase{"EnterInLog", form::kList1, VK_RETURN, false, form::kList1}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// Enter on the button presses it: the run goes through, and the focus stays on the button.
TEST_F(Win32Form1, EnterOnTheButtonStartsARun) {
    open({{"a.cas", test::brokenCas(1000)}});
    HWND button = form->control(form::kCommand3);
    ::SetFocus(button);
    EXPECT_TRUE(form->takeKey(MSG{button, WM_KEYDOWN, VK_RETURN, 0, 0, {}}));
    EXPECT_EQ(log(), (std::vector<std::string>{"a.cas", "*************************",
                                               " 1  Hiba javítva."}));
    EXPECT_EQ(::GetFocus(), button);
}

// Ctrl+C on the log puts the whole log on the clipboard as Unicode text, one row a line.
TEST_F(Win32Form1, CtrlCCopiesTheWholeLog) {
    open({{"a.cas", test::brokenCas(1000)}, {"b.cas", test::brokenCas(700)}});
    click();
    HWND list = form->control(form::kList1);
    ::SetFocus(list);
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    const bool taken = form->takeKey(MSG{list, WM_KEYDOWN, 'C', 0, 0, {}});
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_TRUE(taken);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    std::wstring copied;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        copied = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    EXPECT_EQ(narrow(copied), "a.cas\r\nb.cas\r\n*************************\r\n 2  Hiba javítva.");
}

// A right-to-left override in a name (Windows names can hold it, though no control character)
// is shown escaped in both lists, so no row is turned around.
TEST_F(Win32Form1, NamesAreShownEscaped) {
    open(
        {{"x\xe2\x80\xae"
          "evil.cas",
          test::brokenCas(1000)}});
    EXPECT_EQ(narrow(form->row(form::kFile1, 0)), "x\\u202Eevil.cas");
    click();
    EXPECT_EQ(log(), (std::vector<std::string>{"x\\u202Eevil.cas", "*************************",
                                               " 1  Hiba javítva."}));
}

// The disabled file list paints its names grey on white, at 5.1:1, not in the system's grey.
TEST_F(Win32Form1, DisabledFileListIsReadable) {
    open({{"a.cas", test::soundCas(300)}});
    HWND list = form->control(form::kFile1);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 20);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ before = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(Form1::idOf(form::kFile1));
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ODS_DISABLED;
    item.hwndItem = list;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 200, 20};
    ::SendMessageW(form->window(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(::GetPixel(dc, 199, 19), RGB(255, 255, 255));
    bool grey = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) grey = grey || ::GetPixel(dc, x, y) == RGB(0x6D, 0x6D, 0x6D);
    EXPECT_TRUE(grey);
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

// Assistive technologies read the lists and the description by their Hungarian names, and the
// log only once a run has uncovered it.
TEST_F(Win32Form1, AssistiveTechnologiesSeeTheWindowAsItIs) {
    open({{"a.cas", test::brokenCas(1000)}});
    const auto accessible = [&](const form::Control& c) {
        IAccessible* a = nullptr;
        ::AccessibleObjectFromWindow(form->control(c), static_cast<DWORD>(OBJID_CLIENT),
                                     __uuidof(IAccessible), reinterpret_cast<void**>(&a));
        return a;
    };
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto name = [&](IAccessible* a) {
        BSTR n = nullptr;
        a->get_accName(self, &n);
        const std::string text = n ? narrow(n) : "";
        ::SysFreeString(n);
        return text;
    };
    const auto invisible = [&](IAccessible* a) {
        VARIANT state;
        ::VariantInit(&state);
        a->get_accState(self, &state);
        return state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_INVISIBLE);
    };
    IAccessible* files = accessible(form::kFile1);
    IAccessible* log = accessible(form::kList1);
    IAccessible* text = accessible(form::kText1);
    ASSERT_TRUE(files && log && text);
    EXPECT_EQ(name(files), "CAS fájlok");
    EXPECT_EQ(name(log), "Javított fájlok");
    EXPECT_EQ(name(text), "Leírás");
    EXPECT_TRUE(invisible(log));
    click();
    EXPECT_FALSE(invisible(log));
    for (IAccessible* a : {files, log, text}) a->Release();
}

// What Explorer gives a drop: a list of paths (CF_HDROP).
class DroppedPaths final : public IDataObject {
public:
    explicit DroppedPaths(const std::vector<std::wstring>& paths) {
        std::wstring list;
        for (const auto& p : paths) list.append(p).push_back(L'\0');
        list.push_back(L'\0');
        bytes_.resize(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
        DROPFILES header{};
        header.pFiles = sizeof(DROPFILES);
        header.fWide = TRUE;
        std::memcpy(bytes_.data(), &header, sizeof header);
        std::memcpy(bytes_.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
        std::memcpy(::GlobalLock(memory), bytes_.data(), bytes_.size());
        ::GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<char> bytes_;
};

// Folders dropped on the window each open another window; a drop with a file in it is refused
// with the no-drop cursor.
TEST(FolderDrop, TakesFoldersAndRefusesTheRest) {
    test::TempDir dir;
    std::filesystem::create_directory("tapes");
    test::writeFile("a.cas", test::soundCas(300));
    const std::wstring tapes = widen(std::filesystem::absolute("tapes").string());
    const std::wstring file = widen(std::filesystem::absolute("a.cas").string());
    std::vector<NativeName> opened;
    auto* target = new FolderDropTarget([&](const NativeName& f) { opened.push_back(f); });
    const auto drop = [&](const std::vector<std::wstring>& paths) {
        DroppedPaths data(paths);
        DWORD entered = DROPEFFECT_COPY, dropped = DROPEFFECT_COPY;
        target->DragEnter(&data, MK_LBUTTON, POINTL{}, &entered);
        target->Drop(&data, MK_LBUTTON, POINTL{}, &dropped);
        return std::pair{entered, dropped};
    };
    EXPECT_EQ(drop({tapes}), std::pair(DWORD{DROPEFFECT_COPY}, DWORD{DROPEFFECT_COPY}));
    EXPECT_EQ(opened, std::vector<NativeName>{narrow(tapes)});
    EXPECT_EQ(drop({file}), std::pair(DWORD{DROPEFFECT_NONE}, DWORD{DROPEFFECT_NONE}));
    EXPECT_EQ(drop({tapes, file}), std::pair(DWORD{DROPEFFECT_NONE}, DWORD{DROPEFFECT_NONE}));
    EXPECT_EQ(opened.size(), 1u);
    target->Release();
}

TEST_F(Win32Form1, ClosingTheWindowEndsTheProgram) {
    open();
    ::SendMessageW(form->window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(statuses, std::vector<int>{0});
}

}  // namespace
}  // namespace vorlind
