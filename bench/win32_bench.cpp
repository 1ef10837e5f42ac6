// The Windows window against a plain Win32 loop doing the same file work, side by side in one
// process, under Wine or Windows. No benchmark library builds for this target, so the timing is
// by hand: the median of several alternated rounds.
//
//   win32_bench run [FILES [ROUNDS [FOLDER]]]  a press over FILES broken files, against the loop
//   win32_bench open FOLDER                    the window opened on FOLDER, listed and painted
// The files go into a new folder in FOLDER, or in the temporary folder.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "fakes.h"
#include "form1.h"
#include "header.h"
#include "win32_names.h"
#include "win32_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLength = 1000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

HANDLE openFile(const wchar_t* name, DWORD access, DWORD disposition) {
    HANDLE h = ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW");
    return h;
}

void writeAt(HANDLE h, const void* data, DWORD size, std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    DWORD written = 0;
    if (!::WriteFile(h, data, size, &written, &at) || written != size)
        throw std::runtime_error("WriteFile");
}

// A fresh folder of `count` broken files in `parent` (the temporary folder if empty), made the
// working directory.
std::vector<std::wstring> makeFolder(std::size_t count, std::wstring parent) {
    if (parent.empty()) {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        parent = temp;
    }
    if (parent.back() != L'\\') parent += L'\\';
    const std::wstring dir = parent + L"vorlind-bench-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(dir.c_str(), nullptr);
    ::SetCurrentDirectoryW(dir.c_str());
    const auto bytes = vorlind::test::brokenCas(kLength);
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < count; ++i) {
        wchar_t name[32];
        std::swprintf(name, 32, L"tape%06zu.cas", i);
        HANDLE h = openFile(name, GENERIC_WRITE, CREATE_ALWAYS);
        writeAt(h, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
        ::CloseHandle(h);
        names.emplace_back(name);
    }
    return names;
}

void removeFolder(const std::vector<std::wstring>& names) {
    for (const auto& n : names) ::DeleteFileW(n.c_str());
    wchar_t dir[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, dir);
    ::SetCurrentDirectoryW(L"..");
    ::RemoveDirectoryW(dir);
}

// Both groups wrong again in every file, so that the next round has them all to repair.
void breakAll(const std::vector<std::wstring>& names) {
    const auto bytes = vorlind::test::brokenCas(kLength);
    for (const auto& n : names) {
        HANDLE h = openFile(n.c_str(), GENERIC_WRITE, OPEN_EXISTING);
        writeAt(h, bytes.data() + vorlind::kBlockGroupOffset, 3, vorlind::kBlockGroupOffset);
        writeAt(h, bytes.data() + vorlind::kProgramGroupOffset, 2, vorlind::kProgramGroupOffset);
        ::CloseHandle(h);
    }
}

// The least the job takes: list the folder; per file open, size, read the header, close; for a
// broken one open for writing, write the two groups, close.
std::size_t plainLoop() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(L"*.cas", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do names.emplace_back(found.cFileName);
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::size_t repaired = 0;
    vorlind::Header header{};
    for (const auto& n : names) {
        HANDLE h = openFile(n.c_str(), GENERIC_READ, OPEN_EXISTING);
        LARGE_INTEGER size;
        ::GetFileSizeEx(h, &size);
        DWORD read = 0;
        ::ReadFile(h, header.data(), static_cast<DWORD>(header.size()), &read, nullptr);
        ::CloseHandle(h);
        if (vorlind::isSound(vorlind::sizeFields(header), size.QuadPart)) continue;
        const auto f = vorlind::canonicalFields(size.QuadPart);
        const std::uint8_t program[2] = {f.programLow, f.programHigh};
        const std::uint8_t blocks[3] = {f.blockLow, f.blockHigh, f.lastBlockBytes};
        h = openFile(n.c_str(), GENERIC_WRITE, OPEN_EXISTING);
        writeAt(h, program, 2, vorlind::kProgramGroupOffset);
        writeAt(h, blocks, 3, vorlind::kBlockGroupOffset);
        ::CloseHandle(h);
        ++repaired;
    }
    return repaired;
}

// Whatever the window has left to do (paint, mostly) until its queue is empty.
void settle() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int run(std::size_t count, int rounds, const std::wstring& parent) {
    const auto names = makeFolder(count, parent);
    bool ended = false;
    vorlind::Win32Program program([&](int) { ended = true; });
    // Both journal every repair, as the programs do, each into a file of its own beside the
    // folder.
    const vorlind::NativeName beside = vorlind::narrow(parent);
    vorlind::FileJournal windowJournal(vorlind::platformFileSystem(),
                                       vorlind::joinPath(beside, "window-repairs.jsonl"));
    vorlind::FileJournal coreJournal(vorlind::platformFileSystem(),
                                     vorlind::joinPath(beside, "core-repairs.jsonl"));
    std::vector<double> window, core, loop;
    for (int round = 0; round < rounds; ++round) {
        const auto timeWindow = [&] {
            breakAll(names);
            const auto start = Clock::now();
            // Open the window, as a user does, then press: the listing is in it, as in the loop.
            vorlind::Form1 form(program, vorlind::platformFileSystem(), windowJournal);
            settle();
            ::SendMessageW(form.control(vorlind::form::kCommand3), BM_CLICK, 0, 0);
            settle();
            window.push_back(msSince(start));
        };
        // The core alone behind a recording window, to tell the window's share from the core's.
        const auto timeCore = [&] {
            breakAll(names);
            const auto start = Clock::now();
            vorlind::test::FakeWindow fake(vorlind::platformFileSystem(), &coreJournal);
            fake.run();
            core.push_back(msSince(start));
            if (fake.log.lines.size() != count + 2)
                throw std::runtime_error("the core's run failed");
        };
        const auto timeLoop = [&] {
            breakAll(names);
            const auto start = Clock::now();
            if (plainLoop() != count) throw std::runtime_error("the loop missed files");
            loop.push_back(msSince(start));
        };
        // Which goes first alternates, as going second after a run of writes costs more.
        if (round % 2 == 0) {
            timeWindow();
            timeCore();
            timeLoop();
        } else {
            timeLoop();
            timeCore();
            timeWindow();
        }
    }
    removeFolder(names);
    if (ended) throw std::runtime_error("the window's run failed");
    const double w = median(window), c = median(core), l = median(loop);
    std::printf(
        "files %zu, rounds %d, medians: window %.1f ms, core %.1f ms, loop %.1f ms; "
        "window/loop %.2f, core/loop %.2f\n",
        count, rounds, w, c, l, w / l, c / l);
    return 0;
}

Clock::time_point shown{};

// Notes the first paint of the window itself.
LRESULT CALLBACK watchPaint(int code, WPARAM w, LPARAM l) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(l);
    if (code == HC_ACTION && sent->message == WM_PAINT && shown == Clock::time_point{}) {
        wchar_t kind[32];
        ::GetClassNameW(sent->hwnd, kind, 32);
        if (std::wstring(kind) == L"VorlindForm1") shown = Clock::now();
    }
    return ::CallNextHookEx(nullptr, code, w, l);
}

// In a folder made beforehand: Wine looks through the whole folder for each new name it
// creates, so making 100,000 files from here would take hours.
int open(const std::wstring& folder) {
    if (!::SetCurrentDirectoryW(folder.c_str())) throw std::runtime_error("no such folder");
    HHOOK hook =
        ::SetWindowsHookExW(WH_CALLWNDPROCRET, watchPaint, nullptr, ::GetCurrentThreadId());
    const auto start = Clock::now();
    vorlind::Win32Program program([](int) {});
    vorlind::Form1 form(program);
    ::UpdateWindow(form.window());
    settle();
    const double all = msSince(start);
    ::UnhookWindowsHookEx(hook);
    std::printf("files %zu: window painted in %.1f ms, listed and painted in %.1f ms\n",
                static_cast<std::size_t>(
                    ::SendMessageW(form.control(vorlind::form::kFile1), LB_GETCOUNT, 0, 0)),
                std::chrono::duration<double, std::milli>(shown - start).count(), all);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        const std::wstring mode = argc > 1 ? argv[1] : L"run";
        const auto number = [&](int i, std::size_t fallback) {
            return argc > i ? static_cast<std::size_t>(std::wcstoul(argv[i], nullptr, 10))
                            : fallback;
        };
        if (mode == L"open") return open(argc > 2 ? argv[2] : L".");
        return run(number(2, 10000), static_cast<int>(number(3, 7)), argc > 4 ? argv[4] : L"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "win32_bench: %s\n", e.what());
        return 1;
    }
}
