#include "pc/command_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr pc::ProgramInfo info{"prog", "1.2", "[--flag] [--level N] FILE...", "Does things.\n",
                               "  --flag\n  --level N\n", ""};
constexpr std::array<pc::OptionSpec, 2> options{{{"--flag", false}, {"--level", true}}};

std::vector<pc::Argument> parse(std::vector<std::string> words) {
    std::vector<char*> argv;
    static std::string name = "prog";
    argv.push_back(name.data());
    for (std::string& w : words) argv.push_back(w.data());
    return pc::parseCommandLine(static_cast<int>(argv.size()), argv.data(), info, options);
}

TEST(CommandLine, OptionsAndOperandsInOrder) {
    auto args = parse({"a", "--level=3", "--flag", "--level", "4", "-", "--", "--flag"});
    std::vector<std::pair<std::string, std::string>> got;
    for (auto& a : args) got.emplace_back(a.option, a.value);
    std::vector<std::pair<std::string, std::string>> want{
        {"", "a"}, {"--level", "3"}, {"--flag", ""}, {"--level", "4"}, {"", "-"}, {"", "--flag"}};
    EXPECT_EQ(got, want);
}

TEST(CommandLine, UsageErrorsNameTheArgumentAndPointToHelp) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"--frob"}, "prog: unrecognised option '--frob'\nTry 'prog --help' for more information.\n"},
        {{"-x"}, "prog: unrecognised option '-x'\n"},
        {{"--level"}, "prog: option '--level' needs a value\n"},
        {{"--flag=1"}, "prog: option '--flag' takes no value\n"},
        {{"--\x1b[2J"}, "prog: unrecognised option '--\\\\x1b\\[2J'\n"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(parse(c.words), testing::ExitedWithCode(2), testing::ContainsRegex(c.message));
}

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
    EXPECT_EXIT(parse({"--frob", "--version"}), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(parse({"x", "-h"}), testing::ExitedWithCode(0), "");
}

TEST(CommandLine, EscapeControls) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 kept
        {"c1 \xc2\x9b" "2J", "c1 \\xc2\\x9b2J"},                  // C1 CSI escaped
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},               // not UTF-8
        {"cut \xe2\x94", "cut \\xe2\\x94"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::escapeControls(c.in), c.out) << c.in;
}

}  // namespace
