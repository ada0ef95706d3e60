// The only changes opening a library may make to the disk: a missing file of
// the library created empty, a 0-byte .POG or .PNG given its 10-byte header.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "support.hpp"

namespace psgallery::testing {

// The bytes a file of the opened library may hold afterwards, given what it
// held before (nullopt: it did not exist).
Bytes bytesAfterOpening(const std::string& name, const std::optional<Bytes>& before);

// Every regular file under root (paths relative to it) with a 64-bit hash of
// its bytes.
using Hashes = std::map<std::string, uint64_t>;
uint64_t hashOf(const Bytes& bytes);
Hashes hashTree(const std::string& root);

}  // namespace psgallery::testing
