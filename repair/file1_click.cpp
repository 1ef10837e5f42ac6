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
    FileStatus checked;
    Header header{};  // bytes past the end of a short file read as 0
    {
        OpenFile file(fs, name, Access::Read);
        checked = file.status();
        file.readAt(0, header);
        file.close();
    }
    if (isSound(sizeFields(header), checked.length)) return false;

    // Every new byte is known before the file is opened for writing, so a length the header
    // cannot hold (error 6) leaves the file untouched.
    const SizeFields fixed = canonicalFields(checked.length);
    // In a file that does not begin with a tape header the five positions are its own data.
    if (!isTapeFile(header, checked.length)) return false;

    OpenFile file(fs, name, Access::Write);
    // The name may lead elsewhere since the check (the file renamed away, a link put in its
    // place): write only into the very file that was read, as long as it was then.
    if (file.status() != checked) throw RunError(kPathFileAccess);
    writeFields(file, fixed);
    // Another program that truncated or grew the file meanwhile has left it with a header that
    // does not state its length.
    if (file.status().length != checked.length) throw RunError(kDeviceIo);
    file.close();
    return true;
}

}  // namespace

void File1_Click(Ports& p) {
    try {
        const FileEntry& entry = p.files.selected();
        // The name is logged only once its bytes are written and the file closed without error.
        if (checkAndRepair(p.fileSystem, entry.native)) p.log.append(entry.shown);
        p.window.repaintAfterFile();
    } catch (const RunError& e) {
        stopWithError(p, e.number());
    }
}

void stopWithError(Ports& p, int number) {
    p.window.repaintNow();
    p.program.reportError(number);
    p.program.endAfterError();
}

}  // namespace vorlind
