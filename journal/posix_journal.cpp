/*
 * Picks the journal's path on POSIX: VORLIND_JOURNAL as given, else an absolute XDG_STATE_HOME,
 * else HOME or the user database's home folder, else an empty name.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "journal.h"

namespace vorlind {

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty both count as absent, so an empty HOME still falls back to getpwuid.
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

}  // namespace vorlind
