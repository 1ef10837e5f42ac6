/*
 * Turns each "/?" argument into "--help"; every other argument passes unchanged.
 */
#include "arguments.h"

namespace vorlind {

std::vector<std::string> windowsArguments(std::vector<std::string> args) {
    for (std::string& a : args)
        if (a == "/?") a = "--help";
    return args;
}

}  // namespace vorlind
