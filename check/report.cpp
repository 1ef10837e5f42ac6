#include "report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "errors.h"
#include "journal.h"
#include "json.h"
#include "shown_name.h"

namespace vorlind::check {

namespace {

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
    const auto field = [](bool there, int value) {
        return there ? std::to_string(value) : std::string("null");
    };
    return "{\"blocks\":" + field(h.blocks, blockCount(*f)) +
           ",\"last\":" + field(h.last, f->lastBlockBytes) +
           ",\"program\":" + field(h.program, programLength(*f)) + "}";
}

std::size_t width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void appendFields(std::string& line, const SizeFields& f, std::int64_t length) {
    const Held h = held(length);
    const auto column = [&](bool there, int value, std::size_t to) {
        if (there) {
            number(line, value, to);
        } else {
            right(line, "-", to);
        }
    };
    column(h.blocks, blockCount(f), 8);
    column(h.last, f.lastBlockBytes, 5);
    column(h.program, programLength(f), 8);
}

std::string printable(const std::string& native) {
    return terminalSafe(shownName(native));
}

std::string recordingLine(const Row& row) {
    std::string line;
    if (row.folder) {
        left(line, "error", 14);
        return line.append(terminalSafe(row.path)).append(": ").append(errorText(row.error));
    }
    if (row.wav) {
        left(line, "recorded", 14);
        line.append(terminalSafe(row.path)).append(" -> ").append(terminalSafe(*row.wav));
        line.append(" (");
        return line.append(std::to_string(row.recordedBytes)).append(" bytes)");
    }
    left(line, "not recorded", 14);
    return line.append(terminalSafe(row.path)).append(": ").append(row.notRecorded);
}

std::string jsonLine(const Row& row) {
    // Appended piece by piece: g++ 12 at -O2 takes chains of string + for overlapping copies
    // (-Wrestrict).
    const char* reason = reasonName(row.reason);
    std::string s = "{\"path\":";
    s.append(jsonString(row.path));
    if (row.pathBase64) s.append(",\"path_base64\":\"").append(*row.pathBase64).append("\"");
    s.append(",\"state\":\"").append(stateName(row)).append("\"");
    s.append(",\"reason\":");
    if (reason) {
        s.append("\"").append(reason).append("\"");
    } else {
        s.append("null");
    }
    s.append(",\"length\":").append(row.length ? std::to_string(*row.length) : "null");
    const std::int64_t length = row.length.value_or(kMaxRepairableLength);
    s.append(",\"before\":").append(jsonFields(row.before, length));
    s.append(",\"after\":").append(jsonFields(row.after));
    if (row.error != 0) s.append(",\"error\":").append(std::to_string(row.error));
    if (row.wav) {
        s.append(",\"wav\":").append(jsonString(*row.wav));
        s.append(",\"recorded\":").append(std::to_string(row.recordedBytes));
    } else if (!row.notRecorded.empty()) {
        s.append(",\"wav\":null,\"not_recorded\":").append(jsonString(row.notRecorded));
    }
    return s.append("}");
}

void writeTable(std::ostream& out, const std::vector<Row>& rows, const Tally& tally) {
    // One string for the whole table, written once: a hundred thousand rows cost little more
    // than the check itself.
    std::vector<std::string> paths;
    std::vector<std::size_t> widths;
    paths.reserve(rows.size());
    widths.reserve(rows.size());
    std::size_t pathWidth = 4;
    for (const Row& row : rows) {
        paths.push_back(terminalSafe(row.path));
        widths.push_back(width(paths.back()));
        pathWidth = std::max(pathWidth, widths.back());
    }
    std::string text;
    text.reserve((rows.size() + 2) * (pathWidth + 80));
    left(text, "path", pathWidth);
    text += "  ";
    left(text, "state", 12);
    left(text, "reason", 14);
    right(text, "length", 8);
    for (const char* side : {"", "  ->"}) {
        text += side;
        right(text, "blocks", 8);
        right(text, "last", 5);
        right(text, "program", 8);
    }
    text += '\n';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::size_t start = text.size();
        text.append(paths[i]).append(pathWidth - widths[i] + 2, ' ');
        const std::size_t state = text.size();
        text += stateName(row);
        if (row.error) {
            text += ' ';
            number(text, row.error, 0);
        }
        text.append(state + 12 > text.size() ? state + 12 - text.size() : 1, ' ');
        const char* reason = reasonName(row.reason);
        left(text, reason ? reason : "", 14);
        if (row.length) number(text, *row.length, 8);
        if (row.before) appendFields(text, *row.before, row.length.value_or(kMaxRepairableLength));
        if (row.after) {
            text += "  ->";
            appendFields(text, *row.after);
        }
        while (text.size() > start && text.back() == ' ') text.pop_back();
        text += '\n';
    }
    text.append(tally.summary()).append("\n");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace vorlind::check
