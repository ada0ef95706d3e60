/*
 * Walks a directory tree and maps each regular file's relative path to a hash of its bytes, so
 * that two walks can be compared.
 */
#include "hash_tree.hpp"

#include <filesystem>

namespace psgallery::testing {

uint64_t hashOf(const Bytes& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (const uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h ^ bytes.size();
}

Hashes hashTree(const std::string& root) {
    Hashes hashes;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The link test comes first because is_regular_file follows a link to its target.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        hashes[fs::relative(it->path(), root).string()] = hashOf(readBytes(it->path().string()));
    }
    return hashes;
}

}  // namespace psgallery::testing
