/*
 * Asks the kernel for the size of the terminal on standard output, and composes the text shown
 * while it is smaller than a program needs. The notice starts as paragraphs, each wrapped on its
 * own to the present width; they are then joined, with blank lines if the height allows, and cut
 * to the height if it does not. Nothing is drawn or remembered here.
 */
#include "pc/terminal/resize.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace pc::terminal {

namespace {

// Joins the words of a command so that no line breaks it.
constexpr char unbroken = '\x01';

// Words to lines of at most `width` columns; a word longer than that is cut.
void wrapInto(std::vector<std::string>& lines, const std::string& text, int width) {
    // At least 1: with a width of 0 the cutting loop below would erase nothing and never end.
    const auto w = static_cast<size_t>(std::max(width, 1));
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > w) {
            lines.push_back(line);
            line.clear();
        }
        // The line is empty whenever this runs, since a word this long fails the test above. At
        // width 10 a word of 25 gives 10, 10, and 5 left to begin the next line.
        while (word.size() > w) {
            lines.push_back(word.substr(0, w));
            word.erase(0, w);
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    for (std::string& l : lines) std::replace(l.begin(), l.end(), unbroken, ' ');
}

}  // namespace

bool currentTerminalSize(TerminalSize& size) {
    winsize ws{};
    // A size of zero counts as no answer, and `size` is then left as it was.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    return true;
}

std::vector<std::string> smallTerminalNotice(TerminalSize now, TerminalSize need) {
    const std::string needColumns = std::to_string(need.columns);
    const std::string needRows = std::to_string(need.rows);
    const std::string paragraphs[] = {
        "This program needs a terminal of at least " + needColumns + " columns and " + needRows +
            " rows. This one has " + std::to_string(now.columns) + " columns and " + std::to_string(now.rows) +
            " rows.",
        "To go on, please enlarge it: a larger window or a smaller font will do, and the program goes on "
        "as soon as it fits.",
        std::string("To leave, press q or Esc") + unbroken + "(or" + unbroken + "Ctrl-C).",
    };
    std::vector<std::vector<std::string>> wrapped;
    // Paragraphs of 2, 3 and 1 lines need 6 + 2 = 8 rows to be spaced.
    size_t total = 0;
    for (const std::string& p : paragraphs) {
        wrapped.emplace_back();
        wrapInto(wrapped.back(), p, now.columns);
        total += wrapped.back().size();
    }
    // A blank line between paragraphs where there is room for it.
    const bool spaced = total + wrapped.size() - 1 <= static_cast<size_t>(std::max(now.rows, 0));
    std::vector<std::string> lines;
    for (size_t i = 0; i < wrapped.size(); ++i) {
        if (spaced && i > 0) lines.emplace_back();
        lines.insert(lines.end(), wrapped[i].begin(), wrapped[i].end());
    }
    // Cut from the end, so the sizes in the first paragraph outlast the rest.
    if (lines.size() > static_cast<size_t>(std::max(now.rows, 0)))
        lines.resize(static_cast<size_t>(std::max(now.rows, 0)));
    return lines;
}

}  // namespace pc::terminal
