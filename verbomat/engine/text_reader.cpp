#include "verbomat/engine/text_reader.hpp"

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace verbomat {

namespace {

int32_t readDos(void* context, uint8_t* into, int32_t count) {
    const pc::dos::Handle handle = *static_cast<pc::dos::Handle*>(context);
    if (handle == pc::dos::noHandle) {
        // Reading a document whose open failed: the run-time's "file not open".
        pc::dos::setError(103);
        return -1;
    }
    const int32_t got = pc::dos::read(handle, into, count);
    if (got <= 0 && pc::dos::peekError() != 0) return -1;
    return got;
}

// The first of the bytes; the others wait in the reader.
uint8_t makeBytes(TextReader& reader, std::string_view bytes) {
    reader.madeCount = 0;
    for (const char b : bytes) reader.made[reader.madeCount++] = static_cast<uint8_t>(b);
    reader.madeAt = 1;
    return reader.made[0];
}

// Typographic forms as a typist wrote them on the PC.
struct Plain {
    char32_t from;
    std::string_view to;
};
constexpr Plain plainForms[] = {{0x2018, "'"},  {0x2019, "'"},  {0x201B, "'"},  {0x2032, "'"},   {0x201C, "\""},
                                {0x201D, "\""}, {0x201E, "\""}, {0x2033, "\""}, {0x2012, "-"},   {0x2013, "-"},
                                {0x2212, "-"},  {0x2014, "--"}, {0x2015, "--"}, {0x2026, "..."}, {0x00A0, " "},
                                {0x1680, " "},  {0x202F, " "},  {0x205F, " "},  {0x3000, " "}};

std::string_view plainFormOf(char32_t cp) {
    if (cp >= 0x2000 && cp <= 0x200A) return " ";  // the typographic spaces
    for (const Plain& p : plainForms) {
        if (p.from == cp) return p.to;
    }
    return {};
}

// Counts the line ends of the block's stored bytes up to offset: the line
// feeds eight bytes at a time, the carriage returns, rare, one by one.
void countLinesTo(TextReader& reader, int64_t offset) {
    LineCount& lines = reader.lines;
    if (!lines.active || offset <= lines.countedTo) return;
    const uint8_t* const from = reader.block.data() + (lines.countedTo - reader.blockOffset);
    const uint8_t* const end = reader.block.data() + (offset - reader.blockOffset);
    int64_t ends = lines.lineEnds;
    // A carriage return before the range, or in it, ends a line unless a
    // line feed follows it.
    if (lines.crBefore && *from != 10) ++ends;
    int64_t feeds = 0;
    const uint8_t* at = from;
    for (; at + 8 <= end; at += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, at, 8);
        feeds += countOfHighBits(highBitsWhereEqual(eight, 10));
    }
    for (; at < end; ++at) feeds += *at == 10 ? 1 : 0;
    ends += feeds;
    bool crBefore = false;
    for (at = from; at < end; ++at) {
        at = static_cast<const uint8_t*>(std::memchr(at, 13, static_cast<size_t>(end - at)));
        if (at == nullptr) break;
        if (at + 1 == end) {
            crBefore = true;
        } else if (at[1] != 10) {
            ++ends;
        }
    }
    // A line feed belongs to the line it ends.
    lines.lineOfLast = end[-1] == 10 ? ends : ends + 1;
    lines.lineEnds = ends;
    lines.crBefore = crBefore;
    lines.countedTo = offset;
}

// A partial sequence at the end of the block: its bytes moved to the front
// and the block filled up behind them.
void completeSequence(TextReader& reader) {
    if (reader.exhausted) return;
    countLinesTo(reader, reader.blockOffset + reader.blockPosition);
    const int32_t kept = reader.blockLength - reader.blockPosition;
    std::memmove(reader.block.data(), reader.block.data() + reader.blockPosition, static_cast<size_t>(kept));
    reader.blockOffset += reader.blockPosition;
    reader.blockPosition = 0;
    reader.blockLength = kept;
    const int32_t got = reader.source.read(reader.source.context, reader.block.data() + kept, readerBlockBytes - kept);
    if (got <= 0) {
        reader.exhausted = true;
        reader.errorPending = got < 0;
        return;
    }
    reader.blockLength += got;
}

pc::utf8::Decoded decodeHere(const TextReader& reader) {
    const std::string_view rest(reinterpret_cast<const char*>(reader.block.data()) + reader.blockPosition,
                                static_cast<size_t>(reader.blockLength - reader.blockPosition));
    return pc::utf8::decode(rest);
}

}  // namespace

ByteSource dosSource(pc::dos::Handle& handle) { return {readDos, &handle}; }

void attachReader(TextReader& reader, ByteSource source, TextPosition start) {
    reader.source = source;
    if (reader.block.size() != static_cast<size_t>(readerBlockBytes)) reader.block.assign(readerBlockBytes, 0);
    reader.blockLength = 0;
    reader.blockPosition = 0;
    reader.blockOffset = start.offset;
    reader.exhausted = false;
    reader.errorPending = false;
    reader.byteBefore = start.byteBefore;
    reader.madeCount = 0;
    reader.madeAt = 0;
    reader.lines = {};
    reader.lines.countedTo = start.offset;
}

bool refill(TextReader& reader) {
    if (reader.blockPosition < reader.blockLength) return true;
    if (reader.exhausted) return false;
    countLinesTo(reader, reader.blockOffset + reader.blockLength);
    reader.blockOffset += reader.blockLength;
    reader.blockPosition = 0;
    reader.blockLength = 0;
    const int32_t got = reader.source.read(reader.source.context, reader.block.data(), readerBlockBytes);
    if (got <= 0) {
        reader.exhausted = true;
        reader.errorPending = got < 0;
        return false;
    }
    reader.blockLength = got;
    return true;
}

TextPosition positionOf(const TextReader& reader) {
    return {reader.blockOffset + reader.blockPosition, reader.byteBefore};
}

void dropOwedBytes(TextReader& reader) {
    reader.madeCount = 0;
    reader.madeAt = 0;
}

void countLines(TextReader& reader) { reader.lines.active = true; }

int64_t lineAt(TextReader& reader, int64_t offset) {
    countLinesTo(reader, std::min(offset + 1, reader.blockOffset + reader.blockLength));
    const LineCount& lines = reader.lines;
    if (offset < lines.countedTo) return lines.lineOfLast;
    return lines.lineEnds + (lines.crBefore ? 2 : 1);
}

uint8_t readMadeByte(TextReader& reader) {
    const uint8_t byte = reader.block[static_cast<size_t>(reader.blockPosition)];
    if (byte == 10) {
        ++reader.blockPosition;
        reader.byteBefore = byte;
        return makeBytes(reader, "\r\n");
    }
    pc::utf8::Decoded sequence = decodeHere(reader);
    while (sequence.status == pc::utf8::Status::Incomplete && !reader.exhausted) {
        completeSequence(reader);
        sequence = decodeHere(reader);
    }
    if (sequence.status != pc::utf8::Status::Valid) {
        // Not UTF-8: the byte as it is, as a Latin-1 or CP437 file has it.
        ++reader.blockPosition;
        reader.byteBefore = byte;
        return byte;
    }
    const bool atStart = reader.blockOffset + reader.blockPosition == 0;
    reader.blockPosition += sequence.length;
    reader.byteBefore = reader.block[static_cast<size_t>(reader.blockPosition - 1)];
    // A byte-order mark at the very start is no text.
    if (atStart && sequence.codePoint == 0xFEFF) return readTextByte(reader);
    if (const std::string_view plain = plainFormOf(sequence.codePoint); !plain.empty()) return makeBytes(reader, plain);
    // A character of the code page's own, not one of the glyphs it shows for
    // control codes.
    const uint8_t cp437 = pc::cp437::fromUnicode(sequence.codePoint);
    return cp437 >= 32 && cp437 != 127 ? cp437 : static_cast<uint8_t>('?');
}

int32_t skipControlBytes(TextReader& reader) {
    if (reader.madeAt < reader.madeCount) return 0;
    const int32_t start = reader.blockPosition;
    int32_t i = start;
    while (i < reader.blockLength) {
        const uint8_t byte = reader.block[static_cast<size_t>(i)];
        if (byte >= 32 || byte == 10 || byte == 13 || byte == ctrlZ) break;
        ++i;
    }
    if (i > start) reader.byteBefore = reader.block[static_cast<size_t>(i - 1)];
    reader.blockPosition = i;
    return i - start;
}

}  // namespace verbomat
