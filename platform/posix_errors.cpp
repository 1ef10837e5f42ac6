#include <cerrno>

#include "errors.h"
#include "system_errors.h"

namespace vorlind {

int openErrorNumber(SystemCode err) {
    switch (err) {
        case ENOENT:
            return kFileNotFound;
        // A file where the path needs a folder: "tapes/AS.CAS/", or a file named as a folder.
        case ENOTDIR:
            return kNotAFolder;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        // EAGAIN, also spelt EWOULDBLOCK: another program holds a lease or a mandatory lock on
        // the file, so it is in use.
        case EAGAIN:
            return kPermissionDenied;
        default:  // EISDIR, ENXIO (a FIFO without a reader), ELOOP, ENAMETOOLONG, ...
            return kPathFileAccess;
    }
}

int ioErrorNumber(SystemCode err) {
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

int directoryErrorNumber(SystemCode err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return kPermissionDenied;
        case EIO:
            return kDeviceIo;
        default:
            return kPathFileAccess;
    }
}

}  // namespace vorlind
