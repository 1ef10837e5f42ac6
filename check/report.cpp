#include "report.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "errors.h"
#include "journal.h"
#include "json.h"
#include "shown_name.h"

namespace vorlind::check {

namespace {

// The reason of a row that is a recording.
constexpr const char* kRecordingReason = "recording";

void left(std::string& line, std::string_view text, std::size_t to) {
    line.append(text).append(to > text.size() ? to - text.size() : 0, ' ');
}

void right(std::string& line, std::string_view text, std::size_t to) {
    line.append(to > text.size() ? to - text.size() : 0, ' ').append(text);
}

void number(std::string& line, std::int64_t value, std::size_t to) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    right(line, std::string_view(digits, static_cast<std::size_t>(end - digits)), to);
}

// Which of the three fields a file of this length holds at all: the block count ends at offset
// 3, the last-block byte is offset 4, the program length ends at 131. The others are no fact.
struct Held {
    bool blocks, last, program;
};

Held held(std::int64_t length) {
    return {length > kBlockGroupOffset + 1, length > kBlockGroupOffset + 2,
            length > kProgramGroupOffset + 1};
}

}  // namespace

std::string jsonFields(const std::optional<SizeFields>& f, std::int64_t length) {
    if (!f) return "null";
    const Held h = held(length);
    if (h.blocks && h.last && h.program) return fieldsJson(*f);
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Compact);
    const auto field = [&](const char* key, bool there, int value) {
        if (there) {
            json.number(key, value);
        } else {
            json.null(key);
        }
    };
    field("blocks", h.blocks, blockCount(*f));
    field("last", h.last, f->lastBlockBytes);
    field("program", h.program, programLength(*f));
    json.close();
    return s;
}

std::size_t width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void appendFieldColumns(std::string& line, const SizeFields& f, std::int64_t length) {
    const Held h = held(length);
    const auto column = [&](bool there, int value, std::size_t to) {
        if (there) {
            number(line, value, to);
        } else {
            right(line, "-", to);
        }
    };
    column(h.blocks, blockCount(f), 7);
    column(h.last, f.lastBlockBytes, 5);
    column(h.program, programLength(f), 8);
}

std::string printable(const std::string& native) {
    return terminalSafe(shownName(native));
}

namespace {

std::string recordedWhat(const Recorded& r) {
    std::string s = std::to_string(r.programBytes) + " program bytes";
    if (r.statedLength == r.bytesAfterHeader) return s;
    // The header is wrong: say which of the two was recorded, so that no one takes the
    // recording for the whole file unawares.
    if (r.programBytes < r.bytesAfterHeader)
        return s.append(", as the header says; --repair would record all ")
            .append(std::to_string(r.bytesAfterHeader))
            .append(" after it");
    return s.append(", all the file holds; the header says ")
        .append(std::to_string(r.statedLength));
}

}  // namespace

std::string recordingLine(const Row& row) {
    std::string line;
    if (row.folder) {
        left(line, "error", 14);
        return line.append(terminalSafe(row.path)).append(": ").append(errorText(row.error));
    }
    if (row.wav) {
        left(line, "recorded", 14);
        line.append(terminalSafe(row.path)).append(" -> ").append(terminalSafe(*row.wav));
        return line.append(" (").append(recordedWhat(row.recorded)).append(")");
    }
    left(line, "not recorded", 14);
    return line.append(terminalSafe(row.path)).append(": ").append(row.notRecorded);
}

std::string jsonLine(const Row& row) {
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Compact);
    json.string("path", row.path);
    if (row.pathBase64) json.string("path_base64", *row.pathBase64);
    json.string("state", stateName(row));
    if (row.recording) {
        json.string("reason", kRecordingReason).string("recording", *row.recording);
    } else if (const char* reason = reasonName(row.reason)) {
        json.string("reason", reason);
    } else {
        json.null("reason");
    }
    if (row.length) {
        json.number("length", *row.length);
    } else {
        json.null("length");
    }
    json.raw("before", jsonFields(row.before, row.length.value_or(kMaxRepairableLength)))
        .raw("after", jsonFields(row.after));
    // An error, the file's or its recording's, is told alike in every command.
    if (const int error = row.error != 0 ? row.error : row.recordError; error != 0)
        json.number("error", error).string("message", errorMeaning(error));
    if (row.wav) {
        json.string("wav", *row.wav);
        if (row.wavBase64) json.string("wav_base64", *row.wavBase64);
        const Recorded& r = row.recorded;
        json.number("recorded", static_cast<std::int64_t>(r.programBytes))
            .number("bytes_after_header", static_cast<std::int64_t>(r.bytesAfterHeader))
            .number("header_program_length", static_cast<std::int64_t>(r.statedLength));
    } else if (!row.notRecorded.empty()) {
        json.null("wav").string("not_recorded", row.notRecorded);
    }
    json.close();
    return s;
}

namespace {

// The table's columns, 80 in all: a path that does not fit its column takes a line of its own.
constexpr std::size_t kPathColumn = 22, kStateColumn = 10, kReasonColumn = 14, kLengthColumn = 10;
constexpr std::size_t kTableWidth = 80;

// The path and the gap after its column, or a long path on its line and the gap alone.
void pathCell(std::string& line, const std::string& path) {
    const std::size_t w = width(path);
    if (w > kPathColumn) {
        line.append(path).append("\n").append(kPathColumn + 2, ' ');
    } else {
        line.append(path).append(kPathColumn - w + 2, ' ');
    }
}

void endLine(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
}

}  // namespace

std::string tableSummary(const std::string& summary) {
    // Broken after a comma, the lines after the first indented, where it is wider than a row.
    std::string text;
    std::size_t from = 0;
    std::size_t room = kTableWidth;
    while (summary.size() - from > room) {
        const std::size_t comma = summary.rfind(", ", from + room - 1);
        if (comma == std::string::npos || comma < from) break;
        text.append(summary, from, comma + 1 - from).append("\n  ");
        from = comma + 2;
        room = kTableWidth - 2;
    }
    return text.append(summary, from).append("\n");
}

std::string tableHeading() {
    std::string line;
    left(line, "path", kPathColumn + 2);
    left(line, "state", kStateColumn + 1);
    left(line, "reason", kReasonColumn + 1);
    right(line, "length", kLengthColumn);
    right(line, "blocks", 7);
    right(line, "last", 5);
    right(line, "program", 8);
    return line.append("\n");
}

std::string tableRow(const Row& row) {
    std::string line;
    pathCell(line, terminalSafe(row.path));
    // What failed is said in words; the numbers of a file that failed are left to the JSON.
    if (row.error != 0) {
        line.append(errorText(row.error));
        endLine(line);
        return line;
    }
    left(line, stateName(row), kStateColumn + 1);
    const char* reason = row.recording ? kRecordingReason : reasonName(row.reason);
    left(line, reason ? reason : "", kReasonColumn + 1);
    if (row.length) number(line, *row.length, kLengthColumn);
    if (row.before)
        appendFieldColumns(line, *row.before, row.length.value_or(kMaxRepairableLength));
    endLine(line);
    // How a recording is read, under it.
    if (row.recording) {
        line.append(kPathColumn + 2, ' ')
            .append("a " + *row.recording + " recording: its tapes are read with --cas OUTDIR");
        endLine(line);
    }
    // What a repair writes (or wrote), on a line of its own under what the header holds.
    if (row.after) {
        line.append(kPathColumn + 2 + kStateColumn + 1 + kReasonColumn + 1, ' ');
        right(line, "->", kLengthColumn);
        appendFieldColumns(line, *row.after);
        endLine(line);
    }
    return line;
}

std::string localTime(std::string_view utc) {
    int y, mo, d, h, mi, se;
    char zone = 0;
    const std::string text(utc);
    if (utc.size() != 20 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &zone) !=
            7 ||
        zone != 'Z')
        return {};
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    if (!date.ok() || h > 23 || mi > 59 || se > 60 || h < 0 || mi < 0 || se < 0) return {};
    const std::int64_t seconds =
        sys_seconds(sys_days(date)).time_since_epoch().count() + h * 3600 + mi * 60 + se;
    const auto t = static_cast<std::time_t>(seconds);
    const std::tm* local = std::localtime(&t);
    if (!local) return {};
    // The zone's offset at that moment, from the local calendar time it gives.
    const year_month_day localDate{year{local->tm_year + 1900},
                                   month{static_cast<unsigned>(local->tm_mon + 1)},
                                   day{static_cast<unsigned>(local->tm_mday)}};
    const std::int64_t localSeconds = sys_seconds(sys_days(localDate)).time_since_epoch().count() +
                                      local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    const std::int64_t offset = (localSeconds - seconds) / 60;
    const std::int64_t size = offset < 0 ? -offset : offset;
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d %c%02d:%02d", local->tm_year + 1900,
                  local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                  offset < 0 ? '-' : '+', static_cast<int>(size / 60), static_cast<int>(size % 60));
    return out;
}

namespace {

// The history's columns: the time in the reader's zone, the action, the fields before and after;
// 78 in all, with each file's path on a line of its own above its records.
constexpr std::size_t kTimeColumn = 23, kActionColumn = 8;

}  // namespace

std::string historyHeading() {
    std::string line;
    left(line, "time", kTimeColumn + 2);
    left(line, "action", kActionColumn);
    for (int side = 0; side < 2; ++side) {
        if (side == 1) line.append("  -> ");
        right(line, "blocks", 7);
        right(line, "last", 5);
        right(line, "program", 8);
    }
    return line.append("\n");
}

std::string historyRow(const JournalRecord& r, bool withPath) {
    std::string text;
    if (withPath) text.append(printable(r.path)).append("\n");
    // The journal is text anyone may have edited: none of it reaches the terminal raw.
    std::string time = localTime(r.time);
    if (time.empty()) time = terminalSafe(r.time);
    left(text, time, kTimeColumn + 2);
    left(text, r.action == JournalRecord::Action::Repair ? "repair" : "undo", kActionColumn);
    appendFieldColumns(text, r.before);
    text += "  -> ";
    appendFieldColumns(text, r.after);
    return text.append("\n");
}

}  // namespace vorlind::check
