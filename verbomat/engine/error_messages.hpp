// The program's message for a DOS error code, as text: the names it holds
// are given by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace verbomat {

// «name» is the file's name, «drive» the drive's, «directory» the directory
// most recently split; each stands once at most in a message.
std::string errorMessage(int16_t code, std::string_view fileName, std::string_view driveName,
                         std::string_view directoryName);

}  // namespace verbomat
