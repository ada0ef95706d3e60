#include "pc/terminal/resize.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace pc::terminal {

bool currentTerminalSize(TerminalSize& size) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    return true;
}

}  // namespace pc::terminal
