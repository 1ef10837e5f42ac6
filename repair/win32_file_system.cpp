/*
 * Implements FileSystem over Win32 handles, and platformFileSystem hands out one instance of it.
 * open maps a failed CreateFileW to a RunError number, reporting a directory as kPathFileAccess.
 * size refuses any handle that is not a disk file. readAt and writeAt loop on positioned ReadFile
 * and WriteFile calls until the span is done. Handles are HANDLE values cast to Handle and cast
 * back by handle().
 */
#include <windows.h>

#include "errors.h"
#include "file_system.h"
#include "win32_names.h"

namespace vorlind {

namespace {

// Any error not listed here, such as an invalid name, becomes kPathFileAccess.
int openErrorNumber(DWORD err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return kFileNotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:  // open in another program that shares it with no one
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        default:
            return kPathFileAccess;
    }
}

// Any error not listed here becomes kDeviceIo.
int ioErrorNumber(DWORD err) {
    switch (err) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kDiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        default:
            return kDeviceIo;
    }
}

HANDLE handle(FileSystem::Handle h) {
    return reinterpret_cast<HANDLE>(h);
}

// Splits the offset into low and high 32-bit halves. Example: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1. ReadFile and WriteFile on a synchronous handle then act at that position.
OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return o;
}

class Win32FileSystem final : public FileSystem {
public:
    Handle open(const NativeName& name, Access access) override {
        const std::wstring wide = widen(name);
        // Reading lets others read and write alongside; writing lets them only read. A program
        // that holds the file without sharing it makes the open fail: error 70.
        const bool read = access == Access::Read;
        // OPEN_EXISTING never creates a file, so a missing name fails with not-found.
        HANDLE h = ::CreateFileW(wide.c_str(), read ? GENERIC_READ : GENERIC_WRITE,
                                 read ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // The error is read before GetFileAttributesW runs, since that call could overwrite
            // it.
            const DWORD err = ::GetLastError();
            // A directory under a listed name is refused as "access denied"; it is no file.
            const DWORD attributes = ::GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                throw RunError(kPathFileAccess);
            throw RunError(openErrorNumber(err));
        }
        return reinterpret_cast<Handle>(h);
    }

    std::int64_t size(Handle file) override {
        // A pipe or character device under the name is refused here, and undoRepair reports that
        // as Replaced.
        if (::GetFileType(handle(file)) != FILE_TYPE_DISK) throw RunError(kPathFileAccess);
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(handle(file), &size)) throw RunError(ioErrorNumber(::GetLastError()));
        return size.QuadPart;
    }

    std::size_t readAt(Handle file, std::int64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            OVERLAPPED o = at(offset + static_cast<std::int64_t>(done));
            DWORD n = 0;
            if (!::ReadFile(handle(file), out.data() + done, static_cast<DWORD>(out.size() - done),
                            &n, &o)) {
                // Reading at or past the end reports ERROR_HANDLE_EOF, which ends the loop with a
                // short count instead of an error.
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                throw RunError(ioErrorNumber(::GetLastError()));
            }
            // A read of zero bytes is end of file. The returned count can therefore be less than
            // out.size().
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    void writeAt(Handle file, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            OVERLAPPED o = at(offset + static_cast<std::int64_t>(done));
            DWORD n = 0;
            if (!::WriteFile(handle(file), bytes.data() + done,
                             static_cast<DWORD>(bytes.size() - done), &n, &o))
                throw RunError(ioErrorNumber(::GetLastError()));
            // A write that moves no bytes would loop forever, so it is treated as a device error.
            if (n == 0) throw RunError(kDeviceIo);
            done += n;
        }
    }

    void close(Handle file) override {
        // Close failures are reported, because a failed close can lose written data.
        if (!::CloseHandle(handle(file))) throw RunError(ioErrorNumber(::GetLastError()));
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    // Constructed once, on the first call, and shared by every later caller.
    static Win32FileSystem fs;
    return fs;
}

}  // namespace vorlind
