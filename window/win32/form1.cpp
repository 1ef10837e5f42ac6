#include "form1.h"

#include <array>

#include "command3_click.h"
#include "file1_click.h"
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

Form1::Form1(Win32Program& program, FileSystem& fileSystem)
    : program_(program),
      listing_(listWorkingDirectory(fileSystem)),
      ports_{fileList_, log_, pacedServices_, program, fileSystem} {
    create();
    program_.setWindow(window_);
}

Form1::~Form1() {
    if (window_) ::DestroyWindow(window_);
    for (HGDIOBJ o : std::array<HGDIOBJ, 4>{buttonFont_, textFont_, listFont_, logBrush_})
        if (o) ::DeleteObject(o);
}

void Form1::create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = ::LoadIconW(instance, L"VORLIND");
    wc.hIconSm = wc.hIcon;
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
    logBrush_ = ::CreateSolidBrush(form::kLogBackground.colorref());

    HWND command3 = makeControl(window_, L"BUTTON", form::kCommand3, WS_TABSTOP | BS_OWNERDRAW,
                                widen(form::kCommand3Caption));
    HWND file1 = makeControl(window_, L"LISTBOX", form::kFile1,
                             WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_DISABLED);
    HWND list1 = makeControl(window_, L"LISTBOX", form::kList1,
                             WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT);
    HWND text1 = makeControl(window_, L"EDIT", form::kText1,
                             WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                             widen(form::kText1Contents));
    // In front of the run log it covers.
    ::SetWindowPos(text1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SendMessageW(command3, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), FALSE);
    ::SendMessageW(text1, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_), FALSE);
    ::SendMessageW(list1, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_), FALSE);

    ::SendMessageW(file1, LB_INITSTORAGE, listing_.entries.size(),
                   static_cast<LPARAM>(listing_.entries.size() * 32));
    for (const auto& e : listing_.entries)
        ::SendMessageW(file1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(e.shown).c_str()));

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
            if (LOWORD(w) == idOf(form::kCommand3) && HIWORD(w) == BN_CLICKED) {
                Command3_Click();
                return 0;
            }
            break;
        case WM_DRAWITEM:
            if (w == static_cast<WPARAM>(idOf(form::kCommand3))) {
                drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
                return TRUE;
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            HWND from = reinterpret_cast<HWND>(l);
            if (from == control(form::kText1) || from == control(form::kList1)) {
                HDC dc = reinterpret_cast<HDC>(w);
                ::SetTextColor(dc, form::kLogText.colorref());
                ::SetBkColor(dc, form::kLogBackground.colorref());
                return reinterpret_cast<LRESULT>(logBrush_);
            }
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

bool Form1::takeKey(const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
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

void Form1::Files::setSelectedIndex(std::size_t index) {
    selected_ = index;
    form_.File1_Click();
}

void Form1::Files::showSelected() {
    ::SendMessageW(form_.control(form::kFile1), LB_SETCURSEL, selected_, 0);
}

void Form1::Log::clear() {
    ::SendMessageW(form_.control(form::kList1), LB_RESETCONTENT, 0, 0);
    count_ = 0;
}

void Form1::Log::append(const std::string& line) {
    ::SendMessageW(form_.control(form::kList1), LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(widen(line).c_str()));
    ++count_;
}

void Form1::Log::select(std::size_t index) {
    ::SendMessageW(form_.control(form::kList1), LB_SETCURSEL, index, 0);
}

void Form1::Services::hideDescription() {
    ::ShowWindow(form_.control(form::kText1), SW_HIDE);
}

void Form1::Services::repaintNow() {
    // The file list's highlight catches up here, once a repaint rather than once a file, and the
    // log scrolls to its last line, so that what the repaint shows is the run as it stands.
    form_.fileList_.showSelected();
    if (form_.log_.count() > 0)
        ::SendMessageW(form_.control(form::kList1), LB_SETTOPINDEX, form_.log_.count() - 1, 0);
    ::RedrawWindow(form_.window_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Form1::Services::repaintAfterFile() {
    repaintNow();
    // Between two files, never inside one, the window answers: paint, the system's check that
    // it is alive, a close (WM_CLOSE ends the program here, the file before it done). Input to
    // the window is dropped, so that nothing pressed during the run acts, now or after it.
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        const bool input = (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                           (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
        if (input) continue;
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

void Form1::Command3_Click() {
    if (running_) return;
    running_ = true;
    vorlind::Command3_Click(ports_);
    running_ = false;
}

void Form1::File1_Click() {
    vorlind::File1_Click(ports_);
}

void Form1::Form_Unload() {
    program_.endNormally();
}

}  // namespace vorlind
