// The journal's reader fed any bytes as a journal file: it never crashes, and whatever it takes
// for a record is one that a repair could have written, and reads back the same when written.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "header.h"
#include "journal.h"
#include "temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vorlind::test::TempDir dir;
    vorlind::test::writeFile("repairs.jsonl", vorlind::test::Bytes(data, data + size));
    std::size_t lastSkipped = 0;
    const auto records = vorlind::readJournal(vorlind::platformFileSystem(), "repairs.jsonl",
                                              [&](std::size_t line, const std::string& why) {
                                                  // Lines are named in order, each once, and always
                                                  // with a reason.
                                                  if (line <= lastSkipped || why.empty())
                                                      std::abort();
                                                  lastSkipped = line;
                                              });
    for (const vorlind::JournalRecord& r : records) {
        if (r.length < vorlind::kMinRepairableLength || r.length > vorlind::kMaxRepairableLength)
            std::abort();
        const vorlind::SizeFields& written =
            r.action == vorlind::JournalRecord::Action::Repair ? r.after : r.before;
        if (written != vorlind::canonicalFields(r.length)) std::abort();
        // A path that could lead an undo elsewhere is never a record.
        if (r.path.empty() || !vorlind::isNormalPath(r.path)) std::abort();
        std::string why;
        const auto again = vorlind::parseRecordLine(vorlind::recordLine(r), why);
        if (!again || *again != r) std::abort();
    }
    return 0;
}
