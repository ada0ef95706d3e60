/*
 * Waits in one poll for typed bytes and signal notices, and runs the bytes through the key parser.
 * The parser's own deadline shortens the wait and its timeout runs afterwards, so a lone Esc
 * becomes a key though no byte follows it.
 */
#include "pc/terminal/input.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace pc::terminal {

uint32_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

InputWake readTerminal(InputReader& reader, int32_t wait_ms) {
    InputWake wake;
    const int32_t escape = msUntilTimeout(reader.parser, monotonicMs());
    // An escape of -1 means no deadline. With wait_ms -1 and 30 ms left, poll waits 30.
    if (escape >= 0 && (wait_ms < 0 || escape < wait_ms)) wait_ms = escape;

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalNoticeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready > 0) {
        if ((fds[1].revents & POLLIN) != 0) wake.notices = takeSignalNotices();
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            uint8_t buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // Zero bytes is end of file. After EINTR or EAGAIN n is -1, so the loop below feeds
            // nothing.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                wake.hungUp = true;
                return wake;
            }
            const uint32_t now = monotonicMs();
            for (ssize_t i = 0; i < n; ++i) feed(reader.parser, buffer[i], now, reader.events);
        }
    }
    timeout(reader.parser, monotonicMs(), reader.events);
    return wake;
}

}  // namespace pc::terminal
