// The command line every program shares: --help, --version, the program's
// own options and operands, and one form for usage errors.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct ProgramInfo {
    const char* name = "";      // as typed at the shell
    const char* version = "";   // what --version prints after the name
    const char* synopsis = "";  // the usage lines after the name, '\n' between them
    const char* summary = "";   // what the program does, lines ending in '\n'
    const char* options = "";   // the help text's option list, lines ending in '\n'
    const char* keys = "";      // the help text's key list, lines ending in '\n'
};

struct OptionSpec {
    const char* name = "";  // with its dashes: "--json"
    bool takesValue = false;
};

// One argument in the order given: an option (with its value when it takes
// one) or, with `option` empty, an operand.
struct Argument {
    std::string option;
    std::string value;
};

// Options are read by getopt_long, so a long option may be abbreviated to
// any start that names no other. --help (-h) and --version answer on stdout
// and exit 0 wherever they stand (1 when stdout cannot take it). Options
// take their value as "--name=value" or as the next argument; "--" ends the
// options and "-" alone is an operand. An unknown or ambiguous option, a
// missing value or a value given to an option without one is a usage error,
// in getopt's words. An option comes back under its full name.
std::vector<Argument> parseCommandLine(int argc, char** argv, const ProgramInfo& info,
                                       std::span<const OptionSpec> options = {});

// The last thing a program does with stdout, as coreutils does it: closes
// it, and on a write error at any time (`--help >/dev/full`) prints
// "<name>: write error: <reason>" on stderr and gives false; the program
// then ends with status 1.
bool closeStdout(std::string_view program);

// "<name>: <message>" and a pointer to --help on stderr, then exit status 2.
[[noreturn]] void usageError(const ProgramInfo& info, std::string_view message);

// A name from the disk or the command line made safe to print on a
// terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8
// become escapes such as \n or \x1b, so a crafted name cannot send escape
// sequences. A backslash stays as it is.
std::string escapeControls(std::string_view text);

}  // namespace pc
