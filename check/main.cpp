#include <iostream>
#include <string>
#include <vector>

#include "command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const int status = vorlind::check::runCommand(std::vector<std::string>(argv + 1, argv + argc),
                                                  std::cout, std::cerr);
    return vorlind::check::finishOutput(status, std::cout, std::cerr);
}
