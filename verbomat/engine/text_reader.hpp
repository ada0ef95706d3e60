// A document read as a text file, as a stream: bytes handed out one at a
// time from blocks its source gives, with the text file's rules for the end
// (no byte left, or a Ctrl-Z next) and for Linux line ends. The reader keeps
// one block, whatever the document's size, and knows where in the stored
// bytes it is, so a sample can start anywhere and say where it stopped.
#pragma once

#include "pc/dos.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace verbomat {

constexpr uint8_t ctrlZ = 26;
constexpr int32_t readerBlockBytes = 65536;

// Where the bytes come from: read puts up to count bytes into the buffer and
// returns how many, 0 at the end, -1 when the read failed (the source keeps
// why).
struct ByteSource {
    int32_t (*read)(void* context, uint8_t* into, int32_t count) = nullptr;
    void* context = nullptr;
};

// Reads through the DOS services; a failed read leaves its code pending.
ByteSource dosSource(pc::dos::Handle& handle);

// A place in the stored bytes: the offset of the next byte to read, and the
// byte before it (a line feed after a carriage return is a plain one).
struct TextPosition {
    int64_t offset = 0;
    uint8_t byteBefore = 0;
};

// Line ends among the stored bytes, counted a block at a time before the
// reader lets the block go: a line feed, a CR LF pair or a lone carriage
// return each end a line.
struct LineCount {
    bool active = false;
    int64_t countedTo = 0;   // the first stored byte not yet counted
    int64_t lineEnds = 0;    // before countedTo, a carriage return there not yet among them
    bool crBefore = false;   // the byte before countedTo is a carriage return
    int64_t lineOfLast = 1;  // the line of the byte before countedTo
};

struct TextReader {
    ByteSource source;
    std::vector<uint8_t> block;
    int32_t blockLength = 0;
    int32_t blockPosition = 0;
    int64_t blockOffset = 0;    // of block[0] in the stored bytes
    bool exhausted = false;     // no more bytes will come from the source
    bool errorPending = false;  // a read failed and waits to be reported
    uint8_t byteBefore = 0;     // the last stored byte read
    // Bytes made from a stored byte or sequence, still to hand out.
    std::array<uint8_t, 4> made{};
    uint8_t madeCount = 0;
    uint8_t madeAt = 0;
    LineCount lines;
};

// The source is positioned at start; the reader takes it from there.
void attachReader(TextReader& reader, ByteSource source, TextPosition start = {});
// Reads the next block when the last one is used up; true when a byte waits.
bool refill(TextReader& reader);
// Where the next read begins: past every stored byte read so far, a sequence
// read in part included.
TextPosition positionOf(const TextReader& reader);

// Forgets the bytes still owed for a stored byte read in part (the line feed
// of a Linux line end), so the next read begins at the next stored byte, as
// a reader attached there would.
void dropOwedBytes(TextReader& reader);

// Counts lines from here on; the reader is attached at the document's start.
void countLines(TextReader& reader);
// The line (1-based) of the stored byte at offset, or at the end the line a
// next byte would be on. The offset lies in the current block, or is the
// last byte counted.
int64_t lineAt(TextReader& reader, int64_t offset);

// A stored byte that is not plain ASCII, or a line feed owed: the bytes it
// reads as.
uint8_t readMadeByte(TextReader& reader);

// The next byte; Ctrl-Z without advancing once no byte is left. A failed read
// sets errorPending for the caller's check.
inline uint8_t readTextByte(TextReader& reader) {
    if (reader.madeAt < reader.madeCount) return reader.made[reader.madeAt++];
    if (reader.blockPosition >= reader.blockLength && !refill(reader)) return ctrlZ;
    const uint8_t byte = reader.block[static_cast<size_t>(reader.blockPosition)];
    // A Linux line end reads as the PC's carriage return and line feed.
    if (byte >= 0x80 || (byte == 10 && reader.byteBefore != 13)) return readMadeByte(reader);
    ++reader.blockPosition;
    reader.byteBefore = byte;
    return byte;
}

// No byte left, or the next byte is a Ctrl-Z. While a read error is pending
// it answers false, so the caller reads on and meets the error.
inline bool atTextEnd(TextReader& reader) {
    if (reader.madeAt < reader.madeCount) return false;
    if (reader.blockPosition >= reader.blockLength && !refill(reader)) return !reader.errorPending;
    return reader.block[static_cast<size_t>(reader.blockPosition)] == ctrlZ;
}

// Eight bytes at once: bit 7 of each byte of the result is set where that
// byte of `eight` equals `byte`, every other bit clear.
constexpr uint64_t highBitsWhereEqual(uint64_t eight, uint8_t byte) {
    constexpr uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t differs = eight ^ (0x0101010101010101ull * byte);
    return ~(((differs & lows) + lows) | differs | lows);
}

// How many bytes have bit 7 set, in a result of highBitsWhereEqual.
constexpr int32_t countOfHighBits(uint64_t highBits) {
    return static_cast<int32_t>(((highBits >> 7) * 0x0101010101010101ull) >> 56);
}

// Passes over the control bytes in the current block that mean nothing to a
// reader that drops them (all below 32 but line feed, carriage return and
// Ctrl-Z); returns how many it passed.
int32_t skipControlBytes(TextReader& reader);

}  // namespace verbomat
