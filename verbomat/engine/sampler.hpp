// Reads a document sentence by sentence until the sample holds 100 words and
// counts what the three measures need.
#pragma once

#include "verbomat/engine/text_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace verbomat {

enum class EvaluationKind : int16_t { ReadingEase = 0, HumanInterest = 1, Negativity = 2 };

struct SampleCounts {
    int16_t words = 0;
    int16_t sentences = 0;
    int16_t syllables = 0;
    int16_t personalWords = 0;
    int16_t personalSentences = 0;
    int16_t negativeWords = 0;
    int16_t negativeSentences = 0;
};

// ReadFailed: a block read failed; its DOS error code is left pending.
enum class SampleOutcome : uint8_t { Rejected, TooShort, Complete, ReadFailed };

// Asked now and then while sampling; true stops it (the sample is then too
// short, as it holds fewer than 100 words).
using StopCheck = bool (*)();

constexpr int16_t sampleWords = 100;

// Words are runs of characters other than the space.
int16_t countWords(std::string_view text);
// The i-th word (1-based); empty when there is none.
std::string_view nthWord(std::string_view text, int16_t i);
int16_t syllablesIn(std::string_view word);
// Equal but for the case of the letters A-Z.
bool sameWord(std::string_view a, std::string_view b);

// The document is open; the caller closes it. The stop check (none: never)
// can end the sampling early; a failed read ends it with ReadFailed.
SampleOutcome sampleDocument(TextReader& document, EvaluationKind kind, SampleCounts& counts,
                             StopCheck stopCheck = nullptr);

}  // namespace verbomat
