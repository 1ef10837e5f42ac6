#include "journal.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "errors.h"
#include "shown_name.h"
#include "version.h"

namespace vorlind {

namespace {

const char* actionName(JournalRecord::Action a) {
    return a == JournalRecord::Action::Repair ? "repair" : "undo";
}

// A whole number of a field, within its range.
std::optional<std::int64_t> whole(const JsonObject& o, std::string_view key, std::int64_t low,
                                  std::int64_t high) {
    const auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    const auto n = it->second.integer();
    if (!n || *n < low || *n > high) return std::nullopt;
    return n;
}

const std::string* text(const JsonObject& o, std::string_view key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : it->second.string();
}

std::optional<SizeFields> fields(const JsonObject& o, std::string_view key) {
    const auto it = o.find(key);
    const JsonObject* f = it == o.end() ? nullptr : it->second.object();
    if (!f) return std::nullopt;
    const auto b = whole(*f, "blocks", 0, 65535);
    const auto last = whole(*f, "last", 0, 255);
    const auto p = whole(*f, "program", 0, 65535);
    if (!b || !last || !p) return std::nullopt;
    return SizeFields{static_cast<std::uint8_t>(*b % 256), static_cast<std::uint8_t>(*b / 256),
                      static_cast<std::uint8_t>(*last), static_cast<std::uint8_t>(*p % 256),
                      static_cast<std::uint8_t>(*p / 256)};
}

bool isHash(std::string_view h) {
    return h.size() == 32 && h.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<JournalRecord> refuse(std::string& why, const char* what) {
    why = what;
    return std::nullopt;
}

}  // namespace

void writeName(JsonObjectWriter& json, std::string_view key, const NativeName& native,
               std::string_view shown) {
    json.string(key, shown);
    if (!isValidUtf8(native))
        json.string(std::string(key) + "_base64", toBase64(exactNameBytes(native)));
}

void writePath(JsonObjectWriter& json, const NativeName& path) {
    // A name that is not text is shown as the window shows it, and kept exactly beside.
    writeName(json, "path", path, isValidUtf8(path) ? path : shownName(path));
}

std::string fieldsJson(const SizeFields& f) {
    std::string s;
    JsonObjectWriter(s, JsonObjectWriter::Spacing::Compact)
        .number("blocks", blockCount(f))
        .number("last", f.lastBlockBytes)
        .number("program", programLength(f))
        .close();
    return s;
}

std::string recordLine(const JournalRecord& r) {
    std::string s;
    appendRecordLine(s, r);
    return s;
}

void appendRecordLine(std::string& s, const JournalRecord& r) {
    s.reserve(s.size() + 320 + 2 * r.path.size());
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Spaced);
    json.string("time", r.time).string("program", r.program).string("action", actionName(r.action));
    writePath(json, r.path);
    json.number("length", r.length);
    appendIdentity(json.key("identity"), r.identity);
    json.raw("before", fieldsJson(r.before)).raw("after", fieldsJson(r.after));
    if (!r.hashBefore.empty())
        json.string("hash_before", r.hashBefore).string("hash_after", r.hashAfter);
    if (r.modified) json.number("modified", *r.modified);
    json.close();
}

std::optional<JournalRecord> parseRecordLine(std::string_view line, std::string& why) {
    const auto o = parseJsonObject(line, why);
    if (!o) return std::nullopt;
    JournalRecord r;
    const std::string* time = text(*o, "time");
    const std::string* program = text(*o, "program");
    const std::string* action = text(*o, "action");
    if (!time || !program) return refuse(why, "no time or program");
    r.time = *time;
    r.program = *program;
    if (!action || (*action != "repair" && *action != "undo")) return refuse(why, "no action");
    r.action = *action == "repair" ? JournalRecord::Action::Repair : JournalRecord::Action::Undo;

    const auto base64 = o->find("path_base64");
    if (base64 != o->end()) {
        const std::string* encoded = base64->second.string();
        const auto bytes = encoded ? fromBase64(*encoded) : std::nullopt;
        const auto name = bytes ? nameFromExactBytes(*bytes) : std::nullopt;
        if (!name) return refuse(why, "a path_base64 that is not base64 of a name");
        r.path = *name;
    } else if (const std::string* path = text(*o, "path")) {
        r.path = *path;
    }
    if (r.path.empty() || r.path.find('\0') != NativeName::npos) return refuse(why, "no path");
    // The journal writes every path whole and in normal form; one with "..", "." or doubled
    // separators could lead an undo out of the folder it was given.
    if (!isNormalPath(r.path)) return refuse(why, "a path that is not full and plain");

    const auto length = whole(*o, "length", kMinRepairableLength, kMaxRepairableLength);
    if (!length) return refuse(why, "no length, or one no header can state");
    r.length = *length;
    const auto identity = o->find("identity");
    const auto id = identity == o->end() ? std::nullopt : identityFromJson(identity->second);
    if (!id) return refuse(why, "no identity");
    r.identity = *id;
    const auto before = fields(*o, "before");
    const auto after = fields(*o, "after");
    if (!before || !after) return refuse(why, "fields before or after missing or out of range");
    r.before = *before;
    r.after = *after;
    // The side a repair wrote always holds the fields of the length: a record where it does not
    // was not written by a repair, and undoing by it would write nonsense.
    const SizeFields repaired = r.action == JournalRecord::Action::Repair ? r.after : r.before;
    if (repaired != canonicalFields(r.length))
        return refuse(why, "repaired fields that do not state the length");
    const std::string* hashBefore = text(*o, "hash_before");
    const std::string* hashAfter = text(*o, "hash_after");
    if (hashBefore || hashAfter) {
        if (!hashBefore || !hashAfter || !isHash(*hashBefore) || !isHash(*hashAfter))
            return refuse(why, "a hash that is not 32 hexadecimal digits");
        r.hashBefore = *hashBefore;
        r.hashAfter = *hashAfter;
    }
    if (const auto modified = o->find("modified"); modified != o->end()) {
        r.modified = modified->second.integer();
        if (!r.modified) return refuse(why, "a modification time that is no whole number");
    }
    return r;
}

std::string utcTime(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds(seconds)};
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss time{t - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return out;
}

FileJournal::FileJournal(FileSystem& fs, NativeName path, Clock clock)
    : fs_(fs),
      path_(std::move(path)),
      clock_(std::move(clock)),
      program_(std::string("vorlind ") + kVersion) {
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
}

FileJournal::~FileJournal() {
    if (!file_) return;
    try {
        fs_.close(*file_);
    } catch (...) {
        // Every record was written when it was made; a close has nothing left to lose.
    }
}

void FileJournal::record(JournalRecord record) {
    // The line is made in one buffer kept from record to record: a run writes thousands.
    try {
        if (path_.empty()) throw RunError(kPathFileAccess);
        if (!file_) open();
        if (!locked_) {
            fs_.lock(*file_, false);
            locked_ = true;
        }
        // A run writes many records a second: the time is written out once a second.
        const std::int64_t now = clock_();
        if (now != second_ || time_.empty()) {
            second_ = now;
            time_ = utcTime(now);
        }
        record.time = time_;
        record.program = program_;
        line_.clear();
        appendRecordLine(line_, record);
        line_ += '\n';
        fs_.append(*file_,
                   std::span(reinterpret_cast<const std::uint8_t*>(line_.data()), line_.size()));
        unsynced_ = true;
    } catch (const RunError& e) {
        throw JournalError(e);
    }
}

void FileJournal::open() {
    OpenFile file(fs_, fs_.openForAppend(path_));
    // A line torn by a crash in the middle of an append is ended first, so that the records
    // after it stay lines of their own.
    const std::int64_t length = file.status().length;
    std::uint8_t last = '\n';
    if (length > 0) file.readAt(length - 1, {&last, 1});
    static constexpr std::uint8_t kLineEnd[] = {'\n'};
    if (last != '\n') file.append(kLineEnd);
    file_ = file.release();
}

void FileJournal::holdExclusively() {
    try {
        if (path_.empty()) throw RunError(kPathFileAccess);
        if (!file_) open();
        fs_.lock(*file_, true);
        locked_ = true;
    } catch (const RunError& e) {
        throw JournalError(e);
    }
}

void FileJournal::flush() {
    if (!file_) return;
    // Whatever happens to the sync, the run is over and its lock goes.
    struct Unlock {
        FileJournal& j;
        ~Unlock() {
            if (j.locked_) j.fs_.unlock(*j.file_);
            j.locked_ = false;
        }
    } unlock{*this};
    if (!unsynced_) return;
    try {
        fs_.sync(*file_);
    } catch (const RunError& e) {
        throw JournalError(e);
    }
    unsynced_ = false;
}

Journal& platformJournal() {
    static FileJournal journal(platformFileSystem(), journalPath());
    return journal;
}

std::vector<JournalRecord> readJournal(
    FileSystem& fs, const NativeName& path,
    const std::function<void(std::size_t line, const std::string& why)>& skipped) {
    std::vector<JournalRecord> records;
    std::optional<OpenFile> file;
    try {
        file.emplace(fs, path, FileSystem::Access::Read);
    } catch (const RunError& e) {
        if (e.number() == kFileNotFound) return records;  // nothing journalled yet
        throw;
    }
    file->status();  // a folder or FIFO in the journal's place is 75, as for a tape
    // A line is a few hundred bytes, a few hundred kilobytes for the longest path Windows allows
    // (32,767 units, escaped); one far longer is no record, and is not kept whole.
    constexpr std::size_t kLongestLine = 1024 * 1024;
    std::array<std::uint8_t, 64 * 1024> chunk;
    std::string line;
    bool tooLong = false;
    std::size_t number = 0;
    const auto take = [&] {
        ++number;
        std::string why = "longer than any record";
        std::optional<JournalRecord> r;
        if (!tooLong) r = parseRecordLine(line, why);
        if (r) {
            records.push_back(std::move(*r));
        } else if (line.find_first_not_of(" \t\r") != std::string::npos || tooLong) {
            skipped(number, why);
        }
        line.clear();
        tooLong = false;
    };
    std::int64_t offset = 0;
    for (;;) {
        const std::size_t n = file->readAt(offset, chunk);
        if (n == 0) break;
        offset += static_cast<std::int64_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(chunk[i]);
            if (c == '\n') {
                take();
            } else if (line.size() < kLongestLine) {
                line += c;
            } else {
                tooLong = true;
            }
        }
    }
    // A last line without its line break was torn by a crash in the middle of an append.
    if (!line.empty() || tooLong) take();
    file->close();
    return records;
}

void appendIdentity(std::string& out, const FileId& id) {
    JsonObjectWriter json(out, JsonObjectWriter::Spacing::Spaced);
    for (const IdentityField& f : identityFields()) json.unsignedNumber(f.name, id.*f.number);
    json.close();
}

std::optional<FileId> identityFromJson(const JsonValue& value) {
    const JsonObject* o = value.object();
    if (!o) return std::nullopt;
    FileId id;
    for (const IdentityField& f : identityFields()) {
        const auto field = o->find(f.name);
        if (field == o->end()) return std::nullopt;
        const auto n = field->second.unsignedInteger();
        if (!n) return std::nullopt;
        id.*f.number = *n;
    }
    return id;
}

}  // namespace vorlind
