#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "journal.h"

namespace vorlind::check {

// A name as the checker prints it for a person: shown as the window shows it, with whatever
// could break or disguise a line escaped.
std::string printable(const std::string& native);

// {"blocks":..,"last":..,"program":..}, or null; a field that a file of `length` is too short
// to hold is null.
std::string jsonFields(const std::optional<SizeFields>& fields,
                       std::int64_t length = kMaxRepairableLength);
// Characters, not bytes, so that accented names line up.
std::size_t width(const std::string& utf8);
// The three fields in columns of 7, 5 and 8; "-" for a field that a file of `length` is too
// short to hold.
void appendFieldColumns(std::string& line, const SizeFields& fields,
                        std::int64_t length = kMaxRepairableLength);

// One row as one JSON object, without the line's end.
std::string jsonLine(const Row& row);

// With --wav, one file's line: "recorded      PATH -> WAV (N bytes)", "not recorded  PATH: why";
// a folder that could not be read whole: "error         PATH: error N: meaning".
std::string recordingLine(const Row& row);

// The table, written as the rows are found: its heading, then each row in columns 80 wide. A row
// is one line, with a path too long for its column on a line above it and what a repair writes
// on a line below it; a row in error says the error in words.
std::string tableHeading();
std::string tableRow(const Row& row);
// The tally's summary, on as many lines as it needs to stay as narrow as the rows.
std::string tableSummary(const std::string& summary);

// A journal's UTC time ("2026-12-13T10:42:07Z") as the reader's clock shows it, with the
// zone's offset: "2026-12-13 11:42 +01:00". Empty for a time that is not one.
std::string localTime(std::string_view utc);

// --history as a table 80 columns wide: its heading, and each record's line (time, action, the
// fields before and after), the file's path on a line of its own above where it changes.
std::string historyHeading();
std::string historyRow(const JournalRecord& record, bool withPath);

}  // namespace vorlind::check
