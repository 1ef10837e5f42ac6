/*
 * Turns a run-time error number into the short text shown with it; each named ErrorNumber has its
 * own wording.
 */
#include "errors.h"

namespace vorlind {

const char* errorMeaning(int number) {
    switch (number) {
        case kOverflow:
            return "overflow";
        case kFileNotFound:
            return "file not found";
        case kDeviceIo:
            return "device I/O error";
        case kDiskFull:
            return "disk full";
        case kPermissionDenied:
            return "permission denied";
        case kPathFileAccess:
            return "path/file access error";
        // Any other number gets the plain word.
        default:
            return "error";
    }
}

}  // namespace vorlind
