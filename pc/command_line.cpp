#include "pc/command_line.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef PC_VERSION
#define PC_VERSION "0"
#endif

namespace pc {

void handleCommandLine(int argc, char** argv, const ProgramInfo& info) {
    if (argc <= 1) return;
    const char* arg = argv[1];
    if (argc == 2 && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
        std::printf("Usage: %s [--help | --version]\n%s\n\n%s", info.name, info.summary, info.keys);
        std::exit(0);
    }
    if (argc == 2 && std::strcmp(arg, "--version") == 0) {
        std::printf("%s %s\n", info.name, PC_VERSION);
        std::exit(0);
    }
    std::fprintf(stderr, "usage: %s [--help | --version]\n", info.name);
    std::exit(2);
}

}  // namespace pc
