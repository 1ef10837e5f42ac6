#include "command3_click.h"

#include "errors.h"
#include "file1_click.h"

namespace vorlind {

std::string summaryLine(std::size_t repaired) {
    std::string line(1, ' ');
    line.append(std::to_string(repaired)).append("  Hiba javítva.");
    return line;
}

void Command3_Click(Ports& p) {
    p.log.clear();
    p.window.hideDescription();
    // A folder read only in part must not end in a count that speaks for all of it.
    if (const auto error = p.files.listingError()) {
        stopWithError(p, *error);
        return;
    }
    const std::size_t n = p.files.count();
    for (std::size_t i = 0; i < n; ++i) {
        p.files.setSelectedIndex(i);
        if (p.program.ended()) return;
    }
    // Once a run, not once a file: the records reached the system before each write, and only
    // a power cut could still lose them.
    try {
        p.journal.flush();
    } catch (const RunError& e) {
        stopWithError(p, e.number());
        return;
    }
    p.window.repaintNow();
    p.log.append(kSeparatorLine);
    // The log was cleared above, so every line before the separator is one repaired file.
    p.log.append(summaryLine(p.log.count() - 1));
    p.log.select(p.log.count() - 1);
}

}  // namespace vorlind
