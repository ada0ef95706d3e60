/*
 * Asks the terminal what it can draw and separates its replies from keys typed meanwhile. The
 * bytes read are gathered in one buffer that is parsed again from its start after every read, so a
 * reply split between two reads is recognised once its rest has come. The device attributes end
 * the wait early; otherwise the time limit, the end of input or an error does. Standard input must
 * already deliver bytes without waiting for a newline, since the replies have none.
 */
#include "pc/cga_terminal/probe.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/terminal/input.hpp"
#include "pc/terminal/signals.hpp"

namespace pc::cga_terminal {

namespace {

// Numbers of a parameter string such as "?62;4;6".
std::vector<int> numbers(std::string_view text) {
    // A missing number is kept as -1 so that the others hold their places: ";4" gives -1 and 4.
    // The cap keeps a long run of digits from overflowing int.
    std::vector<int> out;
    int n = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (c - '0');
            if (n > 100000) n = 100000;
        } else if (c == ';') {
            out.push_back(n);
            n = -1;
        }
    }
    out.push_back(n);
    return out;
}

}  // namespace

// Breaking out of the loop leaves i at the start of an unfinished sequence, and the tail from
// there ends up in other. That is harmless while more bytes come, because the next parse begins
// afresh.
ProbeAnswers parseProbeReplies(std::string_view bytes) {
    ProbeAnswers answers;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
            if (bytes[i] == '\x1b') break;  // an Esc that may open a reply
            answers.other += bytes[i++];
            continue;
        }
        if (bytes[i + 1] == '_') {
            // An application program command: the kitty reply "Gi=31;OK".
            const size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break;
            const std::string_view body = bytes.substr(i + 2, end - i - 2);
            // A refusal is swallowed too, so it never reaches the key parser.
            if (body.starts_with("Gi=31") && body.ends_with(";OK")) answers.kitty = true;
            i = end + 2;
            continue;
        }
        if (bytes[i + 1] == '[') {
            size_t j = i + 2;
            while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[j]) < 0x40)
                ++j;
            if (j >= bytes.size()) break;
            const std::string_view params = bytes.substr(i + 2, j - i - 2);
            const char final = bytes[j];
            if (static_cast<unsigned char>(final) < 0x40 || static_cast<unsigned char>(final) > 0x7E) {
                // No final byte (rxvt ends Shift keys in '$'): what came so
                // far is the key parser's, and the byte that ended it, an
                // Esc perhaps, starts over.
                answers.other.append(bytes.substr(i, j - i));
                i = j;
                continue;
            }
            // In "?62;4;6c" the first number is the terminal's class, so the search for 4 starts
            // at the second.
            if (final == 'c' && params.starts_with("?")) {
                const std::vector<int> n = numbers(params.substr(1));
                for (size_t k = 1; k < n.size(); ++k) answers.sixel |= n[k] == 4;
                answers.complete = true;
                i = j + 1;
                continue;
            }
            // Height comes before width: "6;20;10t" means cells 10 wide and 20 high. A zero or
            // missing number leaves the size unknown.
            if (final == 't' && params.starts_with("6;")) {
                const std::vector<int> n = numbers(params);
                if (n.size() == 3 && n[1] > 0 && n[2] > 0) {
                    answers.cellHeight = n[1];
                    answers.cellWidth = n[2];
                }
                i = j + 1;
                continue;
            }
            // A key's sequence: the key parser's.
            answers.other.append(bytes.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        // Esc before some other byte, as Alt with a key sends it: both are passed on, one at a
        // time.
        answers.other += bytes[i++];
    }
    if (i < bytes.size()) answers.other.append(bytes.substr(i));
    return answers;
}

ProbeAnswers probeTerminal(int32_t timeout_ms) {
    terminal::writeAll(probeQueries);
    std::string bytes;
    const uint32_t start = terminal::monotonicMs();
    ProbeAnswers answers;
    for (;;) {
        // Unsigned subtraction stays right when the millisecond counter wraps.
        const uint32_t spent = terminal::monotonicMs() - start;
        if (spent >= static_cast<uint32_t>(timeout_ms)) break;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // Waits only for the time left, so many small reads cannot stretch the limit.
        const int ready = ::poll(&fd, 1, static_cast<int>(static_cast<uint32_t>(timeout_ms) - spent));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (fd.revents & POLLIN) == 0) break;
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        answers = parseProbeReplies(bytes);
        if (answers.complete) return answers;
    }
    // Replies that came before the wait ended still count, with complete left false.
    answers = parseProbeReplies(bytes);
    return answers;
}

}  // namespace pc::cga_terminal
