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

enum class SampleOutcome : uint8_t { Rejected, TooShort, Complete };

constexpr int16_t sampleWords = 100;

// Words are runs of characters other than the space.
int16_t countWords(std::string_view text);
// The i-th word (1-based); empty when there is none.
std::string_view nthWord(std::string_view text, int16_t i);
int16_t syllablesIn(std::string_view word);
// Equal but for the case of the letters A-Z.
bool sameWord(std::string_view a, std::string_view b);

// The document is open; the caller closes it. Esc stops the sampling; read
// errors are shown through the error reporter and stop it too.
SampleOutcome sampleDocument(TextReader& document, EvaluationKind kind, SampleCounts& counts);

}  // namespace verbomat
