#include "printers.h"

#include "errors.h"
#include "journal.h"
#include "json.h"
#include "shown_name.h"

namespace vorlind::check {

namespace {

// " (+2 takes)" after the first take's name.
std::string withTakes(std::size_t takes) {
    if (takes < 2) return {};
    return " (+" + std::to_string(takes - 1) + (takes == 2 ? " take)" : " takes)");
}

void writeRecording(JsonObjectWriter& json, const RecordingName& r) {
    writeName(json, "recording", r.native, r.shown);
    if (r.takes > 1) json.number("takes", static_cast<std::int64_t>(r.takes));
}

}  // namespace

void TextPrinter::read(const TapeRead& r) {
    const std::string what = terminalSafe(r.recording.shown) + withTakes(r.recording.takes);
    const std::string to = terminalSafe(shownName(r.cas));
    const std::string name = r.tapeName.value_or("");
    // The file's place and name, where the recording holds more than one.
    const std::string which = r.files > 1 ? " (file " + std::to_string(r.place) +
                                                (r.tapeName ? ", tape name \"" + name + "\")" : ")")
                                          : std::string();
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
    std::string s =
        std::to_string(c.recordings) + (c.recordings == 1 ? " recording: " : " recordings: ");
    s += std::to_string(c.read) + (c.read == 1 ? " file read" : " files read");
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
    json.string("state", r.state == TapeRead::State::Error  ? "error"
                         : r.state == TapeRead::State::Read ? "read"
                                                            : "damaged");
    if (r.written) {
        writeName(json, "cas", r.cas, shownName(r.cas));
        json.number("bytes", static_cast<std::int64_t>(r.bytes));
    } else {
        json.null("cas");
    }
    if (r.tapeName) {
        json.string("tape_name", *r.tapeName).number("program_length", r.programLength.value_or(0));
    } else {
        json.null("tape_name");
    }
    if (r.sectors >= 0) json.number("sectors", r.sectors);
    json.numbers("unreadable_sectors", r.unreadable);
    json.boolean("header_block", r.headerBlock);
    if (r.endsInSector) json.number("recording_ends_in_sector", *r.endsInSector);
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
    json.string("state", "error").number("error", e.error).string("message", errorMeaning(e.error));
    json.close();
    out_ << s << '\n';
}

}  // namespace vorlind::check
