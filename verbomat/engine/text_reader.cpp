#include "verbomat/engine/text_reader.hpp"

namespace verbomat {

void attachReader(TextReader& reader, pc::dos::Handle handle) {
    // Every field but the block, whose bytes count only up to blockLength.
    reader.handle = handle;
    reader.blockLength = 0;
    reader.blockPosition = 0;
    reader.exhausted = false;
    reader.lineFeedOwed = false;
    reader.lastWasCarriageReturn = false;
    reader.errorPending = false;
}

bool refill(TextReader& reader) {
    if (reader.blockPosition < reader.blockLength) return true;
    if (reader.exhausted) return false;
    if (reader.handle == pc::dos::noHandle) {
        // Reading a document whose open failed: the run-time's "file not open".
        pc::dos::setError(103);
        reader.exhausted = true;
        reader.errorPending = true;
        return false;
    }
    reader.blockPosition = 0;
    reader.blockLength = pc::dos::read(reader.handle, reader.block.data(), static_cast<int32_t>(reader.block.size()));
    if (reader.blockLength <= 0) {
        reader.blockLength = 0;
        reader.exhausted = true;
        reader.errorPending = pc::dos::peekError() != 0;
        return false;
    }
    return true;
}

int32_t skipControlBytes(TextReader& reader) {
    if (reader.lineFeedOwed) return 0;
    const int32_t start = reader.blockPosition;
    int32_t i = start;
    while (i < reader.blockLength) {
        const uint8_t byte = reader.block[static_cast<size_t>(i)];
        if (byte >= 32 || byte == 10 || byte == 13 || byte == ctrlZ) break;
        ++i;
    }
    if (i > start) reader.lastWasCarriageReturn = false;
    reader.blockPosition = i;
    return i - start;
}

}  // namespace verbomat
