#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlind {

// A JSON string literal of UTF-8 text, quotes included; control characters are escaped.
std::string jsonString(std::string_view utf8);
void appendJsonString(std::string& out, std::string_view utf8);

// One JSON object written field by field: every JSON the programs write goes through this. Two
// spacings, as the formats' readers already know them: the journal's lines and --undo's objects
// are spaced ({"a": 1, "b": 2}), the checker's rows and the size fields compact ({"a":1,"b":2}).
class JsonObjectWriter {
public:
    enum class Spacing { Compact, Spaced };

    JsonObjectWriter(std::string& out, Spacing spacing) : out_(out), spacing_(spacing) {
        out_ += '{';
    }
    JsonObjectWriter& string(std::string_view key, std::string_view utf8);
    JsonObjectWriter& number(std::string_view key, std::int64_t n);
    JsonObjectWriter& unsignedNumber(std::string_view key, std::uint64_t n);
    JsonObjectWriter& boolean(std::string_view key, bool b) { return raw(key, b ? "true" : "false"); }
    // An array of numbers, spaced as the object is.
    JsonObjectWriter& numbers(std::string_view key, std::span<const int> values);
    // A value already written as JSON: an object, null.
    JsonObjectWriter& raw(std::string_view key, std::string_view json);
    JsonObjectWriter& null(std::string_view key) { return raw(key, "null"); }
    // The key alone, for a value the caller appends to the same text.
    std::string& key(std::string_view key);
    void close() { out_ += '}'; }

private:
    std::string& out_;
    Spacing spacing_;
    bool first_ = true;
};

// Base64 (RFC 4648, with padding), for names whose bytes are not text.
std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);

// A parsed JSON value. Only what a journal line can hold is kept as such: whole numbers,
// strings, objects; every other value (a fraction, an array, true, false, null) is parsed and
// kept as Other, so that a field holding one is told apart from a field that is missing.
struct JsonValue;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;
struct JsonValue {
    struct Other {};
    struct Whole {
        std::string digits;  // as written, an optional '-' and no leading zero
    };
    std::variant<Other, Whole, std::string, std::shared_ptr<JsonObject>> value;

    // The number, where it is whole and fits.
    std::optional<std::int64_t> integer() const;
    std::optional<std::uint64_t> unsignedInteger() const;
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const JsonObject* object() const {
        const auto* o = std::get_if<std::shared_ptr<JsonObject>>(&value);
        return o ? o->get() : nullptr;
    }
};

// Parses one JSON object that fills the whole text (white space aside). Nesting deeper than a
// few levels, a repeated key, bytes that are not UTF-8 in a string and trailing text are refused:
// nothing read from a journal is trusted. On failure, `why` says what was wrong.
std::optional<JsonObject> parseJsonObject(std::string_view text, std::string& why);

}  // namespace vorlind
