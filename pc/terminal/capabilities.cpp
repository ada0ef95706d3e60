#include "pc/terminal/capabilities.hpp"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace pc::terminal {

namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

bool localeIsUtf8() {
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

}  // namespace

bool loadTerminalDescription(std::string* error) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) == OK) return true;
    if (error != nullptr) *error = "no terminal description for this terminal type";
    return false;
}

bool terminalCanMoveCursor() {
    int status = 0;
    TERMINAL* before = cur_term;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return true;
    const bool can = present(tigetstr("cup"));
    del_curterm(set_curterm(before));
    return can;
}

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    return present(s) ? std::string(s) : std::string();
}

std::string capabilityWith(const char* name, int parameter) {
    const char* s = tigetstr(name);
    if (!present(s)) return {};
    const char* filled = tiparm(s, parameter);
    return filled != nullptr ? std::string(filled) : std::string();
}

bool capabilityFlag(const char* name) { return tigetflag(name) > 0; }

bool chooseUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (localeIsUtf8()) return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr && localeIsUtf8()) return true;
    }
    std::setlocale(LC_CTYPE, "");
    return false;
}

}  // namespace pc::terminal
