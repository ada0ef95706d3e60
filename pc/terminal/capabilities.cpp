/*
 * Asks terminfo what the terminal can do and picks a UTF-8 character type for the process.
 * loadTerminalDescription has to succeed first, as the capability calls look things up in the
 * description it loads. String capabilities then pass through sendable, where tputs works out the
 * padding.
 */
#include "pc/terminal/capabilities.hpp"

#include "pc/command_line.hpp"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace pc::terminal {

namespace {

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability; both count as absent.
bool present(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

bool localeIsUtf8() {
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

}  // namespace

bool loadTerminalDescription(std::string* error) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) == OK) return true;
    if (error != nullptr) {
        const char* term = std::getenv("TERM");
        *error = "the terminal type '" + escapeControls(term != nullptr ? term : "") +
                 "' is not known here (no terminfo entry); run it in a terminal such as xterm";
    }
    return false;
}

std::string sendable(const char* terminfoString) {
    std::string out;
    if (!present(terminfoString)) return out;
    // tputs hands over byte by byte; the padding it works out comes the
    // same way, so the string can be sent later, from a signal handler too.
    static std::string* target = nullptr;
    // tputs takes a plain function, so the lambda cannot capture out and reaches it through the
    // static pointer; two calls must not overlap.
    target = &out;
    tputs(terminfoString, 1, [](int c) {
        target->push_back(static_cast<char>(c));
        return c;
    });
    target = nullptr;
    return out;
}

std::string capability(const char* name) { return sendable(tigetstr(name)); }

std::string capabilityWith(const char* name, int parameter) {
    const char* s = tigetstr(name);
    if (!present(s)) return {};
    return sendable(tiparm(s, parameter));
}

std::string capabilityWith(const char* name, int first, int second) {
    const char* s = tigetstr(name);
    if (!present(s)) return {};
    return sendable(tiparm(s, first, second));
}

bool capabilityFlag(const char* name) { return tigetflag(name) > 0; }

int capabilityNumber(const char* name) {
    const int n = tigetnum(name);
    // tigetnum gives -2 for a name that is no numeric capability; that becomes -1 too.
    return n >= 0 ? n : -1;
}

bool chooseUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (localeIsUtf8()) return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr && localeIsUtf8()) return true;
    }
    // A name tried above may have been set without proving to be UTF-8, so the environment's own
    // choice is put back.
    std::setlocale(LC_CTYPE, "");
    return false;
}

}  // namespace pc::terminal
