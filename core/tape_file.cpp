#include "tape_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "errors.h"
#include "file_hash.h"

namespace vorlind {

namespace {

using Access = FileSystem::Access;

// The full path of `name` in `folder` where the folder is now: the path the journal keeps.
NativeName recordedPath(FileSystem& fs, FolderHandle folder, const NativeName& name) {
    if (folder != FileSystem::kWorkingFolder) return joinPath(fs.folderPath(folder), name);
    // A name from the working folder may be a path of its own ("tapes/AS.CAS", "../x.cas"):
    // its folder is named where it is, as the system names it.
    const auto [parent, base] = splitPath(name);
    if (base.empty() || base == "." || base == "..") return absolutePath(name);
    const HeldFolder held(fs, FileSystem::kWorkingFolder, parent.empty() ? NativeName(".") : parent);
    return joinPath(fs.folderPath(held.handle()), base);
}

}  // namespace

void writeRecorded(OpenFile& file, Journal& journal, const JournalRecord& record,
                   std::optional<std::int64_t> modified) {
    // No write without its record, so that every write can be taken back.
    journal.record(record);
    const SizeFields& f = record.after;
    const std::array<std::uint8_t, 2> program{f.programLow, f.programHigh};
    const std::array<std::uint8_t, 3> blocks{f.blockLow, f.blockHigh, f.lastBlockBytes};
    file.writeAt(kProgramGroupOffset, program);
    file.writeAt(kBlockGroupOffset, blocks);
    // Another program that truncated or grew the file meanwhile has left it with a header that
    // does not state its length.
    if (file.status().length != record.length) throw RunError(kDeviceIo);
    if (modified) file.setModified(*modified);
    file.close();
}

Header WholeFile::header() const {
    Header h{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), h.size()), h.begin());
    return h;
}

WholeFile readWhole(OpenFile& file) {
    WholeFile whole;
    whole.status = file.status();
    if (whole.status.length < 0 || whole.status.length > kMaxRepairableLength)
        throw RunError(kPathFileAccess);
    whole.bytes.resize(static_cast<std::size_t>(whole.status.length));
    if (file.readAt(0, whole.bytes) != whole.bytes.size()) throw RunError(kPathFileAccess);
    return whole;
}

void putFields(std::vector<std::uint8_t>& bytes, const SizeFields& f) {
    const std::pair<std::int64_t, std::uint8_t> places[] = {
        {kBlockGroupOffset, f.blockLow},
        {kBlockGroupOffset + 1, f.blockHigh},
        {kBlockGroupOffset + 2, f.lastBlockBytes},
        {kProgramGroupOffset, f.programLow},
        {kProgramGroupOffset + 1, f.programHigh}};
    for (const auto& [at, value] : places)
        if (static_cast<std::size_t>(at) < bytes.size())
            bytes[static_cast<std::size_t>(at)] = value;
}

Checked readHeader(FileSystem& fs, const NativeName& name, FolderHandle folder) {
    Checked c;
    OpenFile file(fs, name, Access::Read, folder);
    c.status = file.status();
    file.readAt(0, c.header);
    file.close();
    return c;
}

Verdict judge(const Header& header, std::int64_t length) {
    const SizeFields f = sizeFields(header);
    if (isSound(f, length)) return {State::Sound};
    if (length < kMinRepairableLength) return {State::TooShort};
    if (length > kMaxRepairableLength) return {State::TooLong};
    // In a file that does not begin with a tape header the five positions are its own data.
    if (!isTapeFile(header, length)) return {State::NotATape};
    const bool size = sizeRuleHolds(f, length);
    const bool blocks = blockRuleHolds(f, length);
    if (!size && blocks) return {State::NeedsRepair, Reason::ProgramLength};
    if (size && !blocks) return {State::NeedsRepair, Reason::Blocks};
    const std::int64_t stated = lengthBySize(f);
    const bool agrees = lengthByBlocks(f) == stated;
    return {State::NeedsRepair, agrees && length > stated ? Reason::Padded : Reason::Both};
}

void writeCanonical(FileSystem& fs, Journal& journal, const NativeName& name,
                    const Checked& checked, FolderHandle folder) {
    // Every new byte is known before the file is opened for writing, so a length the header
    // cannot hold (error 6) leaves the file untouched.
    const SizeFields fixed = canonicalFields(checked.status.length);
    OpenFile file(fs, name, Access::Write, folder);
    // The name may lead elsewhere since the check (the file renamed away, a link put in its
    // place): write only into the very file that was read, as long as it was then, and as
    // last written then. Or the same file may have been rewritten in place, its length kept (a
    // text saved over it): the header read through the handle that writes must be the one
    // judged. The whole file is read in that one read, for the journal to know it by its hash.
    WholeFile whole = readWhole(file);
    if (whole.status != checked.status || whole.header() != checked.header)
        throw RunError(kPathFileAccess);
    JournalRecord record = JournalRecord::of(JournalRecord::Action::Repair,
                                             recordedPath(fs, folder, name), checked.status.length,
                                             checked.status.id, sizeFields(checked.header), fixed);
    record.modified = checked.status.modified;
    record.hashBefore = fileHash(whole.bytes);
    putFields(whole.bytes, fixed);
    record.hashAfter = fileHash(whole.bytes);
    writeRecorded(file, journal, record);
}

}  // namespace vorlind
