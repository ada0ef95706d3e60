// The error reporter: the pending DOS error code turned into a message on
// the message line.
#pragma once

#include <cstdint>
#include <string>

namespace verbomat {

// The message for a code, before it is cut for the message line.
std::string errorMessage(int16_t code);
// Takes the pending code; false when there was none, else shows its message,
// waits for Esc and returns true.
bool reportIoError();

}  // namespace verbomat
