/*
 * Drives pc::parseCommandLine with made-up argument lists and pc::escapeControls with single
 * strings. A parse that returns is compared in this process as pairs of option and value. A parse
 * that ends the program needs a child process: the exit tests check the status and the text on
 * stderr, while run() sends the child's stdout to a file and reads it back. The statuses expected
 * are 0 for help and version, 1 for a failed write and 2 for a usage error.
 */
#include "pc/command_line.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/testing/temp_folder.hpp"

namespace {

constexpr pc::ProgramInfo info{
    "prog", "1.2", "[--flag] [--level N] FILE...", "Does things.\n", "  --flag\n  --level N\n", ""};
// The bool tells whether the option takes a value. Two names share a start on purpose: "--lev" can
// be completed in one way, "--le" in two.
constexpr std::array<pc::OptionSpec, 3> options{{{"--flag", false}, {"--level", true}, {"--length", true}}};

std::vector<pc::Argument> parse(std::vector<std::string> words) {
    // argv holds pointers into the strings of words, so words must not grow or change once they
    // are taken.
    std::vector<char*> argv;
    static std::string name = "prog";
    argv.push_back(name.data());
    for (std::string& w : words) argv.push_back(w.data());
    return pc::parseCommandLine(static_cast<int>(argv.size()), argv.data(), info, options);
}

TEST(CommandLine, OptionsAndOperandsInOrder) {
    // "--lev" takes the next word as its value even though "-4" starts with a dash, and "--lengt="
    // gives an empty value. "-" and the empty word are operands. "--" leaves no entry of its own
    // but turns "--flag" and "-h" into operands.
    auto args = parse({"a", "--level=3", "--fl", "--lev", "-4", "-", "", "--lengt=", "--", "--flag", "-h"});
    std::vector<std::pair<std::string, std::string>> got;
    for (auto& a : args) got.emplace_back(a.option, a.value);
    std::vector<std::pair<std::string, std::string>> want{{"", "a"},         {"--level", "3"}, {"--flag", ""},
                                                          {"--level", "-4"}, {"", "-"},        {"", ""},
                                                          {"--length", ""},  {"", "--flag"},   {"", "-h"}};
    EXPECT_EQ(got, want);
}

TEST(CommandLine, UsageErrorsNameTheArgumentAndPointToHelp) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // The messages are regular expressions, so a literal "[" or backslash is escaped. The last
    // pattern expects the Esc byte as the four visible characters \x1b.
    const Case cases[] = {
        {{"--frob"}, "^prog: unrecognized option '--frob'\nTry 'prog --help' for more information.\n$"},
        {{"--frob=1"}, "^prog: unrecognized option '--frob=1'\n"},
        {{"a", "-x"}, "^prog: invalid option -- 'x'\n"},
        {{"--flag", "--le", "3"}, "^prog: option '--le' is ambiguous; possibilities: '--level' '--length'\n"},
        {{"--level"}, "^prog: option '--level' requires an argument\n"},
        {{"--lev"}, "^prog: option '--level' requires an argument\n"},
        {{"--flag=1"}, "^prog: option '--flag' doesn't allow an argument\n"},
        {{"--help=1"}, "^prog: option '--help' doesn't allow an argument\n"},
        {{"--\x1b[2J"}, "^prog: unrecognized option '--\\\\x1b\\[2J'\n"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(parse(c.words), testing::ExitedWithCode(2), testing::ContainsRegex(c.message));
}

// What the statement writes on stdout, and how it ends.
struct Outcome {
    // Stays -1 when the child did not end by an exit, for example after a signal.
    int status = -1;
    std::string out;
};

Outcome run(std::vector<std::string> words, const char* stdoutPath = nullptr) {
    // Output still buffered here would be copied by fork, and the child's freopen would write it a
    // second time.
    std::fflush(nullptr);
    pc::testing::TempFolder folder;
    const std::string path = folder.dir() + "out";
    const pid_t child = fork();
    if (child == 0) {
        // 99 means that stdout could not be redirected and 98 that the parser returned, so neither
        // can be taken for one of the parser's own statuses. _exit keeps the child from running
        // the exit handlers of the test program.
        if (std::freopen(stdoutPath != nullptr ? stdoutPath : path.c_str(), "w", stdout) == nullptr) _exit(99);
        parse(std::move(words));
        _exit(98);
    }
    int status = 0;
    // The file is read after the child has ended, when its output is complete.
    waitpid(child, &status, 0);
    std::ifstream in(path);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

TEST(CommandLine, HelpAndVersionWinWhereverTheyStand) {
    const Outcome version = run({"--frob", "--vers", "x"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "prog 1.2\n"
              "Copyright (c) 2026 the dealright, verbomat and psgallery authors\n"
              "License: MIT <https://opensource.org/licenses/MIT>.\n");
    const Outcome help = run({"x", "-h", "--frob"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, "Usage: prog [--flag] [--level N] FILE...\nDoes things.\n\nOptions:\n  --flag\n  --level N\n");
    // A value that looks like --help is a value; after "--" it is an operand.
    EXPECT_EQ(run({"--level", "--help"}).status, 98);
    EXPECT_EQ(run({"--", "--version"}).status, 98);
}

TEST(CommandLine, AWriteErrorOnStdoutFails) {
    // /dev/full can be opened, but a write to it fails with ENOSPC. As stdout is buffered, the
    // error may not show before a flush, so printing without a check of the flush would pass for
    // success.
    for (const char* option : {"--help", "--version"}) {
        EXPECT_EXIT(
            {
                if (std::freopen("/dev/full", "w", stdout) == nullptr) _exit(99);
                parse({option});
            },
            testing::ExitedWithCode(1), "^prog: write error: No space left on device\n$")
            << option;
    }
}

TEST(CommandLine, EscapeControls) {
    struct Case {
        std::string in, out;
    };
    // The two bytes c2 9b are well-formed UTF-8 and are escaped all the same, because they encode
    // a control character. A backslash in the input stays single, so the result cannot be turned
    // back into the input without doubt.
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 kept
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xc2\\x9b2J"},                         // C1 CSI escaped
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},  // not UTF-8
        {"cut \xe2\x94", "cut \\xe2\\x94"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::escapeControls(c.in), c.out) << c.in;
}

}  // namespace
