#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "journal.h"

namespace vorlind {

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

NativeName journalPath() {
    if (const char* path = variable("VORLIND_JOURNAL")) return path;
    // A relative XDG_STATE_HOME is ignored, as the freedesktop.org base directory rules say.
    if (const char* state = variable("XDG_STATE_HOME"); state && state[0] == '/')
        return joinPath(state, "vorlind/repairs.jsonl");
    const char* home = variable("HOME");
    if (!home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir && *user->pw_dir ? user->pw_dir : nullptr;
    }
    if (!home) return {};
    return joinPath(home, ".local/state/vorlind/repairs.jsonl");
}

std::string exactNameBytes(const NativeName& name) {
    return name;
}

std::optional<NativeName> nameFromExactBytes(std::string_view bytes) {
    return NativeName(bytes);
}

// The device and the inode: what the write checks before it writes.
void appendIdentity(std::string& out, const FileId& id) {
    // As unsigned numbers: a device or inode number may use all 64 bits.
    JsonObjectWriter(out, JsonObjectWriter::Spacing::Spaced)
        .unsignedNumber("device", id.volume)
        .unsignedNumber("inode", id.index)
        .close();
}

std::optional<FileId> identityFromJson(const JsonValue& value) {
    const JsonObject* o = value.object();
    if (!o) return std::nullopt;
    const auto device = o->find("device");
    const auto inode = o->find("inode");
    if (device == o->end() || inode == o->end()) return std::nullopt;
    const auto d = device->second.unsignedInteger();
    const auto i = inode->second.unsignedInteger();
    if (!d || !i) return std::nullopt;
    return FileId{*d, *i};
}

}  // namespace vorlind
