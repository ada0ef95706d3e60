// The error reporter: the pending DOS error code turned into a message on
// the message line.
#pragma once

#include "verbomat/engine/error_messages.hpp"
#include "verbomat/engine/text_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace verbomat {

// The message for a code, before it is cut for the message line.
std::string errorMessage(int16_t code);
// The message as CP437 in at most the cells: a long name in it is cut with
// "~", never the message's own words.
std::string fittedErrorMessage(int16_t code, size_t cells);
// Takes the pending code; false when there was none, else shows its message,
// waits for Esc and returns true.
bool reportIoError();
// The same check after a byte of a document: only a failed block read can
// have left a code, so the common case costs a flag test.
inline bool reportReadError(TextReader& reader) {
    if (!reader.errorPending) return false;
    reader.errorPending = false;
    return reportIoError();
}

}  // namespace verbomat
