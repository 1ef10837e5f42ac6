#include "file1_click.h"

#include <array>

#include "errors.h"
#include "header.h"

namespace vorlind {

namespace {

using Access = FileSystem::Access;

void writeFields(OpenFile& file, const SizeFields& f) {
    const std::array<std::uint8_t, 2> program{f.programLow, f.programHigh};
    const std::array<std::uint8_t, 3> blocks{f.blockLow, f.blockHigh, f.lastBlockBytes};
    file.writeAt(kProgramGroupOffset, program);
    file.writeAt(kBlockGroupOffset, blocks);
}

// Returns whether the file was repaired.
bool checkAndRepair(FileSystem& fs, const NativeName& name) {
    // The check opens for reading only: a sound file is never opened for writing, so a read-only
    // one passes and its modification time stays.
    std::int64_t length;
    FieldSpan span{};  // bytes past the end of a short file read as 0
    {
        OpenFile file(fs, name, Access::Read);
        length = file.size();
        file.readAt(kFieldSpanOffset, span);
        file.close();
    }
    if (isSound(fieldsFromSpan(span), length)) return false;

    // Every new byte is known before the file is opened for writing, so a length the header
    // cannot hold (error 6) leaves the file untouched.
    (void)canonicalFields(length);
    OpenFile file(fs, name, Access::Write);
    const SizeFields fixed = canonicalFields(file.size());
    writeFields(file, fixed);
    file.close();
    return true;
}

}  // namespace

void File1_Click(Ports& p) {
    try {
        const FileEntry& entry = p.files.selected();
        // The name is logged only once its bytes are written and the file closed without error.
        if (checkAndRepair(p.fileSystem, entry.native)) p.log.append(entry.shown);
        p.repaint.repaintIfDue(p.window);
    } catch (const RunError& e) {
        p.repaint.repaintNow(p.window);
        p.program.reportError(e.number());
        p.program.endAfterError();
    }
}

}  // namespace vorlind
