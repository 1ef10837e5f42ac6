// The error numbers of POSIX failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "case_name.h"
#include "error_numbers.h"
#include "errors.h"
#include "file_system.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using Access = FileSystem::Access;

// Every producer goes through the platform's file system rather than a fake, so the number checked
// is the one its own mapping gives.
FileSystem& real() {
    return platformFileSystem();
}

// Closes what it opened, so an open that succeeds leaves no handle behind and yields 0, which no
// row expects.
int openNumber(const std::string& name, Access access) {
    return test::numberOf([&] { real().close(real().open(name, access)); });
}

using test::ErrorNumbers;
using test::numberOf;
using test::SystemError;
using enum test::SystemError::Where;

// Each row names a system code, where it arose and the number expected; rows with a null producer
// check only the mapping. Producers use relative names in the fixture's temporary directory.
INSTANTIATE_TEST_SUITE_P(
    Errno, ErrorNumbers,
    testing::Values(
        // Opening a file.
        SystemError{"Missing", Open, ENOENT, kFileNotFound,
                    []() -> std::optional<int> { return openNumber("gone.cas", Access::Read); }},
        SystemError{"NotADirectory", Open, ENOTDIR, kFileNotFound,
                    []() -> std::optional<int> {
                        // A path that goes through a regular file as if it were a folder fails
                        // with ENOTDIR, and that is reported like a missing file.
                        test::writeFile("f.cas", {1});
                        return openNumber("f.cas/x.cas", Access::Read);
                    }},
        SystemError{"PermissionDenied", Open, EACCES, kPermissionDenied,
                    []() -> std::optional<int> {
                        test::writeFile("x.cas", {1});
                        ::chmod("x.cas", 0);
                        // The open runs while this object lives; with every mode bit cleared, a
                        // privileged process could otherwise still read the file.
                        test::AsUnprivilegedUser user;
                        return openNumber("x.cas", Access::Read);
                    }},
        SystemError{"NotPermitted", Open, EPERM, kPermissionDenied, nullptr},
        SystemError{"ReadOnlyFileSystem", Open, EROFS, kPermissionDenied, nullptr},
        SystemError{"RunningProgram", Open, ETXTBSY, kPermissionDenied, nullptr},
        SystemError{"Busy", Open, EBUSY, kPermissionDenied, nullptr},
        SystemError{"LeasedByAnotherProgram", Open, EWOULDBLOCK, kPermissionDenied,
                    []() -> std::optional<int> {
                        test::writeFile("x.cas", {1});
                        // The holder is this process, told of the open by a signal it ignores.
                        const auto told = std::signal(SIGIO, SIG_IGN);
                        const int holder = ::open("x.cas", O_RDONLY);
                        std::optional<int> n;
                        // If the lease is not granted, n stays empty and the case is skipped
                        // rather than failed.
                        if (::fcntl(holder, F_SETLEASE, F_RDLCK) == 0)
                            n = openNumber("x.cas", Access::Write);
                        ::close(holder);
                        std::signal(SIGIO, told);
                        return n;
                    }},
        SystemError{"TooManyLinks", Open, ELOOP, kPathFileAccess,
                    []() -> std::optional<int> {
                        // A link to itself can never resolve, so opening it fails with ELOOP.
                        std::filesystem::create_symlink("x.cas", "x.cas");
                        return openNumber("x.cas", Access::Read);
                    }},
        SystemError{"IsADirectory", Open, EISDIR, kPathFileAccess,
                    []() -> std::optional<int> {
                        std::filesystem::create_directory("d.cas");
                        return openNumber("d.cas", Access::Write);
                    }},
        SystemError{"FifoWithoutReader", Open, ENXIO, kPathFileAccess,
                    []() -> std::optional<int> {
                        ::mkfifo("p.cas", 0644);
                        // No process has the FIFO open for reading; a non-blocking write open then
                        // fails with ENXIO, where a blocking one would wait for a reader.
                        return openNumber("p.cas", Access::Write);
                    }},
        SystemError{"NameTooLong", Open, ENAMETOOLONG, kPathFileAccess,
                    []() -> std::optional<int> {
                        // A single name of 304 bytes, longer than common file systems allow for
                        // one path component.
                        return openNumber(std::string(300, 'a') + ".cas", Access::Read);
                    }},
        // Taking the status of, reading, writing or closing an open file.
        SystemError{"NoSpace", Io, ENOSPC, kDiskFull,
                    []() -> std::optional<int> {
                        // On Linux, writes to /dev/full fail with ENOSPC, which gives a full disk
                        // without filling one.
                        const auto full = real().open("/dev/full", Access::Write);
                        const std::uint8_t byte[1] = {0};
                        const int n = numberOf([&] { real().writeAt(full, 0, byte); });
                        real().close(full);
                        return n;
                    }},
        SystemError{"QuotaExceeded", Io, EDQUOT, kDiskFull, nullptr},
        SystemError{"InputOutput", Io, EIO, kDeviceIo, nullptr},
        SystemError{"WriteNotPermitted", Io, EPERM, kPermissionDenied, nullptr},
        SystemError{"WriteToReadOnlyFileSystem", Io, EROFS, kPermissionDenied, nullptr},
        SystemError{"BadHandle", Io, EBADF, kDeviceIo, nullptr},
        // Reading the working directory.
        SystemError{"FolderNotReadable", Directory, EACCES, kPermissionDenied,
                    []() -> std::optional<int> {
                        ::chmod(".", 0333);
                        // The folder keeps write and search permission but loses read permission,
                        // so an unprivileged user cannot list it.
                        int n;
                        {
                            test::AsUnprivilegedUser user;
                            n = numberOf([] { real().closeDirectory(real().openDirectory()); });
                        }
                        ::chmod(".", 0755);
                        // n was set inside the block, and the mode was restored only after
                        // privileges returned at the block's end, before the fixture removes the
                        // folder.
                        return n;
                    }},
        SystemError{"FolderInputOutput", Directory, EIO, kDeviceIo, nullptr},
        // glibc's readdir takes this one for the end of a deleted folder, which is empty.
        SystemError{"FolderGone", Directory, ENOENT, kPathFileAccess, nullptr}),
    test::CaseName());

}  // namespace
}  // namespace vorlind
