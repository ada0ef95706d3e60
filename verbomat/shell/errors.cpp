#include "verbomat/shell/errors.hpp"

#include "pc/dos.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/state.hpp"

namespace verbomat {

namespace {

constexpr size_t messageLength = 50;

}  // namespace

std::string errorMessage(int16_t code) {
    return errorMessage(code, shell.fileMask, shell.currentDrive, shell.splitDirectory);
}

std::string fittedErrorMessage(int16_t code, size_t cells) {
    // The message is built around markers first, so that only the name it
    // holds is cut and the message's own words stay whole.
    const std::string pattern = errorMessage(code, "\x01", "\x02", "\x03");
    const std::string_view names[] = {shell.fileMask, shell.currentDrive, shell.splitDirectory};
    const size_t at = pattern.find_first_of("\x01\x02\x03");
    if (at == std::string::npos) return shownName(pattern, cells);
    const size_t fixed = pattern.size() - 1;
    const std::string_view name = names[static_cast<size_t>(pattern[at] - 1)];
    const std::string shown = shownName(name, cells > fixed ? cells - fixed : 1);
    return shownName(pattern.substr(0, at), cells) + shown + pattern.substr(at + 1);
}

bool reportIoError() {
    const int16_t code = pc::dos::takeError();
    if (code == 0) return false;
    const std::string message = fittedErrorMessage(code, messageLength);
    messageLine(message);
    flushKeys();
    shell.lastSearchError = 0;
    return true;
}

}  // namespace verbomat
