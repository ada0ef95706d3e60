// The error reporter: the pending DOS error code turned into a message on
// the message line.
#pragma once

#include "verbomat/engine/text_reader.hpp"

#include <cstdint>
#include <string>

namespace verbomat {

// The message for a code, before it is cut for the message line.
std::string errorMessage(int16_t code);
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
