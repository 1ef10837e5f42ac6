#pragma once

#include <stdexcept>
#include <string>

namespace vorlind {

// Run-time error numbers, in the classic BASIC numbering that the error box shows.
enum ErrorNumber : int {
    kOverflow = 6,
    kFileNotFound = 53,
    kDeviceIo = 57,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccess = 75,
};

// Raised anywhere inside one file's check and repair; the error trap turns it into the report.
class RunError : public std::runtime_error {
public:
    explicit RunError(int number)
        : std::runtime_error("run-time error " + std::to_string(number)), number_(number) {}
    int number() const noexcept { return number_; }

private:
    int number_;
};

}  // namespace vorlind
