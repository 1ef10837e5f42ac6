#include "tape_file.h"

#include <array>

#include "errors.h"

namespace vorlind {

namespace {

using Access = FileSystem::Access;

}  // namespace

void writeRecorded(OpenFile& file, Journal& journal, const JournalRecord& record) {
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
    file.close();
}

Checked readHeader(FileSystem& fs, const NativeName& name, FileSystem::Handle folder) {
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
                    const Checked& checked, FileSystem::Handle folder, const NativeName& path) {
    // Every new byte is known before the file is opened for writing, so a length the header
    // cannot hold (error 6) leaves the file untouched.
    const SizeFields fixed = canonicalFields(checked.status.length);
    OpenFile file(fs, name, Access::Write, folder);
    // The name may lead elsewhere since the check (the file renamed away, a link put in its
    // place): write only into the very file that was read, as long as it was then.
    if (file.status() != checked.status) throw RunError(kPathFileAccess);
    // Or the same file may have been rewritten in place, its length kept (a text saved over
    // it): the header read through the handle that writes must be the one judged.
    Header now{};
    file.readAt(0, now);
    if (now != checked.header) throw RunError(kPathFileAccess);
    writeRecorded(
        file, journal,
        JournalRecord::of(JournalRecord::Action::Repair, path.empty() ? name : path,
                          checked.status.length, checked.status.id, sizeFields(now), fixed));
}

}  // namespace vorlind
