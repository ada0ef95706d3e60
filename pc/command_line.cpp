#include "pc/command_line.hpp"

#include <getopt.h>
#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/utf8.hpp"

namespace pc {

namespace {

constexpr const char* copyrightLine = "Copyright (c) 2026 the dealright, verbomat and psgallery authors";
constexpr const char* licenceLine = "License: MIT <https://opensource.org/licenses/MIT>.";

void printHelp(const ProgramInfo& info) {
    std::string_view synopsis = info.synopsis;
    bool first = true;
    while (true) {
        size_t end = synopsis.find('\n');
        std::string_view line = synopsis.substr(0, end);
        std::printf("%s %s%s%.*s\n", first ? "Usage:" : "      ", info.name, line.empty() ? "" : " ",
                    static_cast<int>(line.size()), line.data());
        first = false;
        if (end == std::string_view::npos || end + 1 == synopsis.size()) break;
        synopsis.remove_prefix(end + 1);
    }
    std::printf("%s", info.summary);
    if (*info.options) std::printf("\nOptions:\n%s", info.options);
    if (*info.keys) std::printf("\n%s", info.keys);
}

// What getopt_long returns: the program's options count from here, by their
// place in the list, so no short option letter can be mistaken for one.
constexpr int firstOptionCode = 0x100;
constexpr int helpCode = 'h';
constexpr int versionCode = 0xFF;
constexpr int operandCode = 1;  // a non-option, in its place ("-" in optstring)

// getopt_long's view of the command line. It may shuffle the pointers it is
// given, so it gets copies, with the program's own name as argv[0] for its
// messages.
struct GetoptLine {
    std::vector<char*> argv;
    std::vector<option> longOptions;
};

GetoptLine getoptLine(int argc, char** argv, const ProgramInfo& info, std::span<const OptionSpec> options) {
    GetoptLine line;
    line.argv.push_back(const_cast<char*>(info.name));
    for (int i = 1; i < argc; ++i) line.argv.push_back(argv[i]);
    line.argv.push_back(nullptr);
    for (size_t i = 0; i < options.size(); ++i) {
        const char* name = options[i].name;
        while (*name == '-') ++name;
        line.longOptions.push_back({name, options[i].takesValue ? required_argument : no_argument, nullptr,
                                    firstOptionCode + static_cast<int>(i)});
    }
    line.longOptions.push_back({"help", no_argument, nullptr, helpCode});
    line.longOptions.push_back({"version", no_argument, nullptr, versionCode});
    line.longOptions.push_back({nullptr, 0, nullptr, 0});
    return line;
}

// Operands in their places, options without the program's messages; the
// ':' makes a missing value ':' rather than '?'.
constexpr const char* optionLetters = "-:h";

int nextOption(GetoptLine& line, int& index) {
    index = -1;
    return getopt_long(static_cast<int>(line.argv.size()) - 1, line.argv.data(), optionLetters, line.longOptions.data(),
                       &index);
}

// The long options an argument such as "--le=3" may abbreviate.
std::vector<std::string> candidatesFor(std::string_view arg, const std::vector<option>& longOptions) {
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
    std::vector<std::string> found;
    for (const option& o : longOptions) {
        if (o.name == nullptr) break;
        if (std::string_view(o.name) == name) return {o.name};
        if (std::string_view(o.name).starts_with(name)) found.emplace_back(o.name);
    }
    return found;
}

// getopt_long's complaint about the argument before `optind`, in its own
// words, with the argument made safe to print.
[[noreturn]] void optionError(const ProgramInfo& info, const GetoptLine& line, int code) {
    const int failed = optopt;
    const std::string_view arg =
        optind >= 1 && optind < static_cast<int>(line.argv.size()) ? line.argv[optind - 1] : "";
    const auto longName = [&](int c) -> std::string {
        for (const option& o : line.longOptions)
            if (o.name != nullptr && o.val == c) return std::string("--") + o.name;
        return {};
    };
    if (failed == 0 && arg.starts_with("--")) {
        const std::vector<std::string> candidates = candidatesFor(arg, line.longOptions);
        if (candidates.size() > 1) {
            std::string message =
                "option '" + escapeControls(arg.substr(0, arg.find('='))) + "' is ambiguous; possibilities:";
            for (const std::string& c : candidates) message += " '--" + c + "'";
            usageError(info, message);
        }
        usageError(info, "unrecognized option '" + escapeControls(arg) + "'");
    }
    if (const std::string name = longName(failed); !name.empty() && arg.starts_with("--")) {
        usageError(info, "option '" + name + (code == ':' ? "' requires an argument" : "' doesn't allow an argument"));
    }
    const char letter[2] = {static_cast<char>(failed), 0};
    usageError(info, (code == ':' ? "option requires an argument -- '" : "invalid option -- '") +
                         escapeControls(letter) + "'");
}

void printVersion(const ProgramInfo& info) {
    std::printf("%s %s\n%s\n%s\n", info.name, info.version, copyrightLine, licenceLine);
}

}  // namespace

std::vector<Argument> parseCommandLine(int argc, char** argv, const ProgramInfo& info,
                                       std::span<const OptionSpec> options) {
    GetoptLine line = getoptLine(argc, argv, info, options);
    opterr = 0;
    // --help and --version win wherever they stand, before anything is judged.
    optind = 0;
    int index = -1;
    for (int code = nextOption(line, index); code != -1; code = nextOption(line, index)) {
        if (code != helpCode && code != versionCode) continue;
        if (code == helpCode) printHelp(info);
        else printVersion(info);
        std::exit(closeStdout(info.name) ? 0 : 1);
    }
    std::vector<Argument> result;
    optind = 0;
    for (int code = nextOption(line, index); code != -1; code = nextOption(line, index)) {
        if (code == operandCode) {
            result.push_back({"", optarg});
        } else if (code >= firstOptionCode && code < firstOptionCode + static_cast<int>(options.size())) {
            const OptionSpec& spec = options[static_cast<size_t>(code - firstOptionCode)];
            result.push_back({spec.name, spec.takesValue ? optarg : ""});
        } else {
            optionError(info, line, code);
        }
    }
    // What follows "--" is operands, whatever it looks like.
    for (int i = optind; i < static_cast<int>(line.argv.size()) - 1; ++i) result.push_back({"", line.argv[i]});
    return result;
}

bool closeStdout(std::string_view program) {
    const bool failedBefore = std::ferror(stdout) != 0;
    const bool pending = __fpending(stdout) != 0;
    errno = 0;
    // A stdout closed before the program began is no error if nothing was written.
    const bool closeFailed = std::fclose(stdout) != 0 && (pending || errno != EBADF);
    if (!failedBefore && !closeFailed) return true;
    // An error the stream only flagged has no errno left to tell.
    const int error = closeFailed ? errno : 0;
    std::fprintf(stderr, "%.*s: write error%s%s\n", static_cast<int>(program.size()), program.data(),
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return false;
}

void usageError(const ProgramInfo& info, std::string_view message) {
    std::fprintf(stderr, "%s: %.*s\nTry '%s --help' for more information.\n", info.name,
                 static_cast<int>(message.size()), message.data(), info.name);
    std::exit(2);
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto hex = [&out](unsigned char byte) {
        constexpr char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    };
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            switch (byte) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: hex(byte);
            }
            ++i;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence is kept, unless it is a C1 control (U+0080..U+009F).
        const utf8::Decoded d = utf8::decode(text, i);
        if (d.status != utf8::Status::Valid) {
            hex(byte);
            ++i;
            continue;
        }
        if (d.codePoint < 0xA0) {
            for (size_t k = 0; k < d.length; ++k) hex(static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

}  // namespace pc
