#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "system_errors.h"
#include "win32_names.h"

namespace vorlind {

namespace {

HANDLE handle(FileHandle h) {
    return reinterpret_cast<HANDLE>(h.value);
}

OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return o;
}

// A search over a directory, with the entry FindFirstFileExW found before it is asked
// for.
struct Search {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool pending = false;
};

Search* search(ListingHandle h) {
    return reinterpret_cast<Search*>(h.value);
}

// A folder held open: the system's handle, opened without letting it be deleted or renamed
// while it is held, and its full path, which the names in it are opened by (a handle-relative
// open would need the native API).
struct HeldDirectory {
    HANDLE handle;
    NativeName path;
};

HeldDirectory* held(FolderHandle h) {
    return reinterpret_cast<HeldDirectory*>(h.value);
}

// A name in a folder, as a path from the working folder.
NativeName nameIn(FolderHandle folder, const NativeName& name) {
    if (folder == FileSystem::kWorkingFolder) return name;
    return name == "." ? held(folder)->path : joinPath(held(folder)->path, name);
}

void query(HANDLE h, void* out, ULONG size, FILE_INFORMATION_CLASS what) {
    IO_STATUS_BLOCK io{};
    const NTSTATUS got = ::NtQueryInformationFile(h, &io, out, size, what);
    if (got < 0) throw ioError(::RtlNtStatusToDosError(got));
}

// A path as the system gives it back (GetFinalPathNameByHandleW) in the usual form.
NativeName usualForm(std::wstring full) {
    if (full.starts_with(L"\\\\?\\UNC\\"))
        full = L"\\" + full.substr(7);
    else if (full.starts_with(L"\\\\?\\"))
        full = full.substr(4);
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return narrow(full);
}

// The path of an open folder from the drive (or share) of `opened`, the path it was opened by,
// and its name on that volume as the system keeps it.
NativeName onItsVolume(const NativeName& opened, HANDLE h) {
    std::vector<std::uint8_t> buffer(sizeof(ULONG) + 2 * 32768 + 2);
    query(h, buffer.data(), static_cast<ULONG>(buffer.size()), FileNameInformation);
    ULONG bytes;
    std::memcpy(&bytes, buffer.data(), sizeof bytes);
    std::wstring name(bytes / 2, L'\0');
    std::memcpy(name.data(), buffer.data() + sizeof bytes, bytes);
    const bool drive = opened.size() >= 2 && opened[1] == ':';
    return usualForm((drive ? widen(opened.substr(0, 2)) : std::wstring(L"\\")) + name);
}

// Nanoseconds since 1970 from the system's 100-nanosecond ticks since 1601, and back.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

// The error of a CreateFileW that failed: a directory under the name is refused as "access
// denied", but it is no file; any other failure as `otherwise` says.
RunError openFailure(const std::wstring& wide, RunError (*otherwise)(SystemCode)) {
    const DWORD err = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RunError(kPathFileAccess, err);
    return otherwise(err);
}

class Win32FileSystem final : public FileSystem {
public:
    FileHandle openIn(FolderHandle folder, const NativeName& name, Access access) override {
        const std::wstring wide = systemPath(nameIn(folder, name));
        // Reading lets others read and write alongside; writing lets them only read. A program
        // that holds the file without sharing it makes the open fail: error 70.
        const bool read = access == Access::Read;
        // A file to be written is read too, through the same handle, just before the write.
        HANDLE h = ::CreateFileW(wide.c_str(), read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                 read ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const RunError failure = openFailure(wide, openError);
            // "AS.CAS\" asks for a folder: where a file stands under the name it is none, as
            // Linux says of itself (ENOTDIR).
            const NativeName path = nameIn(folder, name);
            const std::size_t end = path.find_last_not_of("\\/");
            if (end != NativeName::npos && end + 1 < path.size()) {
                const DWORD a = ::GetFileAttributesW(systemPath(path.substr(0, end + 1)).c_str());
                if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
                    throw RunError(kNotAFolder, failure.systemCode());
            }
            throw failure;
        }
        return FileHandle{reinterpret_cast<std::intptr_t>(h)};
    }

    FolderHandle openFolder(FolderHandle parent, const NativeName& name) override {
        const bool entry = parent != kWorkingFolder;
        auto folder = std::make_unique<HeldDirectory>();
        folder->path = entry ? joinPath(held(parent)->path, name) : absolutePath(name);
        // An entry's own reparse point (a junction, a link) is opened itself, to be refused.
        folder->handle = ::CreateFileW(
            systemPath(folder->path).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | (entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
        if (folder->handle == INVALID_HANDLE_VALUE)
            throw entry ? directoryError(::GetLastError()) : openError(::GetLastError());
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(folder->handle, &info);
        const DWORD err = ::GetLastError();
        const DWORD a = info.dwFileAttributes;
        if (!known || !(a & FILE_ATTRIBUTE_DIRECTORY) ||
            (entry && (a & FILE_ATTRIBUTE_REPARSE_POINT))) {
            ::CloseHandle(folder->handle);
            if (!known) throw directoryError(err);
            // A file named where a folder is asked for; an entry's is a swap since its listing.
            throw RunError(entry ? kPathFileAccess : kNotAFolder);
        }
        return FolderHandle{reinterpret_cast<std::intptr_t>(folder.release())};
    }

    void closeFolder(FolderHandle folder) override {
        std::unique_ptr<HeldDirectory> f(held(folder));
        ::CloseHandle(f->handle);
    }

    NativeName folderPath(FolderHandle folder) override {
        if (folder == kWorkingFolder) return absolutePath(".");
        // The name the file system keeps, in its own letter case, wherever the folder is now.
        HANDLE h = held(folder)->handle;
        std::wstring path(MAX_PATH, L'\0');
        const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n > 0 && n < path.size()) {
            path.resize(n);
        } else if (n > path.size()) {
            path.resize(n);
            path.resize(::GetFinalPathNameByHandleW(h, path.data(), n,
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
        } else {
            // Wine answers ERROR_MORE_DATA past MAX_PATH whatever the buffer. The name on its
            // volume, in the file system's own case, comes from the system's record of the open
            // folder; the volume is the one the folder was opened on.
            return onItsVolume(held(folder)->path, h);
        }
        if (path.empty()) throw RunError(kPathFileAccess, ::GetLastError());
        return usualForm(std::move(path));
    }

    // The file's number on its volume (its NTFS file reference, with the sequence number that
    // changes when the number is used again) comes from the system's own record of the open
    // file, as does its length. GetFileInformationByHandle would give the volume's serial number
    // too, but Wine asks another process for it: 185 microseconds a call against 2, three calls
    // for each repaired file, more than all the file work. So the volume is left out of the id.
    FileStatus status(FileHandle file) override {
        HANDLE h = handle(file);
        if (::GetFileType(h) != FILE_TYPE_DISK) throw RunError(kPathFileAccess);
        FILE_INTERNAL_INFORMATION number{};
        FILE_STANDARD_INFORMATION size{};
        FILE_BASIC_INFORMATION times{};
        query(h, &number, sizeof number, FileInternalInformation);
        query(h, &size, sizeof size, FileStandardInformation);
        query(h, &times, sizeof times, FileBasicInformation);
        return FileStatus{{0, static_cast<std::uint64_t>(number.IndexNumber.QuadPart)},
                          size.EndOfFile.QuadPart,
                          (times.LastWriteTime.QuadPart - kTicksTo1970) * 100};
    }

    void setModified(FileHandle file, std::int64_t modified) override {
        const auto ticks = static_cast<std::uint64_t>(modified / 100 + kTicksTo1970);
        FILETIME t{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
        if (!::SetFileTime(handle(file), nullptr, nullptr, &t)) throw ioError(::GetLastError());
    }

    std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            OVERLAPPED o = at(offset + static_cast<std::int64_t>(done));
            DWORD n = 0;
            if (!::ReadFile(handle(file), out.data() + done, static_cast<DWORD>(out.size() - done),
                            &n, &o)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                throw ioError(::GetLastError());
            }
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    void writeAt(FileHandle file, std::int64_t offset,
                 std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            OVERLAPPED o = at(offset + static_cast<std::int64_t>(done));
            DWORD n = 0;
            if (!::WriteFile(handle(file), bytes.data() + done,
                             static_cast<DWORD>(bytes.size() - done), &n, &o))
                throw ioError(::GetLastError());
            if (n == 0) throw RunError(kDeviceIo);
            done += n;
        }
    }

    void close(FileHandle file) override {
        if (!::CloseHandle(handle(file))) throw ioError(::GetLastError());
    }

    bool isFolder(const NativeName& path) override {
        const DWORD a = ::GetFileAttributesW(systemPath(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }

    ListingHandle openDirectoryIn(FolderHandle folder, const NativeName& name) override {
        auto s = std::make_unique<Search>();
        // Every name, matched later by its long form: a "*.cas" pattern would also match names
        // such as "long.cass" through their 8.3 short names.
        s->find = ::FindFirstFileExW(systemPath(joinPath(nameIn(folder, name), "*")).c_str(),
                                     FindExInfoBasic, &s->found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
        if (s->find == INVALID_HANDLE_VALUE) {
            const DWORD err = ::GetLastError();
            // The root of a drive has no "." entry, so an empty one finds nothing at all.
            if (err != ERROR_FILE_NOT_FOUND && err != ERROR_NO_MORE_FILES)
                throw directoryError(err);
        } else {
            s->pending = true;
        }
        return ListingHandle{reinterpret_cast<std::intptr_t>(s.release())};
    }

    std::optional<DirectoryEntry> nextEntry(ListingHandle directory) override {
        Search& s = *search(directory);
        if (s.find == INVALID_HANDLE_VALUE) return std::nullopt;
        if (!s.pending) {
            if (!::FindNextFileW(s.find, &s.found)) {
                const DWORD err = ::GetLastError();
                if (err == ERROR_NO_MORE_FILES) return std::nullopt;
                throw directoryError(err);
            }
        }
        s.pending = false;
        using Kind = DirectoryEntry::Kind;
        const DWORD a = s.found.dwFileAttributes;
        const std::wstring_view name = s.found.cFileName;
        Kind kind = Kind::File;
        if (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) kind = Kind::Other;
        // A folder itself; a junction or a link to a folder is not followed.
        if (a & FILE_ATTRIBUTE_DIRECTORY)
            kind = kind == Kind::File && !(a & FILE_ATTRIBUTE_REPARSE_POINT) && name != L"." &&
                           name != L".."
                       ? Kind::Folder
                       : Kind::Other;
        return DirectoryEntry{narrow(name), kind};
    }

    // The search tells every entry's kind, so no entry is of kind Follow.
    DirectoryEntry::Kind resolve(ListingHandle, const NativeName&) override {
        return DirectoryEntry::Kind::Other;
    }

    void closeDirectory(ListingHandle directory) override {
        std::unique_ptr<Search> s(search(directory));
        if (s->find != INVALID_HANDLE_VALUE) ::FindClose(s->find);
    }

    FileHandle openForAppend(const NativeName& path) override {
        // Its folders are made one by one, so they must be parted by '\\' from the root on.
        const std::wstring wide = longPathForm(fullPath(widen(path)));
        makeFolders(wide);
        // Append access without write access: every write goes to the end of the file, as one,
        // whoever else appends at the same time.
        HANDLE h = ::CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) throw openFailure(wide, createError);
        return FileHandle{reinterpret_cast<std::intptr_t>(h)};
    }

    void append(FileHandle file, std::span<const std::uint8_t> bytes) override {
        DWORD n = 0;
        if (!::WriteFile(handle(file), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr))
            throw ioError(::GetLastError());
        if (n != bytes.size()) throw RunError(kDiskFull);
    }

    void sync(FileHandle file) override {
        if (!::FlushFileBuffers(handle(file))) throw ioError(::GetLastError());
    }

    // A byte far past any journal's end: Windows' locks keep others from the bytes they cover,
    // so one over the records would stop other programs' appends and reads.
    static constexpr DWORD kLockOffsetHigh = 0x40000000;

    void lock(FileHandle file, bool exclusive) override {
        OVERLAPPED o{};
        o.OffsetHigh = kLockOffsetHigh;
        if (!::LockFileEx(handle(file), exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &o))
            throw ioError(::GetLastError());
    }

    void unlock(FileHandle file) override {
        OVERLAPPED o{};
        o.OffsetHigh = kLockOffsetHigh;
        ::UnlockFileEx(handle(file), 0, 1, 0, &o);
    }

    FileHandle create(FolderHandle folder, const NativeName& name, bool replace) override {
        // Shared with no one while it is written: what removeUnused asks.
        const std::wstring wide = systemPath(nameIn(folder, name));
        HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                 replace ? CREATE_ALWAYS : CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                throw RunError(kFileExists, ERROR_FILE_EXISTS);
            throw openFailure(wide, createError);
        }
        return FileHandle{reinterpret_cast<std::intptr_t>(h)};
    }

    FileHandle scratch() override {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH) throw createError(::GetLastError());
        if (!::GetTempFileNameW(folder, L"vor", 0, name)) throw createError(::GetLastError());
        // Deleted by the system once the last handle goes, the program's end included.
        HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                 CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD err = ::GetLastError();
            ::DeleteFileW(name);
            throw createError(err);
        }
        return FileHandle{reinterpret_cast<std::intptr_t>(h)};
    }

    void makeFolder(const NativeName& path) override {
        makeFolders(longPathForm(fullPath(widen(path))) + L"\\");
    }

    void rename(FolderHandle folder, const NativeName& from, const NativeName& to,
                bool replace) override {
        // MoveFileExW replaces the name, a link itself, never writing into what was there; a
        // held folder cannot be renamed or replaced while it is held.
        if (::MoveFileExW(systemPath(nameIn(folder, from)).c_str(),
                          systemPath(nameIn(folder, to)).c_str(),
                          MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)))
            return;
        const DWORD err = ::GetLastError();
        if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
            throw RunError(kFileExists, err);
        throw createError(err);
    }

    void remove(FolderHandle folder, const NativeName& name) override {
        if (::DeleteFileW(systemPath(nameIn(folder, name)).c_str())) return;
        const DWORD err = ::GetLastError();
        if (err != ERROR_FILE_NOT_FOUND) throw createError(err);
    }

    bool removeUnused(FolderHandle folder, const NativeName& name) override {
        // A file its writer holds, created unshared, cannot be deleted: a sharing violation.
        const std::wstring wide = systemPath(nameIn(folder, name));
        const DWORD a = ::GetFileAttributesW(wide.c_str());
        if (a == INVALID_FILE_ATTRIBUTES ||
            (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            return false;
        return ::DeleteFileW(wide.c_str());
    }

private:
    // Each missing folder of the path, up to its last '\\'; an existing one is left as it is.
    static void makeFolders(const std::wstring& path) {
        // Past the root: "C:\", "\\server\share\", or their long forms.
        std::size_t from = path.find(L'\\', path.starts_with(L"\\\\?\\") ? 4 : 0);
        if (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\"))
            from = path.find(L'\\', path.find(L'\\', 2) + 1);
        if (path.starts_with(L"\\\\?\\UNC\\")) from = path.find(L'\\', path.find(L'\\', 8) + 1);
        if (from == std::wstring::npos) return;
        for (std::size_t end = path.find(L'\\', from + 1); end != std::wstring::npos;
             end = path.find(L'\\', end + 1)) {
            const std::wstring folder = path.substr(0, end);
            if (::CreateDirectoryW(folder.c_str(), nullptr)) continue;
            const DWORD err = ::GetLastError();
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) throw createError(err);
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw RunError(kPathFileAccess, err);
        }
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static Win32FileSystem fs;
    return fs;
}

extern const char kPathSeparator = '\\';
extern const char* const kPathSeparators = "\\/";

NativeName joinPath(const NativeName& directory, const NativeName& name) {
    NativeName path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    const char last = directory.empty() ? '\\' : directory.back();
    if (last != '\\' && last != '/' && last != ':') path += '\\';
    return path.append(name);
}

NativeName absolutePath(const NativeName& name) {
    // A path from the long form is given back in the usual one.
    return usualForm(fullPath(widen(name)));
}

std::size_t rootLength(const NativeName& path) {
    // C:\ ...
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\')
        return 3;
    // \\server\share\ ...
    if (!path.starts_with("\\\\") || path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\"))
        return 0;
    const std::size_t server = path.find('\\', 2);
    if (server == NativeName::npos || server == 2) return 0;
    const std::size_t share = path.find('\\', server + 1);
    if (share == server + 1) return 0;
    return share == NativeName::npos ? path.size() : share + 1;
}

NativeName pathKey(const NativeName& path) {
    // Capitals by the system's own table, as NTFS compares names; what stays whole in WTF-8
    // stays whole here.
    std::wstring wide = widen(path);
    if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return narrow(wide);
}

std::filesystem::path nativePath(const NativeName& name) {
    return std::u8string(name.begin(), name.end());  // UTF-8, not the ANSI code page
}

}  // namespace vorlind
