#include "file1_click.h"

#include "errors.h"
#include "tape_file.h"

namespace vorlind {

bool File1_Click(FileSystem& fs, Journal& journal, FolderHandle folder, const FileEntry& entry) {
    const Checked checked = readHeader(fs, entry.native, folder);
    switch (judge(checked.header, checked.status.length).state) {
        case State::Sound:
        case State::NotATape:
            return false;
        case State::TooShort:
        case State::TooLong:
            // No program length fits its word: the byte conversion overflows, before any write.
            throw RunError(kOverflow);
        case State::NeedsRepair:
            break;
    }
    writeCanonical(fs, journal, entry.native, checked, folder);
    return true;
}

}  // namespace vorlind
