#include "file1_click.h"

#include "errors.h"
#include "tape_file.h"

namespace vorlind {

namespace {

// Returns whether the file was repaired.
bool checkAndRepair(FileSystem& fs, Journal& journal, const RunFolder& folder,
                    const NativeName& name) {
    const Checked checked = readHeader(fs, name, folder.handle);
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
    writeCanonical(fs, journal, name, checked, folder.handle);
    return true;
}

}  // namespace

void File1_Click(Ports& p) {
    try {
        const FileEntry& entry = p.files.selected();
        // The name is logged only once its bytes are written and the file closed without error.
        if (checkAndRepair(p.fileSystem, p.journal, p.folder, entry.native))
            p.log.append(entry.row());
        p.window.repaintAfterFile();
    } catch (const RunError& e) {
        stopWithError(p, e.number());
    }
}

void stopWithError(Ports& p, int number) {
    // The records of the files written so far go onto the disk before the program ends; a
    // failure to do so cannot be told over the error being told.
    try {
        p.journal.flush();
    } catch (const RunError&) {
    }
    p.window.repaintNow();
    p.program.reportError(number);
    p.program.endAfterError();
}

}  // namespace vorlind
