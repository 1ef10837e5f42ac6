#include <windows.h>

#include "errors.h"
#include "system_errors.h"

namespace vorlind {

int openErrorNumber(SystemCode err) {
    switch (err) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        // A name no file can have (a wildcard that matched nothing): there is no such file.
        case ERROR_INVALID_NAME:
            return kFileNotFound;
        case ERROR_DIRECTORY:  // a file where the path needs a folder
            return kNotAFolder;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:  // open in another program that shares it with no one
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        default:
            return kPathFileAccess;
    }
}

int ioErrorNumber(SystemCode err) {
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

int directoryErrorNumber(SystemCode err) {
    switch (err) {
        case ERROR_ACCESS_DENIED:
            return kPermissionDenied;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return kDeviceIo;
        default:
            return kPathFileAccess;
    }
}

}  // namespace vorlind
