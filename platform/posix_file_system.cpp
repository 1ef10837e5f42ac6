#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "system_errors.h"

namespace vorlind {

namespace {

int fd(FileHandle h) {
    return static_cast<int>(h.value);
}

int fd(FolderHandle h) {
    return static_cast<int>(h.value);
}

DIR* dir(ListingHandle h) {
    return reinterpret_cast<DIR*>(h.value);
}

// How old a file must be before removeUnused takes it: older than the moment between its
// creation and its writer's lock.
constexpr std::time_t kNewFileSeconds = 2;

int at(FolderHandle folder) {
    return folder == FileSystem::kWorkingFolder ? AT_FDCWD : fd(folder);
}

NativeName resolvedWorkingFolder() {
    char* here = ::getcwd(nullptr, 0);
    if (!here) throw RunError(kPathFileAccess, errno);
    NativeName out(here);
    std::free(here);
    return out;
}

// The path of a folder too deep for the kernel to name: each parent opened from the folder up
// to the root, and the folder's name found in it by its device and inode, as getcwd once did.
NativeName climbedPath(int folder) {
    std::vector<NativeName> names;
    int current = ::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) throw RunError(kPathFileAccess, errno);
    for (;;) {
        struct stat here, up;
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0 || ::fstat(current, &here) != 0 || ::fstat(parent, &up) != 0) {
            const int err = errno;
            if (parent >= 0) ::close(parent);
            ::close(current);
            throw RunError(kPathFileAccess, err);
        }
        ::close(current);
        if (here.st_dev == up.st_dev && here.st_ino == up.st_ino) {  // the root
            ::close(parent);
            break;
        }
        DIR* d = ::fdopendir(::dup(parent));
        std::optional<NativeName> name;
        while (d && !name) {
            const dirent* e = ::readdir(d);
            if (!e) break;
            struct stat st;
            if (std::string_view(e->d_name) != ".." &&
                ::fstatat(parent, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_dev == here.st_dev && st.st_ino == here.st_ino)
                name = e->d_name;
        }
        if (d) ::closedir(d);
        if (!name) {
            ::close(parent);
            throw RunError(kPathFileAccess);  // removed while held
        }
        names.push_back(std::move(*name));
        current = parent;
    }
    NativeName path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path.append("/").append(*it);
    return path.empty() ? "/" : path;
}

class PosixFileSystem final : public FileSystem {
public:
    FileHandle openIn(FolderHandle folder, const NativeName& name, Access access) override {
        // O_NONBLOCK keeps a FIFO or device swapped in under a listed name from hanging the run;
        // without O_CREAT a file deleted since the listing is reported, never created again.
        // A file to be written is read too, through the same descriptor, just before the write.
        const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
        int f;
        do {
            f = ::openat(at(folder), name.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) throw openError(errno);
        return FileHandle{f};
    }

    FolderHandle openFolder(FolderHandle parent, const NativeName& name) override {
        const bool entry = parent != kWorkingFolder;
        // O_PATH: holding a folder needs only the right to pass through it, as entering it did;
        // one that may not be read is then refused where it is listed.
        int f;
        do {
            f = ::openat(at(parent), name.c_str(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC | (entry ? O_NOFOLLOW : 0));
        } while (f < 0 && errno == EINTR);
        if (f >= 0) return FolderHandle{f};
        // A link to a folder (with O_PATH the link itself, no folder), or a file put in the
        // folder's place.
        if (entry && (errno == ELOOP || errno == ENOTDIR)) throw RunError(kPathFileAccess, errno);
        // A folder a person named: one that is not there is not found, as a file would be.
        throw entry ? directoryError(errno) : openError(errno);
    }

    void closeFolder(FolderHandle folder) override { ::close(fd(folder)); }

    NativeName folderPath(FolderHandle folder) override {
        if (folder == kWorkingFolder) return resolvedWorkingFolder();
        // The kernel's name of the folder the descriptor holds, wherever it was moved to.
        char link[32];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd(folder));
        NativeName path(PATH_MAX, '\0');
        const ssize_t n = ::readlink(link, path.data(), path.size());
        // The kernel names no path past a page; one that deep is found by climbing.
        if (n < 0 && errno == ENAMETOOLONG) return climbedPath(fd(folder));
        if (n < 0) throw RunError(kPathFileAccess, errno);
        path.resize(static_cast<std::size_t>(n));
        // A folder removed while held has no place to name.
        if (path.empty() || path[0] != '/') throw RunError(kPathFileAccess);
        return path;
    }

    FileStatus status(FileHandle file) override {
        struct stat st;
        if (::fstat(fd(file), &st) != 0) throw ioError(errno);
        if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccess);
        return FileStatus{
            {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    }

    void setModified(FileHandle file, std::int64_t modified) override {
        // Seconds rounded down, so that a time before 1970 keeps its nanoseconds in 0..999999999.
        constexpr std::int64_t kBillion = 1'000'000'000;
        std::int64_t seconds = modified / kBillion;
        std::int64_t nanoseconds = modified % kBillion;
        if (nanoseconds < 0) {
            nanoseconds += kBillion;
            --seconds;
        }
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
        if (::futimens(fd(file), times) != 0) throw ioError(errno);
    }

    std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd(file), out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ioError(errno);
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    void writeAt(FileHandle file, std::int64_t offset,
                 std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd(file), bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw n < 0 ? ioError(errno) : RunError(kDeviceIo);
            done += static_cast<std::size_t>(n);
        }
    }

    void close(FileHandle file) override {
        // A close interrupted by a signal has still released the descriptor on Linux; retrying
        // could close a descriptor opened meanwhile, so EINTR counts as closed.
        if (::close(fd(file)) != 0 && errno != EINTR) throw ioError(errno);
    }

    bool isFolder(const NativeName& path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    ListingHandle openDirectoryIn(FolderHandle folder, const NativeName& name) override {
        // A descriptor of its own, since closedir closes the one it reads.
        int f;
        do {
            f = ::openat(at(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) throw directoryError(errno);
        DIR* d = ::fdopendir(f);
        if (!d) {
            const int err = errno;
            ::close(f);
            throw directoryError(err);
        }
        return ListingHandle{reinterpret_cast<std::intptr_t>(d)};
    }

    std::optional<DirectoryEntry> nextEntry(ListingHandle directory) override {
        // readdir gives no entry both at the end and on a failure; only errno tells them apart.
        errno = 0;
        const dirent* e = ::readdir(dir(directory));
        if (!e) {
            if (errno != 0) throw directoryError(errno);
            return std::nullopt;
        }
        using Kind = DirectoryEntry::Kind;
        const std::string_view name = e->d_name;
        Kind kind = Kind::Other;
        if (e->d_type == DT_REG) kind = Kind::File;
        if (e->d_type == DT_DIR) kind = name == "." || name == ".." ? Kind::Other : Kind::Folder;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) kind = Kind::Follow;
        return DirectoryEntry{NativeName(name), kind};
    }

    DirectoryEntry::Kind resolve(ListingHandle directory, const NativeName& name) override {
        using Kind = DirectoryEntry::Kind;
        if (name == "." || name == "..") return Kind::Other;
        const int at = ::dirfd(dir(directory));
        struct stat st;
        if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) return Kind::Folder;
            if (!S_ISLNK(st.st_mode)) return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
            if (::fstatat(at, name.c_str(), &st, 0) == 0)
                return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
        }
        switch (errno) {
            // A dangling link, a loop, or a target beyond a folder this user may not enter:
            // there is no file to check under this name.
            case ENOENT:
            case ENOTDIR:
            case ELOOP:
            case EACCES:
            case ENAMETOOLONG:
                return Kind::Other;
            default:
                throw directoryError(errno);
        }
    }

    void closeDirectory(ListingHandle directory) override { ::closedir(dir(directory)); }

    FileHandle openForAppend(const NativeName& path) override {
        makeFolders(path.substr(0, path.find_last_of('/') + 1), 0700);
        int f;
        do {
            f = ::open(path.c_str(),
                       O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        } while (f < 0 && errno == EINTR);
        if (f < 0) throw createError(errno);
        return FileHandle{f};
    }

    void append(FileHandle file, std::span<const std::uint8_t> bytes) override {
        // One write, whole or not at all as far as other appenders go; a short one (the disk
        // filling up) leaves a torn line, which the next opening closes with a line break.
        ssize_t n;
        do {
            n = ::write(fd(file), bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) throw ioError(errno);
        if (static_cast<std::size_t>(n) != bytes.size()) throw RunError(kDiskFull);
    }

    void sync(FileHandle file) override {
        if (::fsync(fd(file)) != 0) throw ioError(errno);
    }

    void lock(FileHandle file, bool exclusive) override {
        int r;
        do {
            r = ::flock(fd(file), exclusive ? LOCK_EX : LOCK_SH);
        } while (r != 0 && errno == EINTR);
        if (r != 0) throw ioError(errno);
    }

    void unlock(FileHandle file) override { ::flock(fd(file), LOCK_UN); }

    FileHandle create(FolderHandle folder, const NativeName& name, bool replace) override {
        // A link planted under the name is not followed: the file written is the one named.
        const int how = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                        (replace ? O_TRUNC : O_EXCL);
        int f;
        do {
            f = ::openat(at(folder), name.c_str(), how, 0666);
        } while (f < 0 && errno == EINTR);
        if (f < 0) throw errno == EEXIST ? RunError(kFileExists, errno) : createError(errno);
        try {
            status(FileHandle{f});  // a FIFO or device under the name is no file to fill
        } catch (...) {
            ::close(f);
            throw;
        }
        // Held until it is closed, or its writer ends however it ends: what removeUnused asks.
        // A file system without locks leaves it unlocked; removeUnused then waits for its age.
        ::flock(f, LOCK_EX | LOCK_NB);
        return FileHandle{f};
    }

    void makeFolder(const NativeName& path) override { makeFolders(joinPath(path, ""), 0777); }

    FileHandle scratch() override {
        const char* env = std::getenv("TMPDIR");
        const std::string folder = env && env[0] == '/' ? env : "/tmp";
        // Nameless from the start where the file system can (O_TMPFILE); elsewhere named for as
        // long as it takes to unlink it, readable by its owner alone.
        int f = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (f < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string name = folder + "/.vorlind-XXXXXX";
            f = ::mkostemp(name.data(), O_CLOEXEC);
            if (f >= 0) ::unlink(name.c_str());
        }
        if (f < 0) throw createError(errno);
        return FileHandle{f};
    }

    void rename(FolderHandle folder, const NativeName& from, const NativeName& to,
                bool replace) override {
        const int dir = at(folder);
        if (replace) {
            if (::renameat(dir, from.c_str(), dir, to.c_str()) != 0) throw createError(errno);
            return;
        }
        // The kernel refuses a taken name in the same step as the rename, so a file that
        // appears meanwhile is never lost.
        if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return;
        if (errno == EEXIST) throw RunError(kFileExists, errno);
        // File systems that cannot (FUSE mounts, some network ones) say EINVAL: a second name
        // made as a hard link is refused as atomically where the name is taken.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw createError(errno);
        if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
            if (::unlinkat(dir, from.c_str(), 0) != 0) throw createError(errno);
            return;
        }
        if (errno == EEXIST) throw RunError(kFileExists, errno);
        // Nor hard links (exFAT, FAT): the name is taken first by an empty file made only where
        // there is none, and the file renamed over that one, which is this run's own.
        int claim;
        do {
            claim = ::openat(dir, to.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        } while (claim < 0 && errno == EINTR);
        if (claim < 0) throw errno == EEXIST ? RunError(kFileExists, errno) : createError(errno);
        ::close(claim);
        if (::renameat(dir, from.c_str(), dir, to.c_str()) != 0) {
            const int err = errno;
            ::unlinkat(dir, to.c_str(), 0);
            throw createError(err);
        }
    }

    void remove(FolderHandle folder, const NativeName& name) override {
        if (::unlinkat(at(folder), name.c_str(), 0) != 0 && errno != ENOENT)
            throw createError(errno);
    }

    bool removeUnused(FolderHandle folder, const NativeName& name) override {
        int f;
        do {
            f = ::openat(at(folder), name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) return false;
        struct stat st;
        // Its writer locks it a moment after making it: a file that new is left alone.
        const bool unused = ::fstat(f, &st) == 0 && S_ISREG(st.st_mode) &&
                            std::time(nullptr) - st.st_mtime > kNewFileSeconds &&
                            ::flock(f, LOCK_EX | LOCK_NB) == 0;
        const bool removed = unused && ::unlinkat(at(folder), name.c_str(), 0) == 0;
        ::close(f);
        return removed;
    }

private:
    // Each missing folder of the path (up to its last '/'): for the journal's, `mode` 0700, since
    // what it says of a person's files is no one else's to read.
    static void makeFolders(const NativeName& folders, mode_t mode) {
        for (std::size_t end = folders.find('/', 1); end != NativeName::npos;
             end = folders.find('/', end + 1)) {
            const NativeName folder = folders.substr(0, end);
            if (::mkdir(folder.c_str(), mode) == 0) continue;
            const int err = errno;
            struct stat st;
            if (::stat(folder.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) continue;
                throw RunError(kPathFileAccess);  // a file where a folder should be
            }
            throw createError(err == EEXIST ? errno : err);
        }
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

extern const char kPathSeparator = '/';
extern const char* const kPathSeparators = "/";

NativeName joinPath(const NativeName& directory, const NativeName& name) {
    NativeName path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    if (!directory.empty() && directory.back() != '/') path += '/';
    return path.append(name);
}

namespace {

// "." and ".." taken away by the letter, for a folder that no longer exists to be resolved.
NativeName lexicallyNormal(const NativeName& absolute) {
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    NativeName out;
    for (const std::string_view part : parts) out.append("/").append(part);
    return out.empty() ? "/" : out;
}

NativeName resolved(const NativeName& folder) {
    if (char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr)) {
        NativeName out(real);
        std::free(real);
        return out;
    }
    if (!folder.empty() && folder[0] == '/') return lexicallyNormal(folder);
    char* here = ::getcwd(nullptr, 0);
    NativeName out = lexicallyNormal(joinPath(here ? here : "/", folder));
    std::free(here);
    return out;
}

}  // namespace

std::size_t rootLength(const NativeName& path) {
    return path.starts_with('/') ? 1 : 0;
}

NativeName pathKey(const NativeName& path) {
    return path;
}

NativeName absolutePath(const NativeName& name) {
    const std::size_t slash = name.find_last_of('/');
    const NativeName base = slash == NativeName::npos ? name : name.substr(slash + 1);
    // A name that ends in a folder of its own ("x/", "x/.", "x/..") is that folder, resolved.
    if (base.empty() || base == "." || base == "..") return resolved(name);
    const NativeName folder = slash == NativeName::npos ? NativeName() : name.substr(0, slash + 1);
    return joinPath(resolved(folder), base);
}

std::filesystem::path nativePath(const NativeName& name) {
    return name;  // the bytes as they are
}

std::span<const IdentityField> identityFields() {
    // As unsigned numbers: a device or inode number may use all 64 bits.
    static constexpr std::array<IdentityField, 2> kFields{
        {{"device", &FileId::volume}, {"inode", &FileId::index}}};
    return kFields;
}

std::string exactNameBytes(const NativeName& name) {
    return name;
}

std::optional<NativeName> nameFromExactBytes(std::string_view bytes) {
    return NativeName(bytes);
}

}  // namespace vorlind
