#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "form1.h"
#include "qt_program.h"
#include "start.h"

namespace {

// What was printed reached standard output, or the program says it did not and ends with 2.
int printed(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fputs("vorlind: cannot write the output\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using Action = vorlind::StartRequest::Action;
    // Read before the toolkit starts, so that --help, --version and a wrong folder need no
    // display.
    const vorlind::StartRequest request =
        vorlind::readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (request.action) {
        case Action::ShowHelp:
            return printed(vorlind::helpText());
        case Action::ShowVersion:
            return printed(vorlind::versionText());
        case Action::Refuse:
            std::fprintf(stderr, "vorlind: %s\nTry 'vorlind --help'.\n", request.refusal.c_str());
            return 2;
        case Action::OpenWindow:
            break;
    }
    vorlind::NativeName folder = request.folder.value_or(".");
    if (const auto why = vorlind::folderProblem(folder)) {
        std::fprintf(stderr, "vorlind: %s\n", why->c_str());
        return 2;
    }

    // The toolkit is given the program's name alone: every argument is the program's own, so
    // a folder named like one of its options (-reverse) is never also taken as one.
    static int toolkitArgc = 1;
    static char* toolkitArgv[] = {argv[0], nullptr};
    std::unique_ptr<QApplication> app;
    {
        vorlind::NoDisplayGuard guard;
        app = std::make_unique<QApplication>(toolkitArgc, toolkitArgv);
    }
    vorlind::useHungarianToolkitTexts();
    if (vorlind::startsWithChooser(request)) {
        vorlind::DialogFolderChooser chooser;
        const auto chosen = vorlind::chooseFolder(chooser);
        if (!chosen) return 0;
        folder = *chosen;
    }
    vorlind::QtProgram program;
    vorlind::Form1 form(program, vorlind::platformFileSystem(), vorlind::platformJournal(), folder);
    form.show();
    return QApplication::exec();
}
