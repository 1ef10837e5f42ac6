#include "win32_console.h"

#include "win32_names.h"

namespace vorlind::check {

namespace {

// How many bytes at the end of `text` begin a UTF-8 sequence that is not yet whole.
std::size_t unfinished(const std::string& text) {
    const std::size_t n = text.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

ConsoleBuffer::ConsoleBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ =
        handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr && ::GetConsoleMode(handle_, &mode);
    setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleBuffer::~ConsoleBuffer() {
    sync();
}

int ConsoleBuffer::overflow(int c) {
    if (!emit()) return traits_type::eof();
    if (c != traits_type::eof()) {
        *pptr() = static_cast<char>(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ConsoleBuffer::sync() {
    return emit() ? 0 : -1;
}

bool ConsoleBuffer::emit() {
    std::string text = pending_;
    text.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    pending_.clear();
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) return text.empty();
    if (!console_) {
        for (std::size_t done = 0; done < text.size();) {
            DWORD n = 0;
            if (!::WriteFile(handle_, text.data() + done, static_cast<DWORD>(text.size() - done),
                             &n, nullptr) ||
                n == 0)
                return false;
            done += n;
        }
        return true;
    }
    // A letter split between two buffers is written once it is whole.
    const std::size_t cut = text.size() - unfinished(text);
    pending_ = text.substr(cut);
    const std::wstring wide = widen(std::string_view(text).substr(0, cut));
    for (std::size_t done = 0; done < wide.size();) {
        DWORD n = 0;
        if (!::WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                             &n, nullptr) ||
            n == 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace vorlind::check
