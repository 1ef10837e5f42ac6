#include "file_system.h"

namespace vorlind {

OpenFile::~OpenFile() {
    if (!open_) return;
    try {
        fs_.close(handle_);
    } catch (...) {
        // Already on a failure path; the first error is the one reported.
    }
}

void OpenFile::close() {
    open_ = false;
    fs_.close(handle_);
}

}  // namespace vorlind
