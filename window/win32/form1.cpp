#include "form1.h"

#include <windowsx.h>

#include <array>
#include <cstring>

#include "command3_click.h"
#include "control_accessible.h"
#include "errors.h"
#include "file1_click.h"
#include "folder_drop.h"
#include "form1_facts.h"
#include "win32_names.h"

namespace vorlind {

namespace {

constexpr wchar_t kClassName[] = L"VorlindForm1";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed, no min or max

int dotsPerInch() {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int d = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        return d > 0 ? d : 96;
    }();
    return dpi;
}

int px(int twips) {
    return form::toPixels(twips, dotsPerInch());
}

HFONT makeFont(const form::Font& f) {
    const int height = -static_cast<int>(f.points * dotsPerInch() / 72.0 + 0.5);
    return ::CreateFontW(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         static_cast<DWORD>(f.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, widen(f.family).c_str());
}

HWND makeControl(HWND parent, const wchar_t* kind, const form::Control& c, DWORD style,
                 const std::wstring& text = L"") {
    return ::CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                             px(c.place.left), px(c.place.top), px(c.place.width),
                             px(c.place.height), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(Form1::idOf(c))),
                             ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

Form1::Form1(Win32Program& program, FileSystem& fileSystem, Journal& journal,
             const NativeName& folder)
    : program_(program), fileSystem_(fileSystem), journal_(journal) {
    create();
    program_.setWindow(window_);
    // The window shows first and fills its file list after: Wine alone takes a second to read a
    // folder of 100,000 names, and a window that comes only after it looks like one that failed.
    // Nothing can be pressed until the list is full, as the queue is not read before.
    ::UpdateWindow(window_);
    listing_ = openAndList(fileSystem, folder, folder_);
    fileRows_.reserve(listing_.entries.size());
    for (const auto& e : listing_.entries) fileRows_.push_back(widen(e.row()));
    ::SendMessageW(control(form::kFile1), LB_SETCOUNT, fileRows_.size(), 0);
    ::UpdateWindow(control(form::kFile1));
}

Form1::~Form1() {
    if (window_) {
        ::RevokeDragDrop(window_);
        ::DestroyWindow(window_);
    }
    if (oleStarted_) ::OleUninitialize();
    for (HGDIOBJ o : std::array<HGDIOBJ, 6>{buttonFont_, textFont_, listFont_, fileFont_, logBrush_,
                                            fileListBrush_})
        if (o) ::DeleteObject(o);
}

void Form1::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, L"VORLIND");
    // The title bar's icon from the icon's own 16 x 16 image, not the 32 x 32 one shrunk.
    wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"VORLIND", IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc);  // a second window in the same process finds it registered

    RECT frame{0, 0, px(form::kClientWidth), px(form::kClientHeight)};
    ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
    window_ = ::CreateWindowExW(0, kClassName, widen(form::kCaption).c_str(), kFormStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, this);

    buttonFont_ = makeFont(form::kButtonFont);
    textFont_ = makeFont(form::kText1Font);
    listFont_ = makeFont(form::kList1Font);
    fileFont_ = makeFont(form::kFile1Font);
    logBrush_ = ::CreateSolidBrush(form::kLogBackground.colorref());
    fileListBrush_ = ::CreateSolidBrush(form::kFileListBackground.colorref());

    HWND command3 = makeControl(window_, L"BUTTON", form::kCommand3, WS_TABSTOP | BS_OWNERDRAW,
                                widen(form::kCommand3Caption));
    // Both lists paint their rows from the window's own vectors (see drawRow).
    constexpr DWORD kRows =
        WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NODATA;
    HWND file1 = makeControl(window_, L"LISTBOX", form::kFile1, kRows | WS_DISABLED);
    HWND list1 = makeControl(window_, L"LISTBOX", form::kList1, kRows | WS_TABSTOP);
    HWND text1 = makeControl(window_, L"EDIT", form::kText1,
                             WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                             widen(form::kText1Contents));
    // In front of the run log it covers.
    ::SetWindowPos(text1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SendMessageW(command3, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), FALSE);
    ::SendMessageW(text1, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_), FALSE);
    ::SendMessageW(list1, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_), FALSE);
    ::SendMessageW(file1, WM_SETFONT, reinterpret_cast<WPARAM>(fileFont_), FALSE);
    for (HWND list : {file1, list1}) {
        // A row is as high as its font, as in a list box that draws its own text.
        HDC dc = ::GetDC(list);
        HGDIOBJ before =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, before);
        ::ReleaseDC(list, dc);
        ::SendMessageW(list, LB_SETITEMHEIGHT, 0, metrics.tmHeight);
    }

    nameForAssistiveTechnologies(file1, widen(form::kFile1Name));
    nameForAssistiveTechnologies(list1, widen(form::kList1Name));
    nameForAssistiveTechnologies(text1, widen(form::kText1Name));

    // A folder dropped from Explorer opens another window on it; anything else is refused.
    oleStarted_ = SUCCEEDED(::OleInitialize(nullptr));
    auto* drop = new FolderDropTarget([this](const NativeName& f) { program_.openWindowOn(f); });
    ::RegisterDragDrop(window_, drop);
    drop->Release();

    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::SetFocus(command3);
}

int Form1::idOf(const form::Control& c) {
    for (std::size_t i = 0; i < form::kTabOrder.size(); ++i)
        if (form::kTabOrder[i].name == c.name) return static_cast<int>(i) + 1;
    return 0;
}

LRESULT CALLBACK Form1::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle(message, w, l) : ::DefWindowProcW(window, message, w, l);
}

LRESULT Form1::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // The second click of a double-click comes as a notification of its own, which is
            // no press (see takeKey).
            if (LOWORD(w) == idOf(form::kCommand3) && HIWORD(w) == BN_CLICKED) {
                Command3_Click();
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(w) == control(form::kList1)) {
                offerCopy(l);
                return 0;
            }
            break;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (item.CtlType == ODT_BUTTON)
                drawButton(item);
            else
                drawRow(item);
            return TRUE;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HWND from = reinterpret_cast<HWND>(l);
            if (from == control(form::kText1) || from == control(form::kList1)) {
                HDC dc = reinterpret_cast<HDC>(w);
                ::SetTextColor(dc, form::kLogText.colorref());
                ::SetBkColor(dc, form::kLogBackground.colorref());
                return reinterpret_cast<LRESULT>(logBrush_);
            }
            if (from == control(form::kFile1)) return reinterpret_cast<LRESULT>(fileListBrush_);
            break;
        }
        case WM_CLOSE:
            Form_Unload();
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            break;
    }
    return ::DefWindowProcW(window_, message, w, l);
}

void Form1::drawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    HBRUSH face = ::CreateSolidBrush(form::kButtonBackground.colorref());
    ::FillRect(dc, &r, face);
    ::DeleteObject(face);
    const bool down = item.itemState & ODS_SELECTED;
    ::DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT text = r;
    ::InflateRect(&text, -4, -4);
    if (down) ::OffsetRect(&text, 1, 1);
    wchar_t caption[128];
    const int n = ::GetWindowTextW(item.hwndItem, caption, 128);
    ::SetBkMode(dc, TRANSPARENT);
    // Wrapped over lines and centred as a block: measure first, then place.
    RECT measured = text;
    ::DrawTextW(dc, caption, n, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int offset = ((text.bottom - text.top) - (measured.bottom - measured.top)) / 2;
    text.top += offset > 0 ? offset : 0;
    ::DrawTextW(dc, caption, n, &text, DT_CENTER | DT_WORDBREAK);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
}

const std::vector<std::wstring>& Form1::rows(const form::Control& list) const {
    return list.name == form::kFile1.name ? fileRows_ : logRows_;
}

const std::wstring& Form1::row(const form::Control& list, std::size_t index) const {
    return rows(list).at(index);
}

std::size_t Form1::rowCount(const form::Control& list) const {
    return rows(list).size();
}

// A list box that keeps its own strings spends, under Wine, milliseconds on each row added to a
// long list, and a run added one per repaired file; painting the rows in view from the vectors
// costs nothing per row added.
void Form1::drawRow(const DRAWITEMSTRUCT& item) {
    const bool log = item.CtlID == static_cast<UINT>(idOf(form::kList1));
    const auto& shownRows = rows(log ? form::kList1 : form::kFile1);
    HDC dc = item.hDC;
    const bool selected = item.itemState & ODS_SELECTED;
    COLORREF text = log ? form::kLogText.colorref() : ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF back = log ? form::kLogBackground.colorref() : ::GetSysColor(COLOR_WINDOW);
    if (selected) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    // The system's grey for disabled text can hardly be read (3.1:1); the file list keeps its
    // own grey on white, and its highlight the system's colours.
    if ((item.itemState & ODS_DISABLED) && !selected) {
        text = form::kFileListText.colorref();
        back = form::kFileListBackground.colorref();
    }
    HGDIOBJ font = ::SelectObject(dc, log ? listFont_ : fileFont_);
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    const std::wstring empty;
    const std::wstring& shown = item.itemID < shownRows.size() ? shownRows[item.itemID] : empty;
    ::ExtTextOutW(dc, item.rcItem.left + 1, item.rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &item.rcItem,
                  shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    ::SelectObject(dc, font);
    if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &item.rcItem);
}

bool Form1::takeKey(const MSG& m) {
    // The system's double-click time is measured from the previous press's start.
    if ((m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) &&
        m.hwnd == control(form::kCommand3))
        return !pressGate_.pressOfItsOwn(static_cast<std::int64_t>(m.time));
    if (m.message != WM_KEYDOWN) return false;
    if (m.wParam == 'C' && ::GetKeyState(VK_CONTROL) < 0 && m.hwnd == control(form::kList1)) {
        copyLog();
        return true;
    }
    if (m.wParam == VK_RETURN && m.hwnd == control(form::kCommand3)) {
        ::SendMessageW(control(form::kCommand3), BM_CLICK, 0, 0);
        return true;
    }
    if (m.wParam != VK_TAB || !::IsChild(window_, m.hwnd)) return false;
    // The tab order is the form's own, not the stacking order: the description lies in front of
    // the log but comes after it.
    const auto& order = form::kTabOrder;
    const bool back = ::GetKeyState(VK_SHIFT) < 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (control(order[i]) == m.hwnd) at = i;
    for (std::size_t step = 1; step <= order.size(); ++step) {
        const std::size_t next = (at + (back ? order.size() - step : step)) % order.size();
        HWND candidate = control(order[next]);
        if (::IsWindowEnabled(candidate) && ::IsWindowVisible(candidate)) {
            ::SetFocus(candidate);
            break;
        }
    }
    return true;
}

void Form1::clearLog() {
    logRows_.clear();
    logShown_ = 0;
    ::SendMessageW(control(form::kList1), LB_SETCOUNT, 0, 0);
}

void Form1::appendToLog(const std::string& line) {
    logRows_.push_back(widen(line));
}

void Form1::showLog() {
    if (logShown_ == logRows_.size()) return;
    HWND list = control(form::kList1);
    ::SendMessageW(list, LB_SETCOUNT, logRows_.size(), 0);
    if (!logRows_.empty()) ::SendMessageW(list, LB_SETTOPINDEX, logRows_.size() - 1, 0);
    logShown_ = logRows_.size();
}

void Form1::selectLogLine(std::size_t index) {
    showLog();
    ::SendMessageW(control(form::kList1), LB_SETCURSEL, index, 0);
}

void Form1::hideDescription() {
    ::ShowWindow(control(form::kText1), SW_HIDE);
}

void Form1::repaintNow() {
    // The file list's highlight and the log's new lines catch up here, once a repaint rather than
    // once a file, so that what the repaint shows is the run as it stands. The lists take the
    // changes with their drawing off and are then painted once each: each change would otherwise
    // scroll and repaint a scroll bar of its own, milliseconds apiece under Wine. Only what
    // changed is painted; the rest of the window looks the same through a run.
    const HWND lists[] = {control(form::kFile1), control(form::kList1)};
    for (HWND list : lists) ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(control(form::kFile1), LB_SETCURSEL, checking_, 0);
    showLog();
    for (HWND list : lists) {
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, TRUE);
    }
    ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool Form1::repaintAfterFile() {
    repaintNow();
    answerDroppingInput();
    return !closed_;
}

bool Form1::answerAfterFile() {
    answerDroppingInput();
    return !closed_;
}

// Between two files, never inside one, the window answers: paint, the system's check that it is
// alive, a close (WM_CLOSE ends the program here, the file before it done). Input to the window
// is dropped, so that nothing pressed during the run acts, now or after it.
void Form1::answerDroppingInput() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        // Alt+F4 and Alt+Space (the system menu, and its Close) still close the window, as its
        // close button does; every other key and click is dropped.
        const bool systemKey = m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP;
        const bool closing = (systemKey && (m.wParam == VK_F4 || m.wParam == VK_SPACE)) ||
                             (m.message == WM_SYSCHAR && m.wParam == L' ');
        const bool input = (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                           (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
        if (input && !closing) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

void Form1::Command3_Click() {
    if (running_) return;
    running_ = true;
    pressCommand3(fileSystem_, journal_, folder_.handle, listing_,
                  WindowPorts{*this, pacedServices_, program_});
    // Input that came after the last file's answer belongs to the run too.
    if (window_) answerDroppingInput();
    running_ = false;
}

std::wstring Form1::logText() const {
    std::wstring text;
    for (const std::wstring& row : logRows_) {
        if (!text.empty()) text += L"\r\n";
        text += row;
    }
    return text;
}

void Form1::copyLog() {
    const std::wstring text = logText();
    if (!::OpenClipboard(window_)) return;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

// The log's context menu, at the mouse, or under the log's corner when asked for by a key.
void Form1::offerCopy(LPARAM at) {
    POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        RECT r;
        ::GetWindowRect(control(form::kList1), &r);
        where = POINT{r.left, r.top};
    }
    HMENU menu = ::CreatePopupMenu();
    constexpr UINT kCopy = 1;
    ::AppendMenuW(menu, MF_STRING, kCopy, widen(form::kCopyCaption).c_str());
    const UINT chosen =
        static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                           where.x, where.y, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (chosen == kCopy) copyLog();
}

void Form1::Form_Unload() {
    closed_ = true;
    closeWindow(journal_, program_);
}

}  // namespace vorlind
