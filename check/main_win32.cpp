#include <windows.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "command.h"
#include "win32_console.h"
#include "win32_names.h"
#include "win32_wildcards.h"

// Arguments come as UTF-16 and are kept as UTF-8, as the core keeps names; "/?" asks for the
// help, as with every Windows command, and wildcards are expanded here, as every Windows program
// expands them.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vorlind::narrow(argv[i]));
    args = vorlind::check::expandWildcards(vorlind::windowsArguments(std::move(args)));
    vorlind::check::ConsoleBuffer outBuffer(STD_OUTPUT_HANDLE), errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer), err(&errBuffer);
    return vorlind::check::runProgram(args, out, err, outBuffer.console());
}
