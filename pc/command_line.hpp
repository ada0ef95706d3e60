// The command line every program shares: --help, --version, nothing else.
#pragma once

namespace pc {

struct ProgramInfo {
    const char* name = "";     // as typed at the shell
    const char* summary = "";  // one line: what the program does
    const char* keys = "";     // the help text's key list, lines ending in '\n'
};

// Answers --help and --version on stdout and exits 0; any other argument
// gives a one-line usage on stderr and exit status 2. Returns only when there
// are no arguments.
void handleCommandLine(int argc, char** argv, const ProgramInfo& info);

}  // namespace pc
