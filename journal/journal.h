#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "header.h"
#include "journal_port.h"
#include "json.h"

namespace vorlind {

// {"blocks":93,"last":15,"program":11775}
std::string fieldsJson(const SizeFields& fields);

// The record as one line of JSON, without the line break.
std::string recordLine(const JournalRecord& record);
void appendRecordLine(std::string& line, const JournalRecord& record);
// A line read back; on failure `why` says what is wrong with it. A record that could lead to a
// wrong write (a field out of its range, a repair whose written fields are not those of its
// length) is refused as firmly as a line that is not JSON.
std::optional<JournalRecord> parseRecordLine(std::string_view line, std::string& why);

// A path as JSON reads it: "path", the readable text, and where the name is not text,
// "path_base64", its exact bytes, which readers use.
void writePath(JsonObjectWriter& json, const NativeName& path);
// Any name so: `key` with the name as `shown`, and `key`_base64 where the name is not text.
void writeName(JsonObjectWriter& json, std::string_view key, const NativeName& native,
               std::string_view shown);

// The record's identity as JSON, and back: the platform's identity fields.
void appendIdentity(std::string& out, const FileId& id);
std::optional<FileId> identityFromJson(const JsonValue& value);

// The journal in a file, opened at the first record, so that a run that writes nothing leaves
// no trace.
class FileJournal final : public Journal {
public:
    using Clock = std::function<std::int64_t()>;  // seconds since 1970, UTC

    // `path`: empty when no place for the journal could be found (reported at the first record,
    // as 75).
    FileJournal(FileSystem& fs, NativeName path, Clock clock = {});
    ~FileJournal() override;
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;

    // Fills in the time and the program; the record's path is already the full one. The first
    // record of a run waits for the journal's shared lock, which keeps any undo's decisions
    // apart from the run until flush ends it.
    void record(JournalRecord record) override;
    // Onto the disk, and the run's lock let go.
    void flush() override;

    // For an undo: waits until no run or other undo holds the journal, and keeps it until
    // flush, so that the records it reads are still the last word when it appends its own.
    void holdExclusively();

    const NativeName& path() const { return path_; }

private:
    FileSystem& fs_;
    NativeName path_;
    Clock clock_;
    void open();

    std::optional<FileHandle> file_;
    bool locked_ = false;
    bool unsynced_ = false;
    std::int64_t second_ = 0;
    std::string time_;
    std::string program_;
    std::string line_;
};

// The journal's place: VORLIND_JOURNAL when set; otherwise $XDG_STATE_HOME/vorlind/repairs.jsonl
// (~/.local/state/vorlind/repairs.jsonl) on Linux, %LOCALAPPDATA%\Vorlind\repairs.jsonl on
// Windows. Empty when none can be found.
NativeName journalPath();

// The journal at journalPath() on the platform's file system, which the programs write through.
Journal& platformJournal();

// The time as the journal writes it.
std::string utcTime(std::int64_t secondsSinceEpoch);

// The records of a journal file, oldest first. A line that is not a sound record is skipped and
// `skipped` told its number (from 1) and why; a journal that does not exist holds no records.
std::vector<JournalRecord> readJournal(
    FileSystem& fs, const NativeName& path,
    const std::function<void(std::size_t line, const std::string& why)>& skipped);

}  // namespace vorlind
