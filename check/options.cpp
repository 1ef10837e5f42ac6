/*
 * Turns the arguments into an Invocation. Each known option sets one bit in a mask. Anything not
 * starting with '-', and everything after "--", is a path. --help or --version returns at once.
 * The mask is then checked against kRules in order, and the first broken rule becomes the usage
 * error. Otherwise the mask picks the options struct: --cas first, then --undo or --history, else
 * the check.
 */
#include "options.h"

#include <array>
#include <string_view>

#include "shown_name.h"

namespace vorlind::check {

namespace {

// Every option of vorlind-check, and what goes with what: the one place the command line is
// described (the help says it in words).
enum Option : unsigned {
    kRecursive = 1u << 0,
    kJson = 1u << 1,
    kRepair = 1u << 2,
    kUndo = 1u << 3,
    kHistory = 1u << 4,
    kProblems = 1u << 5,
    kWav = 1u << 6,
    kCas = 1u << 7,
    kMerge = 1u << 8,
    kKeepDamaged = 1u << 9,
    kForce = 1u << 10,
    kLoud = 1u << 11,
};

struct KnownOption {
    std::string_view name;
    Option option;
    bool outdir;  // an OUTDIR follows it
};

// Names are matched exactly, so no abbreviation or "--opt=value" form is accepted. Only --wav and
// --cas take the following argument as their OUTDIR.
constexpr std::array<KnownOption, 12> kOptions{{
    {"--recursive", kRecursive, false},
    {"--json", kJson, false},
    {"--repair", kRepair, false},
    {"--undo", kUndo, false},
    {"--history", kHistory, false},
    {"--problems", kProblems, false},
    {"--wav", kWav, true},
    {"--cas", kCas, true},
    {"--merge", kMerge, false},
    {"--keep-damaged", kKeepDamaged, false},
    {"--force", kForce, false},
    {"--loud", kLoud, false},
}};

// Where any of `when` is given, one of `needsAny` must be too (where there are any), and none of
// `excludes`; else the usage error says `words`. In the order the errors are told.
struct OptionRule {
    unsigned when;
    unsigned needsAny;
    unsigned excludes;
    std::string_view words;
};

constexpr std::string_view kOneMode = "--repair, --undo and --history go one at a time";
// The first two rules together forbid any two of the three modes. Rules are tried in order and
// only the first broken one is told: "--cas D --wav W --loud" passes the --loud rule, then fails
// on the --cas rule.
constexpr std::array<OptionRule, 7> kRules{{
    {kRepair, 0, kUndo | kHistory, kOneMode},
    {kUndo, 0, kHistory, kOneMode},
    {kLoud, kWav, 0, "--loud goes with --wav"},
    {kForce, kWav | kCas, 0, "--force goes with --wav or --cas"},
    {kMerge | kKeepDamaged, kCas, 0, "--merge and --keep-damaged go with --cas"},
    {kCas, 0, kWav | kProblems | kRepair | kUndo | kHistory,
     "--cas goes alone, with --recursive, --json, --force, --merge and --keep-damaged"},
    {kWav, 0, kUndo | kHistory, "--wav goes with the check or --repair"},
}};

}  // namespace

Invocation parseArguments(const std::vector<std::string>& args) {
    unsigned given = 0;
    std::vector<NativeName> paths;
    NativeName wavFolder, casFolder;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" count as paths, as does every argument once "--" has
        // been seen.
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            paths.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        // These return as soon as they are met. "--bogus --help" is therefore a usage error, while
        // "--help --bogus" shows the help, and no rule is checked.
        if (a == "--help" || a == "-h") return ShowHelp{};
        if (a == "--version") return ShowVersion{};
        const KnownOption* known = nullptr;
        for (const KnownOption& s : kOptions)
            if (s.name == a) known = &s;
        if (!known) return UsageError{"unknown option '" + terminalSafe(a) + "'"};
        // A repeated option only sets its bit again. With a repeated --wav or --cas, the last
        // OUTDIR is kept.
        given |= known->option;
        if (known->outdir) {
            // An OUTDIR may itself begin with '-'. Only a missing or empty next argument is
            // refused.
            if (i + 1 == args.size() || args[i + 1].empty())
                return UsageError{std::string(known->name) + " needs an OUTDIR"};
            (known->option == kWav ? wavFolder : casFolder) = args[++i];
        }
    }
    for (const OptionRule& r : kRules) {
        // A rule applies when any bit of `when` is given. A needsAny of 0 puts no requirement on
        // the other options.
        if ((given & r.when) == 0) continue;
        if ((r.needsAny != 0 && (given & r.needsAny) == 0) || (given & r.excludes) != 0)
            return UsageError{std::string(r.words)};
    }
    const auto has = [&](Option o) { return (given & o) != 0; };
    // CasOptions::progress is not set here and keeps its default.
    if (has(kCas)) {
        CasOptions o;
        o.folder = casFolder;
        o.recursive = has(kRecursive);
        o.json = has(kJson);
        o.force = has(kForce);
        o.merge = has(kMerge);
        o.keepDamaged = has(kKeepDamaged);
        o.paths = std::move(paths);
        return o;
    }
    // The journal modes take only --recursive, --json and the paths from the mask.
    if (has(kUndo) || has(kHistory)) {
        JournalOptions o;
        o.recursive = has(kRecursive);
        o.json = has(kJson);
        o.paths = std::move(paths);
        if (has(kUndo)) return UndoOptions{o};
        return HistoryOptions{o};
    }
    CheckOptions o;
    o.repair = has(kRepair);
    o.recursive = has(kRecursive);
    o.json = has(kJson);
    o.problems = has(kProblems);
    o.paths = std::move(paths);
    // wavFolder is set only when --wav was given, so without it the field stays nullopt rather
    // than holding an empty name.
    if (has(kWav)) o.wavFolder = wavFolder;
    o.force = has(kForce);
    o.loud = has(kLoud);
    return o;
}

}  // namespace vorlind::check
