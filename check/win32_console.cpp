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

// Writes every unit of `text` with `write` (WriteFile or WriteConsoleW), which may take part.
template <typename Unit, typename Write>
bool writeWhole(const std::basic_string<Unit>& text, Write write) {
    for (std::size_t done = 0; done < text.size();) {
        DWORD n = 0;
        if (!write(text.data() + done, static_cast<DWORD>(text.size() - done), &n) || n == 0)
            return false;
        done += n;
    }
    return true;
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
        return writeWhole(text, [&](const char* at, DWORD n, DWORD* done) {
            return ::WriteFile(handle_, at, n, done, nullptr);
        });
    }
    // A letter split between two buffers is written once it is whole.
    const std::size_t cut = text.size() - unfinished(text);
    pending_ = text.substr(cut);
    return writeWhole(widen(std::string_view(text).substr(0, cut)),
                      [&](const wchar_t* at, DWORD n, DWORD* done) {
                          return ::WriteConsoleW(handle_, at, n, done, nullptr);
                      });
}

}  // namespace vorlind::check
