#include "pc/command_line.hpp"

#include <cstdio>
#include <cstdlib>

#include "pc/utf8.hpp"

namespace pc {

namespace {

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

const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec& spec : options)
        if (name == spec.name) return &spec;
    return nullptr;
}

}  // namespace

std::vector<Argument> parseCommandLine(int argc, char** argv, const ProgramInfo& info,
                                       std::span<const OptionSpec> options) {
    // --help and --version win wherever they stand, before anything is judged.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            printHelp(info);
            std::exit(0);
        }
        if (arg == "--version") {
            std::printf("%s %s\n", info.name, info.version);
            std::exit(0);
        }
    }
    std::vector<Argument> result;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            result.push_back({"", std::string(arg)});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        size_t equals = arg.find('=');
        std::string_view name = arg.substr(0, equals);
        const OptionSpec* spec = arg.starts_with("--") ? findOption(options, name) : nullptr;
        if (spec == nullptr) usageError(info, "unrecognised option '" + escapeControls(arg) + "'");
        Argument parsed{std::string(name), ""};
        if (spec->takesValue) {
            if (equals != std::string_view::npos) {
                parsed.value = std::string(arg.substr(equals + 1));
            } else if (i + 1 < argc) {
                parsed.value = argv[++i];
            } else {
                usageError(info, "option '" + std::string(name) + "' needs a value");
            }
        } else if (equals != std::string_view::npos) {
            usageError(info, "option '" + std::string(name) + "' takes no value");
        }
        result.push_back(std::move(parsed));
    }
    return result;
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
