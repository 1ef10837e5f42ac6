#include <shlobj.h>
#include <windows.h>

#include "journal.h"
#include "win32_names.h"

namespace vorlind {

namespace {

std::wstring variable(const wchar_t* name) {
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

}  // namespace

NativeName journalPath() {
    if (const std::wstring path = variable(L"VORLIND_JOURNAL"); !path.empty()) return narrow(path);
    std::wstring local = variable(L"LOCALAPPDATA");
    if (local.empty()) {
        PWSTR known = nullptr;
        if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK)
            local = known;
        ::CoTaskMemFree(known);
    }
    if (local.empty()) return {};
    return joinPath(narrow(local), "Vorlind\\repairs.jsonl");
}

std::string exactNameBytes(const NativeName& name) {
    std::string bytes;
    for (const wchar_t unit : widen(name)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

std::optional<NativeName> nameFromExactBytes(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring units;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        units += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return narrow(units);
}

// The file's number on its volume: what the write checks before it writes. The volume's serial
// number is left out, as the write leaves it out (see status()).
void appendIdentity(std::string& out, const FileId& id) {
    JsonObjectWriter(out, JsonObjectWriter::Spacing::Spaced)
        .unsignedNumber("index", id.index)
        .close();
}

std::optional<FileId> identityFromJson(const JsonValue& value) {
    const JsonObject* o = value.object();
    if (!o) return std::nullopt;
    const auto index = o->find("index");
    if (index == o->end()) return std::nullopt;
    const auto i = index->second.unsignedInteger();
    if (!i) return std::nullopt;
    return FileId{0, *i};
}

}  // namespace vorlind
