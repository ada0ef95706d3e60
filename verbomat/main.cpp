// verbomat: a writing-style evaluator for text files, in a terminal.
#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/terminal/terminal.hpp"
#include "verbomat/batch/report_command.hpp"
#include "verbomat/shell/shell.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Not const, because main puts the option list in before the command line is parsed.
pc::ProgramInfo info{"verbomat",
                     VERBOMAT_VERSION,
                     "[--no-mouse] [FILE|DIR]\n"
                     "--report [REPORT-OPTION]... FILE...",
                     "Rates a text file for reading ease, human interest or negativity.\n"
                     "Full screen, it starts in DIR, or with FILE selected and previewed, or in\n"
                     "the current folder. With --report it scores each FILE (- for standard\n"
                     "input) without screens and prints a table.\n",
                     "",  // set from optionsText()
                     "Keys (any other key beeps):\n"
                     "  Enter         title screen: begin; menu bar: open the menu;\n"
                     "                in a menu: run the item\n"
                     "  Left, Right   menu bar and open menus: the next menu to the left or right\n"
                     "  Up, Down      File and Evaluate menus: move the highlight\n"
                     "  Arrow keys    document list: move through the names\n"
                     "  Enter         document list: open the document and show its first lines\n"
                     "  F1            help for the screen in front\n"
                     "  Esc           close a menu, list, report, box, help or message;\n"
                     "                stop an evaluation;\n"
                     "                on the menu bar: open Quit (Enter there ends verbomat)\n"
                     "Path entry (File, Change Directory):\n"
                     "  Left, Right, Home, End   move the cursor\n"
                     "  Backspace, Del           delete left of / at the cursor\n"
                     "  Ctrl-End                 delete the whole line\n"
                     "  Enter                    change to the path: absolute, relative, or ~/...\n"
                     "  Esc                      keep the current directory\n"};

// The option list, with the measures' names as the table gives them.
std::string optionsText() {
    std::string text =
        "  --no-mouse       do not ask the terminal for mouse reports (verbomat never\n"
        "                   reads the mouse)\n"
        "  --report         score the files and print the results; the exit status\n"
        "                   is 0 when every file was scored and met every --min\n"
        "  --measure M      report: only measure M (may be repeated; all by default):\n";
    // Nineteen spaces bring the measure names under the column where the other options'
    // descriptions begin.
    const std::string indent(19, ' ');
    std::string line = indent;
    for (const verbomat::MeasureRow& row : verbomat::measureTable) {
        // Comparing addresses finds the last row only because row is a reference into the table;
        // with a copy the last name would get a comma too.
        const bool last = &row == &verbomat::measureTable.back();
        const std::string item = std::string(row.name) + (last ? "" : ",");
        // The 1 is the space before the item: a line of 70 characters still takes an item of 8,
        // making 79, but an item of 9 starts a new line. The first test keeps a name too long for
        // any line from leaving a blank line above it.
        if (line.size() > indent.size() && line.size() + 1 + item.size() > 79) {
            text += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + item;
    }
    // The loop writes a line out only when the next item does not fit, so the last one is still
    // waiting here.
    text += line + "\n";
    text +=
        "  --json           report: JSON Lines: one object per file and measure\n"
        "  --comment        report: each score's comment below its row\n"
        "  --passages       report: score the whole file, one sample of 100 words\n"
        "                   after another, each with its lines; then the lowest and\n"
        "                   the median\n"
        "  --min M=N        report: fail when a file scores below N for measure M;\n"
        "                   with --passages, list each passage below N as FILE:LINE:\n"
        "  -h, --help       show this help and exit\n"
        "  --version        show the version and exit\n";
    return text;
}

// The flag is true for the two options whose value main reads, --measure and --min.
constexpr pc::OptionSpec options[] = {{"--no-mouse", false}, {"--report", false},  {"--measure", true},
                                      {"--json", false},     {"--comment", false}, {"--min", true},
                                      {"--passages", false}};

// The start for an operand: a directory to start in, or a document (which
// need not exist: opening it gives the message a pick would) in a directory
// that must.
bool startPointFor(const std::string& operand, verbomat::StartPoint& start) {
    // A relative operand is resolved first, so the directory and the name below are both cut from
    // the full path.
    const std::string path = pc::dos::normalisePath(operand, pc::dos::currentDirectory());
    uint8_t attr = 0;
    const bool exists = pc::dos::attributesOf(path, attr);
    // A path that does not exist is an acceptable answer here, so the error code is taken and
    // dropped.
    pc::dos::takeError();
    if (exists && (attr & pc::dos::attrDirectory) != 0) {
        // The directory is given a closing slash unless it has one: /home/texts becomes
        // /home/texts/, while / stays as it is.
        start.directory = path.ends_with('/') ? path : path + "/";
        return true;
    }
    // Both fields are filled before the folder is checked, so after a false result start holds a
    // place that cannot be used; main exits in that case.
    start.directory = pc::dos::directoryOf(path);
    start.document = pc::dos::nameOf(path);
    const bool folder = pc::dos::attributesOf(start.directory, attr) && (attr & pc::dos::attrDirectory) != 0;
    pc::dos::takeError();
    return folder;
}

}  // namespace

// One parse serves both modes. The loop only collects options and operands; checks that depend on
// several of them wait until it ends, as options may come in any order. A report then runs and
// returns its own status, while the full screen starts only after its operand has been accepted.
int main(int argc, char** argv) {
    bool report = false;
    const std::string optionList = optionsText();
    // This must come before parseCommandLine, which would otherwise be handed an empty option
    // list. The string is a local of main, so its characters outlast the uses of info below.
    info.options = optionList.c_str();
    verbomat::ReportRequest request;
    std::string reportOnly;  // the first option that needs --report
    for (pc::Argument& arg : pc::parseCommandLine(argc, argv, info, options)) {
        const std::string& option = arg.option;
        if (option.empty()) {
            // Operands keep their command-line order. Only the value is moved out, so the
            // reference to the option stays good for the test at the end of the loop.
            request.files.push_back(std::move(arg.value));
        } else if (option == "--report") {
            report = true;
        } else if (option == "--measure") {
            const auto measure = verbomat::measureNamed(arg.value);
            // The code relies on usageError not returning: the next statement reads the measure
            // without testing it again. The same holds for --min.
            if (!measure) pc::usageError(info, "unknown measure '" + pc::escapeControls(arg.value) + "'");
            // A measure named twice is kept once, at its first place.
            if (std::find(request.measures.begin(), request.measures.end(), *measure) == request.measures.end())
                request.measures.push_back(*measure);
        } else if (option == "--min") {
            const auto minimum = verbomat::minimumNamed(arg.value);
            if (!minimum)
                pc::usageError(info, "--min wants MEASURE=SCORE, not '" + pc::escapeControls(arg.value) + "'");
            // Unlike measures, minimums are not compared with earlier ones, so two for the same
            // measure both stay in the request.
            request.minimums.push_back(*minimum);
        } else if (option == "--json") {
            request.json = true;
        } else if (option == "--comment") {
            request.comment = true;
        } else if (option == "--passages") {
            request.passages = true;
        }
        // --no-mouse: verbomat never asks for the mouse.
        if (option != "--no-mouse" && option != "--report" && !option.empty() && reportOnly.empty())
            reportOnly = option;
    }
    if (report) {
        if (request.files.empty()) pc::usageError(info, "--report needs at least one FILE");
        // With no --measure every measure is scored, so any minimum fits. Otherwise its measure
        // must be among those named, whether --min came before or after --measure.
        for (const verbomat::Minimum& minimum : request.minimums) {
            if (!request.measures.empty() &&
                std::find(request.measures.begin(), request.measures.end(), minimum.measure) == request.measures.end())
                pc::usageError(info, "--min for " + std::string(verbomat::rowOf(minimum.measure).name) +
                                         ", a measure not asked for");
        }
        // Passages are printed as they are read, so standard input is read
        // once and its passages are not kept for a second "-".
        if (request.passages && std::count(request.files.begin(), request.files.end(), "-") > 1)
            pc::usageError(info, "--passages reads standard input once: '-' is named twice");
        // Reports end here, before anything touches the terminal's screen mode.
        return verbomat::runReport(request, stdout, stderr);
    }
    // Only the first such option is named: --json --comment without --report complains about
    // --json.
    if (!reportOnly.empty()) pc::usageError(info, "option '" + reportOnly + "' needs --report");
    // The full screen takes at most one operand, so the second is the first one too many.
    if (request.files.size() > 1)
        pc::usageError(info, "unexpected argument '" + pc::escapeControls(request.files[1]) + "'");
    const bool haveOperand = !request.files.empty();
    const std::string operand = haveOperand ? request.files.front() : std::string();
    verbomat::StartPoint start;
    // Without an operand start keeps its defaults. A bad one is reported while the terminal is
    // still in its ordinary state, so the message appears as a plain line on standard error.
    if (haveOperand && !startPointFor(operand, start)) {
        std::fprintf(stderr, "verbomat: cannot start in '%s': no such directory\n",
                     pc::escapeControls(operand).c_str());
        return 1;
    }
    std::string error;
    if (!pc::terminal::start({.mouse = false}, &error)) {
        std::fprintf(stderr, "verbomat: %s\n", error.c_str());
        return 1;
    }
    // No return follows, so once runProgram returns the exit status is 0.
    verbomat::runProgram(start);
}
