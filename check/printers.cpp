/*
 * Renders each command's results two ways. TextPrinter writes lines for people, printing a heading
 * once before the first table row, summary or history record. JsonPrinter writes one JSON object
 * per line, building each in a string before writing it whole. JSON leaves out summaries and
 * "nothing" messages, so a run with nothing to tell writes no output.
 */
#include "printers.h"

#include <algorithm>

#include "errors.h"
#include "journal.h"
#include "json.h"
#include "report.h"
#include "shown_name.h"

namespace vorlind::check {

namespace {

// " (+2 takes)" after the first take's name.
std::string withTakes(std::size_t takes) {
    // One take adds nothing. Two give " (+1 take)" and three give " (+2 takes)": the first take is
    // the name already shown.
    if (takes < 2) return {};
    return " (+" + std::to_string(takes - 1) + (takes == 2 ? " take)" : " takes)");
}

void writeRecording(JsonObjectWriter& json, const RecordingName& r) {
    writeName(json, "recording", r.native, r.shown);
    // The key appears only for merged takes, so a single recording's object has no "takes".
    if (r.takes > 1) json.number("takes", static_cast<std::int64_t>(r.takes));
}

}  // namespace

void TextPrinter::heading() {
    // The --wav line form has no table, so it gets no heading. headed_ keeps later calls from
    // printing it twice.
    if (headed_ || recordings_) return;
    headed_ = true;
    out_ << tableHeading();
}

void TextPrinter::row(const Row& row) {
    heading();
    if (recordings_) {
        out_ << recordingLine(row) << '\n';
    } else {
        out_ << tableRow(row);
    }
}

void TextPrinter::summary(const Tally& tally) {
    heading();
    if (recordings_) {
        out_ << tally.recordingSummary() << '\n';
    } else {
        out_ << tableSummary(tally.summary());
    }
}

void JsonPrinter::row(const Row& row) {
    out_ << jsonLine(row) << '\n';
}

namespace {

// What an undo did of one file, as its line and its JSON name it.
const char* doneName(UndoResult::Done d) {
    switch (d) {
        case UndoResult::Done::Restored:
            return "restored";
        case UndoResult::Done::Kept:
            return "kept";
        case UndoResult::Done::Nothing:
            return "nothing";
        case UndoResult::Done::Error:
            // Error falls to the return below, which also covers any value outside the enum.
            break;
    }
    return "error";
}

}  // namespace

void TextPrinter::nothingToUndo() {
    out_ << "nothing to undo: no repair of these paths is in the journal\n";
}

void TextPrinter::undone(const UndoResult& r) {
    // Nothing prints as "nothing to undo" in text, while its JSON result stays "nothing".
    std::string line = r.done == UndoResult::Done::Nothing ? "nothing to undo" : doneName(r.done);
    // Pads to column ten, or two spaces past a longer word, so paths line up. "kept" gets six
    // spaces, "restored" two, and "nothing to undo" two.
    line.resize(std::max<std::size_t>(line.size() + 2, 10), ' ');
    line.append(printable(r.path));
    if (!r.reason.empty()) line.append(": ").append(r.reason);
    // An error of 0 means none. A reason and an error can both appear, each after ": ".
    if (r.error) line.append(": ").append(errorText(r.error));
    out_ << line << '\n';
}

void JsonPrinter::undone(const UndoResult& r) {
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Spaced);
    writePath(json, r.path);
    json.string("result", doneName(r.done));
    // The "reason" key appears in every object, null when there is no reason.
    if (r.reason.empty()) {
        json.null("reason");
    } else {
        json.string("reason", r.reason);
    }
    if (r.error) json.number("error", r.error).string("message", errorMeaning(r.error));
    // "before" and "after" are written only as a pair, when both field sets are known.
    if (r.held && r.restored)
        json.raw("before", fieldsJson(*r.held)).raw("after", fieldsJson(*r.restored));
    json.close();
    out_ << s << "\n";
}

void TextPrinter::record(const JournalRecord& r, bool firstOfPath) {
    // This uses the same headed_ flag as the check's table heading.
    if (!headed_) {
        headed_ = true;
        out_ << historyHeading();
    }
    out_ << historyRow(r, firstOfPath);
}

void JsonPrinter::record(const JournalRecord& r, bool) {
    out_ << recordLine(r) << '\n';
}

void TextPrinter::noRecord(bool pathsNamed, const NativeName& journalFile) {
    out_ << (pathsNamed ? "no record of these paths in the journal " : "no record in the journal ")
         << printable(journalFile) << '\n';
}

void TextPrinter::read(const TapeRead& r) {
    const std::string what = terminalSafe(r.recording.shown) + withTakes(r.recording.takes);
    const std::string to = terminalSafe(shownName(r.cas));
    // This is an empty name where no header was read, quoted as "" in the read line.
    const std::string name = r.tapeName.value_or("");
    // The file's place and name, where the recording holds more than one.
    const std::string which = r.files > 1 ? " (file " + std::to_string(r.place) +
                                                (r.tapeName ? ", tape name \"" + name + "\")" : ")")
                                          : std::string();
    // A failed write makes the state Error even for a damaged file, so the failure text replaces
    // the damage text.
    if (r.state == TapeRead::State::Error) {
        out_ << "error " << what << " -> " << to << ": " << r.failure << '\n';
    } else if (r.state == TapeRead::State::Read) {
        out_ << "read " << what << " -> " << to << " (" << r.bytes << " bytes, tape name \"" << name
             << "\")\n";
    } else if (r.written) {
        out_ << "damaged " << what << " -> " << to << ": " << r.damage
             << ", written with zeros in their place" << which << '\n';
    } else {
        out_ << "damaged " << what << ": " << r.damage << which << '\n';
    }
}

void TextPrinter::notRead(const RecordingNotRead& r) {
    out_ << "not read " << terminalSafe(r.recording.shown) << withTakes(r.recording.takes) << ": "
         << r.reason << '\n';
}

void TextPrinter::folderError(const RecordingFolderError& e) {
    out_ << "error " << terminalSafe(e.shown) << ": " << errorText(e.error) << '\n';
}

void TextPrinter::summary(const CasSummary& c) {
    // Words follow the counts: one recording and one file give "1 recording: 1 file read".
    std::string s =
        std::to_string(c.recordings) + (c.recordings == 1 ? " recording: " : " recordings: ");
    s += std::to_string(c.read) + (c.read == 1 ? " file read" : " files read");
    // Zero counts are left out, e.g. "2 recordings: 3 files read". Any damage adds one line of
    // advice after the counts, and it suggests --keep-damaged only when that option was not given.
    if (c.damaged > 0) s.append(", ").append(std::to_string(c.damaged)).append(" damaged");
    if (c.notRead > 0) s.append(", ").append(std::to_string(c.notRead)).append(" not read");
    if (c.failed > 0) s.append(", ").append(std::to_string(c.failed)).append(" not written");
    // What to do next, once.
    if (c.damaged > 0)
        s.append("\nnext: read another take of the tape together with it (--merge)")
            .append(c.keepDamaged ? "" : ", or keep what was read (--keep-damaged)");
    out_ << s << '\n';
}

void JsonPrinter::read(const TapeRead& r) {
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Compact);
    writeRecording(json, r.recording);
    // The state follows the same order as the text: Error, then Read, else damaged.
    json.string("state", r.state == TapeRead::State::Error  ? "error"
                         : r.state == TapeRead::State::Read ? "read"
                                                            : "damaged");
    // "cas" and "bytes" appear only when a file was written. Otherwise "cas" is null and "bytes"
    // is absent.
    if (r.written) {
        writeName(json, "cas", r.cas, shownName(r.cas));
        json.number("bytes", static_cast<std::int64_t>(r.bytes));
    } else {
        json.null("cas");
    }
    if (r.tapeName) {
        // program_length comes only with a tape name, and is 0 when the length is not known.
        json.string("tape_name", *r.tapeName).number("program_length", r.programLength.value_or(0));
    } else {
        json.null("tape_name");
    }
    // A negative count means the sector total is unknown, so the key is omitted.
    if (r.sectors >= 0) json.number("sectors", r.sectors);
    json.numbers("unreadable_sectors", r.unreadable);
    json.boolean("header_block", r.headerBlock);
    if (r.endsInSector) json.number("recording_ends_in_sector", *r.endsInSector);
    // "damage" is written only for a file not read whole, and only when the text is not empty.
    if (r.state != TapeRead::State::Read && !r.damage.empty()) json.string("damage", r.damage);
    if (r.error != 0) json.number("error", r.error).string("message", errorMeaning(r.error));
    json.close();
    out_ << s << '\n';
}

void JsonPrinter::notRead(const RecordingNotRead& r) {
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Compact);
    writeRecording(json, r.recording);
    json.string("state", "not-read").string("reason", r.reason);
    json.close();
    out_ << s << '\n';
}

void JsonPrinter::folderError(const RecordingFolderError& e) {
    std::string s;
    JsonObjectWriter json(s, JsonObjectWriter::Spacing::Compact);
    writeName(json, "recording", e.native, e.shown);
    // An unreadable folder uses the same shape as a failed recording, under the "recording" key
    // with state "error".
    json.string("state", "error").number("error", e.error).string("message", errorMeaning(e.error));
    json.close();
    out_ << s << '\n';
}

}  // namespace vorlind::check
