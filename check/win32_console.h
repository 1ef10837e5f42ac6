#pragma once

#include <windows.h>

#include <streambuf>
#include <string>

namespace vorlind::check {

// A standard stream of the program as Windows hands it over. A console is given UTF-16 through
// WriteConsoleW, so that every name shows in its own letters whatever the console's code page;
// a pipe or a file gets the UTF-8 bytes as they are. A failed write fails the stream.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(DWORD which);
    ~ConsoleBuffer() override;
    // Whether the stream is a console, not a pipe or a file.
    bool console() const { return console_; }

protected:
    int overflow(int c) override;
    int sync() override;

private:
    bool emit();

    HANDLE handle_;
    bool console_;
    char buffer_[4096];
    std::string pending_;  // the start of a letter whose last bytes are still to come
};

}  // namespace vorlind::check
