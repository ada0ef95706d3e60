/*
 * Waits for terminal input in rounds under an optional deadline, and ends the process by exit code
 * or by signal once the caller's restore has run. A round reads, reports a hang-up, redraws if a
 * notice calls for it and then posts the events, so only posted input ends the wait early. The
 * bell calls the pump again until its time is up, since a key must not shorten the tone.
 */
#include "pc/terminal/waiting.hpp"

#include <csignal>
#include <cstdlib>

#include "pc/backend.hpp"
#include "pc/terminal/signals.hpp"

namespace pc::terminal {

void pumpTerminal(InputReader& input, int32_t timeout_ms, const WaitHooks& hooks) {
    const uint32_t start = monotonicMs();
    for (;;) {
        int32_t wait = -1;
        if (timeout_ms >= 0) {
            // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 it
            // gives 16.
            const uint32_t spent = monotonicMs() - start;
            wait = spent >= static_cast<uint32_t>(timeout_ms) ? 0 : static_cast<int32_t>(timeout_ms - spent);
        }
        const InputWake wake = readTerminal(input, wait);
        if (wake.hungUp) hooks.hangUp();
        if (wake.notices.any && terminalTaken()) {
            if (wake.notices.continued) applyProgramModes();
            hooks.redraw();  // a redraw is no input
        }
        if (hooks.post()) return;
        if (timeout_ms >= 0 && monotonicMs() - start >= static_cast<uint32_t>(timeout_ms)) return;
    }
}

void bellTone(InputReader& input, int16_t frequency_hz, int16_t duration_ms, const WaitHooks& hooks) {
    if (frequency_hz > 0 && duration_ms > 0 && terminalTaken()) writeAll("\a", 1);
    if (duration_ms <= 0) return;
    const uint32_t start = monotonicMs();
    for (;;) {
        const uint32_t spent = monotonicMs() - start;
        if (spent >= static_cast<uint32_t>(duration_ms)) return;
        pumpTerminal(input, static_cast<int32_t>(duration_ms - spent), hooks);
    }
}

uint32_t millisSince(uint32_t start_ms) { return monotonicMs() - start_ms; }

void endProgram(void (*restore)(), int code) {
    restore();
    setBackend(nullptr);
    std::exit(code);
}

void endAsHangUp(void (*restore)()) {
    restore();
    signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    // Reached only when the raised signal did not end the process, as when it is blocked; 129 is
    // 128 plus SIGHUP's 1.
    std::_Exit(129);
}

termios programModesOf(const termios& modes) {
    termios out = modes;
    out.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    out.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    out.c_lflag |= ISIG;
    out.c_cc[VMIN] = 1;
    out.c_cc[VTIME] = 0;
    return out;
}

}  // namespace pc::terminal
