#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "win32_names.h"

// Arguments come as UTF-16 and are kept as UTF-8, as the core keeps names; the console is told
// that UTF-8 is what it gets.
int wmain(int argc, wchar_t** argv) {
    ::SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vorlind::narrow(argv[i]));
    return vorlind::check::runProgram(args, std::cout, std::cerr);
}
