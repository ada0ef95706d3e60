#include "verbomat/engine/text_reader.hpp"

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

void makeBytes(TextReader& reader, std::initializer_list<uint8_t> bytes) {
    reader.madeCount = 0;
    for (const uint8_t b : bytes) reader.made[reader.madeCount++] = b;
    reader.madeAt = 1;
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
}

bool refill(TextReader& reader) {
    if (reader.blockPosition < reader.blockLength) return true;
    if (reader.exhausted) return false;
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

uint8_t readMadeByte(TextReader& reader) {
    const uint8_t byte = reader.block[static_cast<size_t>(reader.blockPosition++)];
    reader.byteBefore = byte;
    if (byte == 10) {
        makeBytes(reader, {13, 10});
        return 13;
    }
    return byte;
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
