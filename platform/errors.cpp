/*
 * Turns the BASIC-style error numbers into English text for reports; any number without a case of
 * its own reads as plain "error".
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
        case kFileExists:
            return "file already exists";
        case kDiskFull:
            return "disk full";
        case kPermissionDenied:
            return "permission denied";
        case kPathFileAccess:
            return "path/file access error";
        case kNotAFolder:
            return "not a folder";
        default:
            return "error";
    }
}

std::string errorText(int number) {
    // For example 53 gives "error 53: file not found" and 99 gives "error 99: error".
    return "error " + std::to_string(number) + ": " + errorMeaning(number);
}

}  // namespace vorlind
