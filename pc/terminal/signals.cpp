#include "pc/terminal/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace pc::terminal {

namespace {

// Only what an async-signal-safe path may touch: fixed buffers and flags.
struct SignalShared {
    volatile sig_atomic_t taken = 0;  // the terminal is in our modes
    termios shellModes{};
    termios programModes{};
    char leave[512] = {};  // back to the shell's screen and modes
    size_t leaveLength = 0;
    char enter[512] = {};  // into ours again after a stop
    size_t enterLength = 0;
    int pipeRead = -1;
    int pipeWrite = -1;
};

SignalShared shared;

constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> crashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousAction[65];

void notify(char why) {
    if (shared.pipeWrite >= 0) {
        const ssize_t ignored = ::write(shared.pipeWrite, &why, 1);
        (void)ignored;
    }
}

// Async-signal-safe: the precomputed strings and the saved modes.
void emergencyLeave() {
    if (shared.taken == 0) return;
    shared.taken = 0;
    writeAll(shared.leave, shared.leaveLength);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.shellModes);
}

void onEnding(int sig) {
    emergencyLeave();
    sigaction(sig, &previousAction[sig], nullptr);
    raise(sig);  // delivered, with the old action, as the handler returns
}

void onCrash(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    emergencyLeave();
    sigaction(sig, &previousAction[sig], nullptr);
    // A fault repeats by itself when the handler returns; a sent signal not.
    if (info == nullptr || info->si_code <= 0) raise(sig);
    errno = saved;
}

void onStop(int) {
    const int saved = errno;
    const bool wasTaken = shared.taken != 0;
    emergencyLeave();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &mine, nullptr);
    if (wasTaken) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.programModes);
        writeAll(shared.enter, shared.enterLength);
        shared.taken = 1;
    }
    notify('C');
    errno = saved;
}

void onWinch(int) {
    const int saved = errno;
    notify('W');
    errno = saved;
}

void onContinue(int) {
    const int saved = errno;
    notify('C');
    errno = saved;
}

// The signals that leave the terminal (ending and stopping ones).
sigset_t leavingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endingSignals) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    return set;
}

// A leaving signal's handler holds the others back: a second one arriving
// half-way through the way back would end the process there.
void install(int sig, void (*handler)(int), bool leaving) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (leaving && old.sa_handler == SIG_IGN) return;  // nohup and the like
    previousAction[sig] = old;
    struct sigaction action {};
    action.sa_handler = handler;
    if (leaving) action.sa_mask = leavingSignals();
    else sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void setBuffer(char* buffer, size_t capacity, size_t& length, std::string_view text) {
    length = std::min(text.size(), capacity);
    std::memcpy(buffer, text.data(), length);
}

}  // namespace

HeldSignals::HeldSignals() {
    const sigset_t set = leavingSignals();
    sigprocmask(SIG_BLOCK, &set, &previous);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

bool installSignalHandlers() {
    if (shared.pipeRead >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    shared.pipeRead = fds[0];
    shared.pipeWrite = fds[1];

    for (int sig : endingSignals) install(sig, onEnding, true);
    install(SIGTSTP, onStop, true);
    install(SIGWINCH, onWinch, false);
    install(SIGCONT, onContinue, false);

    // A stack of its own, so a stack overflow still restores the terminal.
    static std::array<char, 64 * 1024> altStack;
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    for (int sig : crashSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        previousAction[sig] = old;
        struct sigaction action {};
        action.sa_sigaction = onCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(sig, &action, nullptr);
    }
    return true;
}

void setTerminalModes(const termios& shell, const termios& program) {
    shared.shellModes = shell;
    shared.programModes = program;
}

void setLeaveAndEnter(std::string_view leave, std::string_view enter) {
    setBuffer(shared.leave, sizeof shared.leave, shared.leaveLength, leave);
    setBuffer(shared.enter, sizeof shared.enter, shared.enterLength, enter);
}

bool terminalTaken() { return shared.taken != 0; }
void setTerminalTaken(bool taken) { shared.taken = taken ? 1 : 0; }

void applyShellModes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.shellModes); }
void applyProgramModes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &shared.programModes); }

int signalNoticeFd() { return shared.pipeRead; }

SignalNotices takeSignalNotices() {
    SignalNotices notices;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(shared.pipeRead, buffer, sizeof buffer);
        if (n <= 0) break;
        notices.any = true;
        for (ssize_t i = 0; i < n; ++i) {
            notices.continued |= buffer[i] == 'C';
            notices.resized |= buffer[i] == 'W';
        }
    }
    return notices;
}

void writeAll(const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace pc::terminal
