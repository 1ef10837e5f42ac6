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
#include "unprivileged_user.h"
#include "working_folder.h"

namespace vorlind {
namespace {

using Access = FileSystem::Access;

// Each case goes through the platform's own file system, so the error numbers checked are the ones
// its real calls give.
FileSystem& real() {
    return platformFileSystem();
}

// Opens `name` with the given access and closes it again at once, handing back what the attempt
// reported.
test::Reported opening(const std::string& name, Access access) {
    return test::reportedBy([&] { real().close(test::open(real(), name, access)); });
}

using test::ErrorNumbers;
using test::Reported;
using test::reportedBy;
using test::SystemError;
using enum test::SystemError::Where;

// Each case pairs a POSIX error number, and the kind of call it comes from, with the error the
// program reports for it; a case given nullptr brings no function to bring the failure about.
INSTANTIATE_TEST_SUITE_P(
    Errno, ErrorNumbers,
    testing::Values(
        // Opening a file.
        SystemError{"Missing", Open, ENOENT, kFileNotFound,
                    []() -> std::optional<Reported> { return opening("gone.cas", Access::Read); }},
        SystemError{"NotADirectory", Open, ENOTDIR, kNotAFolder,
                    []() -> std::optional<Reported> {
                        test::writeFile("f.cas", {1});
                        // A path that goes on through a regular file as if it were a folder, so
                        // the open fails with ENOTDIR.
                        return opening("f.cas/x.cas", Access::Read);
                    }},
        SystemError{"PermissionDenied", Open, EACCES, kPermissionDenied,
                    []() -> std::optional<Reported> {
                        // Mode 0 takes away every permission, including read.
                        test::writeFile("x.cas", {1});
                        ::chmod("x.cas", 0);
                        // The open runs as an unprivileged user, since a privileged one may read
                        // the file whatever its mode; `user` lasts until the lambda returns, so
                        // the open happens under it.
                        test::AsUnprivilegedUser user;
                        return opening("x.cas", Access::Read);
                    }},
        SystemError{"NotPermitted", Open, EPERM, kPermissionDenied, nullptr},
        SystemError{"ReadOnlyFileSystem", Open, EROFS, kPermissionDenied, nullptr},
        SystemError{"RunningProgram", Open, ETXTBSY, kPermissionDenied, nullptr},
        SystemError{"Busy", Open, EBUSY, kPermissionDenied, nullptr},
        SystemError{"LeasedByAnotherProgram", Open, EWOULDBLOCK, kPermissionDenied,
                    []() -> std::optional<Reported> {
                        test::writeFile("x.cas", {1});
                        // The holder is this process, told of the open by a signal it ignores.
                        const auto told = std::signal(SIGIO, SIG_IGN);
                        // This process opens the file and takes a read lease on it, so the later
                        // open for writing conflicts with that lease.
                        const int holder = ::open("x.cas", O_RDONLY);
                        std::optional<Reported> n;
                        // Where the lease cannot be taken, `n` stays empty and the case has
                        // nothing to report.
                        if (::fcntl(holder, F_SETLEASE, F_RDLCK) == 0)
                            n = opening("x.cas", Access::Write);
                        ::close(holder);
                        // The handler SIGIO had before is put back, so ignoring the signal reaches
                        // no further than this case.
                        std::signal(SIGIO, told);
                        return n;
                    }},
        SystemError{"TooManyLinks", Open, ELOOP, kPathFileAccess,
                    []() -> std::optional<Reported> {
                        // A link that names itself: resolving it never ends, so the open fails
                        // with ELOOP.
                        std::filesystem::create_symlink("x.cas", "x.cas");
                        return opening("x.cas", Access::Read);
                    }},
        SystemError{"IsADirectory", Open, EISDIR, kPathFileAccess,
                    []() -> std::optional<Reported> {
                        std::filesystem::create_directory("d.cas");
                        // A folder can be named, but it cannot be opened for writing: EISDIR.
                        return opening("d.cas", Access::Write);
                    }},
        SystemError{"NameTooLong", Open, ENAMETOOLONG, kPathFileAccess,
                    []() -> std::optional<Reported> {
                        // 304 characters in one name, more than the 255 bytes a name may take on
                        // common Linux file systems.
                        return opening(std::string(300, 'a') + ".cas", Access::Read);
                    }},
        // Taking the status of, reading, writing or closing an open file.
        SystemError{"NoSpace", Io, ENOSPC, kDiskFull,
                    []() -> std::optional<Reported> {
                        // Every write to /dev/full fails with ENOSPC, so the disk-full error is
                        // seen without filling a disk.
                        const auto full = test::open(real(), "/dev/full", Access::Write);
                        const std::uint8_t byte[1] = {0};
                        // Only the write is inside reportedBy, so what is reported comes from the
                        // write and not from the open or the close.
                        const Reported n = reportedBy([&] { real().writeAt(full, 0, byte); });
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
                    []() -> std::optional<Reported> {
                        ::chmod(".", 0333);
                        // Mode 0333 leaves the folder writable and searchable but not readable, so
                        // opening it for listing fails for the unprivileged user.
                        Reported n;
                        {
                            // The inner block ends the unprivileged user before chmod restores
                            // 0755, so the restore runs with the test's own rights.
                            test::AsUnprivilegedUser user;
                            n = reportedBy(
                                [] { real().closeDirectory(test::openDirectory(real(), ".")); });
                        }
                        ::chmod(".", 0755);
                        return n;
                    }},
        SystemError{"FolderInputOutput", Directory, EIO, kDeviceIo, nullptr},
        // glibc's readdir takes this one for the end of a deleted folder, which is empty.
        SystemError{"FolderGone", Directory, ENOENT, kPathFileAccess, nullptr}),
    test::CaseName());

}  // namespace
}  // namespace vorlind
