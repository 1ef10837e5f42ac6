/*
 * Passes the command-line arguments, without the program name, to runProgram, with whether
 * standard output is a terminal.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return vorlind::check::runProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                      std::cerr, isatty(STDOUT_FILENO) == 1);
}
