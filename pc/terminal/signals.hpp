// Signals while a program holds the terminal. Ending and stopping signals
// (and crashes, on a stack of their own) take the terminal back to the
// shell right in the handler with strings made beforehand, so a busy
// program is restored as well as a waiting one. A resize or a continue is
// passed on through a pipe the backend polls. Nothing here draws: the
// backend decides what the leave and enter strings hold.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace pc::terminal {

// Ending and stopping signals are held while the terminal is being taken:
// until the way back is known a handler could not leave it. They are
// delivered when the hold ends.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous{};
};

// Makes the notice pipe and installs the handlers (once). False when the
// pipe cannot be made.
bool installSignalHandlers();

// The shell's modes (given back on the way out) and the program's (set
// again after a stop).
void setTerminalModes(const termios& shell, const termios& program);
// What goes to the terminal on the way out, and on the way in again after
// a stop. Each is cut to 512 bytes.
void setLeaveAndEnter(std::string_view leave, std::string_view enter);

// Whether the terminal is in the program's modes now.
bool terminalTaken();
void setTerminalTaken(bool taken);

// The shell's modes again; the program's modes again (after a continue).
void applyShellModes();
void applyProgramModes();

// The read end of the notice pipe, for poll.
int signalNoticeFd();

struct SignalNotices {
    bool any = false;
    bool resized = false;    // SIGWINCH
    bool continued = false;  // back from a stop
};
// Drains the pipe.
SignalNotices takeSignalNotices();

// Writes everything to standard output, retrying after interruptions.
// Async-signal-safe.
void writeAll(const char* bytes, size_t length);
inline void writeAll(std::string_view bytes) { writeAll(bytes.data(), bytes.size()); }

}  // namespace pc::terminal
