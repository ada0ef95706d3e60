// psgallery only reads: the tests and fuzzers hash a tree before and after
// browsing it and expect every file as it was and no file made.
#pragma once

#include <map>
#include <string>

#include "support.hpp"

namespace psgallery::testing {

// Every regular file under root (paths relative to it) with a 64-bit hash of
// its bytes.
using Hashes = std::map<std::string, uint64_t>;
uint64_t hashOf(const Bytes& bytes);
Hashes hashTree(const std::string& root);

}  // namespace psgallery::testing
