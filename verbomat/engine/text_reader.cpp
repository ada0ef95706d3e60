#include "verbomat/engine/text_reader.hpp"

namespace verbomat {

void attachReader(TextReader& reader, pc::dos::Handle handle) {
    reader = TextReader{};
    reader.handle = handle;
}

bool refill(TextReader& reader) {
    if (reader.blockPosition < reader.blockLength) return true;
    if (reader.exhausted) return false;
    if (reader.handle == pc::dos::noHandle) {
        // Reading a document whose open failed: the run-time's "file not open".
        pc::dos::setError(103);
        reader.exhausted = true;
        return false;
    }
    reader.blockPosition = 0;
    reader.blockLength = pc::dos::read(reader.handle, reader.block.data(), static_cast<int32_t>(reader.block.size()));
    if (reader.blockLength <= 0) {
        reader.blockLength = 0;
        reader.exhausted = true;
        return false;
    }
    return true;
}

}  // namespace verbomat
