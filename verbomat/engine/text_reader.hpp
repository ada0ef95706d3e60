// A document opened as a text file: bytes handed out one at a time from
// blocks read through the DOS services, with the text file's rules for the
// end (no byte left, or a Ctrl-Z next) and for Linux line ends.
#pragma once

#include "pc/dos.hpp"

#include <array>
#include <cstdint>

namespace verbomat {

constexpr uint8_t ctrlZ = 26;

struct TextReader {
    pc::dos::Handle handle = pc::dos::noHandle;
    std::array<uint8_t, 65536> block{};
    int32_t blockLength = 0;
    int32_t blockPosition = 0;
    bool exhausted = false;        // no more bytes will come from the file
    bool lineFeedOwed = false;     // a carriage return was made up for a bare line feed
    bool lastWasCarriageReturn = false;
    bool errorPending = false;     // a read failed and its code waits to be reported
};

void attachReader(TextReader& reader, pc::dos::Handle handle);
// Reads the next block when the last one is used up; true when a byte waits.
bool refill(TextReader& reader);

// The next byte; Ctrl-Z without advancing once no byte is left. A failed read
// leaves its error code pending for the caller's error check.
inline uint8_t readTextByte(TextReader& reader) {
    if (reader.lineFeedOwed) {
        reader.lineFeedOwed = false;
        reader.lastWasCarriageReturn = false;
        return 10;
    }
    if (reader.blockPosition >= reader.blockLength && !refill(reader)) return ctrlZ;
    const uint8_t byte = reader.block[static_cast<size_t>(reader.blockPosition++)];
    // A Linux line end reads as the PC's carriage return and line feed.
    if (byte == 10 && !reader.lastWasCarriageReturn) {
        reader.lineFeedOwed = true;
        reader.lastWasCarriageReturn = true;
        return 13;
    }
    reader.lastWasCarriageReturn = byte == 13;
    return byte;
}

// No byte left, or the next byte is a Ctrl-Z. While a read error is pending
// it answers false, so the caller reads on and meets the error.
inline bool atTextEnd(TextReader& reader) {
    if (reader.lineFeedOwed) return false;
    if (reader.blockPosition >= reader.blockLength && !refill(reader)) return !reader.errorPending;
    return reader.block[static_cast<size_t>(reader.blockPosition)] == ctrlZ;
}

// Passes over the control bytes in the current block that mean nothing to a
// reader that drops them (all below 32 but line feed, carriage return and
// Ctrl-Z); returns how many it passed.
int32_t skipControlBytes(TextReader& reader);

}  // namespace verbomat
