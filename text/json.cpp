/*
 * Writes JSON text (escaped strings and objects built field by field), converts Base64 both ways,
 * and parses one JSON object with a recursive-descent parser of bounded depth. parseJsonObject
 * builds a Parser over the text, and document() reads one top-level object and refuses anything
 * after it. object, array, value, number and string call one another and share the cursor i_ and
 * the last failure reason why_. Whole numbers are kept as their digit text and converted only when
 * integer() or unsignedInteger() is asked, so one stored value serves both ranges.
 * JsonObjectWriter appends to the caller's string: each field goes through key(), which places the
 * separator, and close() must come last to add the closing brace.
 */
#include "json.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "shown_name.h"

namespace vorlind {

namespace {

bool needsEscape(char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

std::string jsonString(std::string_view s) {
    std::string out;
    // Room for the text and its two quotes; escapes may still grow the string.
    out.reserve(s.size() + 2);
    appendJsonString(out, s);
    return out;
}

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    // A name is most often plain: taken whole, not a character at a time.
    const auto plain = std::find_if(s.begin(), s.end(), needsEscape);
    out.append(s.begin(), plain);
    // From the first byte that needs an escape on, each byte is checked; for a string with none,
    // plain is s.end() and this loop runs zero times.
    for (const char c : s.substr(static_cast<std::size_t>(plain - s.begin()))) {
        if (!needsEscape(c)) {
            out += c;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    out += '"';
}

namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Digit(char c) {
    const auto at = kBase64.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string toBase64(std::string_view bytes) {
    std::string out;
    // Four characters per started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n is 3 except in a last short group, where it is 1 or 2.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Packs up to three bytes into the low 24 bits, with missing bytes as zero.
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
        // Emits n + 1 sextets and pads to four with '=': a last group of 2 bytes gives 3
        // characters and one '=', a group of 1 byte gives 2 characters and '=='.
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
    // Only padded Base64 is read, so the length must be a multiple of four; empty text decodes to
    // an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        std::size_t padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding only at the very end, and at most two.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
                // A pad still shifts the group, so the real sextets keep the bit places they would
                // have in a full group.
                group <<= 6;
                continue;
            }
            const int d = base64Digit(c);
            // A digit after a pad is refused, so "ab=c" fails; so does any byte outside the
            // alphabet.
            if (d < 0 || padding > 0) return std::nullopt;
            group = group << 6 | static_cast<std::uint32_t>(d);
        }
        // Each pad drops one output byte: one '=' leaves 2 bytes, two leave 1.
        for (std::size_t k = 0; k < 3 - padding; ++k)
            out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

namespace {

// Deep enough for a journal line (a record holds objects one level down); a hostile line of
// ten thousand brackets must not exhaust the stack.
constexpr int kMaxDepth = 8;

// Recursive-descent parser over a borrowed view, so the text must outlive it. i_ is the cursor
// that every method advances, and why_ holds the reason for the last failure, which only
// document() reads.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // On failure the column is one-based: a failure at offset 0 reports column 1.
    std::optional<JsonObject> document(std::string& why) {
        space();
        JsonObject o;
        // The top-level object is depth 0, and each nested object or array adds one.
        if (!object(o, 0)) {
            why = why_ + " at column " + std::to_string(i_ + 1);
            return std::nullopt;
        }
        space();
        if (i_ != s_.size()) {
            why = "text after the object at column " + std::to_string(i_ + 1);
            return std::nullopt;
        }
        return o;
    }

private:
    // Lets each check record its reason and return false in one statement.
    bool fail(const char* why) {
        why_ = why;
        return false;
    }

    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
    }

    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    bool object(JsonObject& o, int depth) {
        // With kMaxDepth 8, a top object at depth 0 may hold containers nested down to depth 7;
        // one level more is refused.
        if (depth >= kMaxDepth) return fail("nested too deeply");
        if (!take('{')) return fail("no object");
        space();
        // An empty object "{}" is accepted.
        if (take('}')) return true;
        for (;;) {
            space();
            std::string key;
            if (!string(key)) return false;
            space();
            if (!take(':')) return fail("no ':' after a key");
            space();
            JsonValue v;
            if (!value(v, depth)) return false;
            // emplace keeps the first value, so a repeated key is refused rather than overwriting
            // it.
            if (!o.emplace(std::move(key), std::move(v)).second) return fail("a key given twice");
            space();
            if (take('}')) return true;
            if (!take(',')) return fail("no ',' or '}'");
        }
    }

    // Called only after value() has seen '['; the items are parsed for their form and then
    // discarded, so an array stays Other in its JsonValue.
    bool array(int depth) {
        if (depth >= kMaxDepth) return fail("nested too deeply");
        ++i_;  // '['
        space();
        if (take(']')) return true;
        for (;;) {
            space();
            JsonValue ignored;
            if (!value(ignored, depth)) return false;
            space();
            if (take(']')) return true;
            if (!take(',')) return fail("no ',' or ']'");
        }
    }

    // Chooses the kind of value by its first byte. Nested objects are held through shared_ptr,
    // which lets a JsonValue contain a JsonObject of its own type.
    bool value(JsonValue& v, int depth) {
        if (i_ >= s_.size()) return fail("the line ends early");
        const char c = s_[i_];
        if (c == '{') {
            auto o = std::make_shared<JsonObject>();
            if (!object(*o, depth + 1)) return false;
            v.value = std::move(o);
            return true;
        }
        if (c == '[') return array(depth + 1);
        if (c == '"') {
            std::string text;
            if (!string(text)) return false;
            v.value = std::move(text);
            return true;
        }
        // true, false and null consume their word and leave v as the default Other.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (s_.substr(i_).starts_with(word)) {
                i_ += word.size();
                return true;
            }
        }
        // Anything else must be a number; a byte that starts none is refused as "no value".
        return number(v);
    }

    // Follows the JSON number grammar: an optional '-', digits without a leading zero, then an
    // optional fraction and exponent. Only a number with neither is stored, as its text: "-12"
    // becomes Whole{"-12"}, while "1.5" and "1e3" stay Other.
    bool number(JsonValue& v) {
        const std::size_t start = i_;
        take('-');
        const std::size_t digits = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        if (i_ == digits) return fail("no value");
        // "0" and "-0" pass and "01" is refused; s_[digits] is in range because at least one digit
        // was read.
        if (s_[digits] == '0' && i_ - digits > 1) return fail("a number with a leading zero");
        bool whole = true;
        if (take('.')) {
            whole = false;
            const std::size_t fraction = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            if (i_ == fraction) return fail("a number without digits after '.'");
        }
        if (take('e') || take('E')) {
            whole = false;
            // The exponent's sign is optional and may be '+' or '-'.
            if (!take('+')) take('-');
            const std::size_t exponent = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            if (i_ == exponent) return fail("a number without an exponent");
        }
        // A fraction is kept as Other: no field of a record is one.
        if (whole) v.value = JsonValue::Whole{std::string(s_.substr(start, i_ - start))};
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits into u; i_ moves past each digit read, including a bad one.
    bool unit(char32_t& u) {
        if (i_ + 4 > s_.size()) return fail("a short \\u escape");
        u = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hex(s_[i_++]);
            if (d < 0) return fail("a bad \\u escape");
            u = u << 4 | static_cast<char32_t>(d);
        }
        return true;
    }

    // Appends the decoded text to out. Raw bytes are copied as they come and checked all at once
    // at the end, so this byte loop never has to split or judge a multi-byte sequence.
    bool string(std::string& out) {
        if (!take('"')) return fail("no string");
        const std::size_t start = i_;
        for (;;) {
            if (i_ >= s_.size()) return fail("a string that does not end");
            const char c = s_[i_++];
            if (c == '"') break;
            // JSON forbids raw control characters inside a string; they must be escaped.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return fail("a string that does not end");
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t u;
                    if (!unit(u)) return false;
                    // A low surrogate with no high one before it cannot stand for a character.
                    if (u >= 0xDC00 && u <= 0xDFFF) return fail("a lone surrogate");
                    if (u >= 0xD800 && u <= 0xDBFF) {
                        char32_t low;
                        if (!take('\\') || !take('u') || !unit(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("a lone surrogate");
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, u);
                    break;
                }
                default:
                    return fail("a bad escape");
            }
        }
        if (!isValidUtf8(out)) {
            // Moving the cursor back to the string's start makes the reported column point at this
            // string rather than at its end.
            i_ = start;
            return fail("a string that is not UTF-8");
        }
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::string why_;
};

}  // namespace

namespace {

// Converts the stored digits on demand. The result is nullopt for a value that is not Whole, and
// for one outside Number's range, where from_chars reports result_out_of_range. For uint64_t, "-1"
// is refused because from_chars takes no minus sign for unsigned types.
template <class Number>
std::optional<Number> wholeNumber(const JsonValue& v) {
    const auto* w = std::get_if<JsonValue::Whole>(&v.value);
    if (!w) return std::nullopt;
    Number n{};
    const char* end = w->digits.data() + w->digits.size();
    const auto got = std::from_chars(w->digits.data(), end, n);
    // All of the digits must be consumed.
    if (got.ec != std::errc() || got.ptr != end) return std::nullopt;
    return n;
}

}  // namespace

std::optional<std::int64_t> JsonValue::integer() const {
    return wholeNumber<std::int64_t>(*this);
}

std::optional<std::uint64_t> JsonValue::unsignedInteger() const {
    return wholeNumber<std::uint64_t>(*this);
}

// Writes ", " or "," before every field but the first, then the quoted key and a colon. It returns
// the output so the caller appends the value directly after; a key with nothing appended leaves
// the text incomplete.
std::string& JsonObjectWriter::key(std::string_view k) {
    const bool spaced = spacing_ == Spacing::Spaced;
    if (!first_) out_.append(spaced ? ", " : ",");
    first_ = false;
    appendJsonString(out_, k);
    out_.append(spaced ? ": " : ":");
    return out_;
}

JsonObjectWriter& JsonObjectWriter::string(std::string_view k, std::string_view utf8) {
    appendJsonString(key(k), utf8);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::number(std::string_view k, std::int64_t n) {
    // 24 bytes hold any int64_t in decimal: at most 19 digits and a sign.
    char digits[24];
    key(k).append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::unsignedNumber(std::string_view k, std::uint64_t n) {
    // The largest uint64_t has 20 digits, which fit in 24 bytes.
    char digits[24];
    key(k).append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    return *this;
}

// Writes [1, 2, 3] when spaced and [1,2,3] when compact; an empty span gives [].
JsonObjectWriter& JsonObjectWriter::numbers(std::string_view k, std::span<const int> values) {
    std::string& out = key(k);
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out.append(spacing_ == Spacing::Spaced ? ", " : ",");
        out.append(std::to_string(values[i]));
    }
    out += ']';
    return *this;
}

JsonObjectWriter& JsonObjectWriter::raw(std::string_view k, std::string_view json) {
    // The text is appended unchecked, so it must already be valid JSON.
    key(k).append(json);
    return *this;
}

std::optional<JsonObject> parseJsonObject(std::string_view text, std::string& why) {
    // Each call uses a fresh Parser, so no state carries from one text to the next.
    return Parser(text).document(why);
}

}  // namespace vorlind
