#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorlind {

// Run-time error numbers, in the classic BASIC numbering that the error box shows.
enum ErrorNumber : int {
    kOverflow = 6,
    kFileNotFound = 53,
    kDeviceIo = 57,
    kFileExists = 58,
    kDiskFull = 61,
    kPermissionDenied = 70,
    kPathFileAccess = 75,
    kNotAFolder = 76,  // a file given where a folder is expected (the classic "path not found")
};

// A failure as the system names it: an errno value on POSIX, a GetLastError value on Windows;
// 0 where the failure is the program's own finding (a length no header can state, a file that
// changed since its check).
using SystemCode = std::int64_t;

// Raised anywhere inside one file's check and repair; the error trap turns it into the report.
// The system's own code stays beside the number, which is coarser: many codes give one number.
class RunError : public std::runtime_error {
public:
    explicit RunError(int number, SystemCode systemCode = 0)
        : std::runtime_error(
              "run-time error " + std::to_string(number) +
              (systemCode ? " (system error " + std::to_string(systemCode) + ")" : std::string())),
          number_(number),
          systemCode_(systemCode) {}
    int number() const noexcept { return number_; }
    SystemCode systemCode() const noexcept { return systemCode_; }

private:
    int number_;
    SystemCode systemCode_;
};

// A failure to record a write in the journal: the write is not made, and a program that goes on
// after a file's error stops here, since every write after it would fail alike.
class JournalError : public RunError {
public:
    explicit JournalError(const RunError& cause) : RunError(cause) {}
};

// What a number means, in English: "file not found".
const char* errorMeaning(int number);
// "error 53: file not found".
std::string errorText(int number);

}  // namespace vorlind
