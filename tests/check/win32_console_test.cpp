// What reaches a Windows console, a pipe, or nothing at all, from the checker's output stream.
#include "win32_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "win32_names.h"

namespace vorlind::check {
namespace {

// Hungarian letters of two bytes in UTF-8, one split by the end of the stream's buffer.
const std::string kName =
    "\xc3\xa1rv\xc3\xadzt\xc5\xb1r\xc5\x91 t\xc3\xbck\xc3\xb6rf\xc3\xbar\xc3\xb3g\xc3\xa9p.cas";

// The standard output swapped for another handle while a test runs.
class StandardOutput : public testing::Test {
protected:
    void TearDown() override { ::SetStdHandle(STD_OUTPUT_HANDLE, saved_); }
    HANDLE saved_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
};

// A console gets the letters themselves (UTF-16), whatever its code page.
TEST_F(StandardOutput, AConsoleShowsTheLettersOfAName) {
    ::FreeConsole();
    if (!::AllocConsole()) GTEST_SKIP() << "no console to be had here";
    HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(screen, &info))
        GTEST_SKIP() << "no console screen to read back here";
    ::SetConsoleOutputCP(1252);  // a code page with none of the letters
    ::SetStdHandle(STD_OUTPUT_HANDLE, screen);
    {
        ConsoleBuffer buffer(STD_OUTPUT_HANDLE);
        std::ostream out(&buffer);
        out << std::string(4095 - 80, ' ') << std::string(80, 'x');  // ends the buffer mid-letter
        out << kName << std::flush;
        EXPECT_TRUE(out);
    }
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen, &info));
    const std::wstring expected = widen(kName);
    std::wstring shown(expected.size(), L' ');
    DWORD read = 0;
    COORD at{static_cast<SHORT>(info.dwCursorPosition.X - static_cast<SHORT>(expected.size())),
             info.dwCursorPosition.Y};
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(screen, shown.data(),
                                              static_cast<DWORD>(shown.size()), at, &read));
    EXPECT_EQ(narrow(shown), kName);
    ::CloseHandle(screen);
    ::FreeConsole();
}

// A pipe (or a file) gets the UTF-8 bytes as they are.
TEST_F(StandardOutput, APipeGetsUtf8) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    ::SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
    {
        ConsoleBuffer buffer(STD_OUTPUT_HANDLE);
        std::ostream out(&buffer);
        out << kName << '\n' << std::flush;
        EXPECT_TRUE(out);
    }
    ::CloseHandle(writeEnd);
    std::string got(256, '\0');
    DWORD n = 0;
    ASSERT_TRUE(::ReadFile(readEnd, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    got.resize(n);
    EXPECT_EQ(got, kName + "\n");
    ::CloseHandle(readEnd);
}

// No standard output at all, or one closed at the other end: the stream fails.
TEST_F(StandardOutput, OutputThatCannotBeWrittenFailsTheStream) {
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    ::CloseHandle(readEnd);
    for (HANDLE h : {static_cast<HANDLE>(nullptr), writeEnd}) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, h);
        ConsoleBuffer buffer(STD_OUTPUT_HANDLE);
        std::ostream out(&buffer);
        out << "text\n" << std::flush;
        EXPECT_FALSE(out);
    }
    ::CloseHandle(writeEnd);
}

}  // namespace
}  // namespace vorlind::check
