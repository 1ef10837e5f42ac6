#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"
#include "file_system.h"

namespace vorlind {

namespace {

int openErrorNumber(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
            return kPermissionDenied;
        default:  // EISDIR, ENXIO (a FIFO without a reader), ELOOP, ENAMETOOLONG, ...
            return kPathFileAccess;
    }
}

int ioErrorNumber(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return kPermissionDenied;
        default:
            return kDeviceIo;
    }
}

int fd(FileSystem::Handle h) {
    return static_cast<int>(h);
}

class PosixFileSystem final : public FileSystem {
public:
    Handle open(const NativeName& name, Access access) override {
        // O_NONBLOCK keeps a FIFO or device swapped in under a listed name from hanging the run;
        // without O_CREAT a file deleted since the listing is reported, never created again.
        const int mode = access == Access::Read ? O_RDONLY : O_WRONLY;
        int f;
        do {
            f = ::open(name.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (f < 0 && errno == EINTR);
        if (f < 0) throw RunError(openErrorNumber(errno));
        return f;
    }

    std::int64_t size(Handle file) override {
        struct stat st;
        if (::fstat(fd(file), &st) != 0) throw RunError(kDeviceIo);
        if (!S_ISREG(st.st_mode)) throw RunError(kPathFileAccess);
        return static_cast<std::int64_t>(st.st_size);
    }

    std::size_t readAt(Handle file, std::int64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd(file), out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw RunError(ioErrorNumber(errno));
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    void writeAt(Handle file, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd(file), bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw RunError(n < 0 ? ioErrorNumber(errno) : kDeviceIo);
            done += static_cast<std::size_t>(n);
        }
    }

    void close(Handle file) override {
        // A close interrupted by a signal has still released the descriptor on Linux; retrying
        // could close a descriptor opened meanwhile, so EINTR counts as closed.
        if (::close(fd(file)) != 0 && errno != EINTR) throw RunError(ioErrorNumber(errno));
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace vorlind
