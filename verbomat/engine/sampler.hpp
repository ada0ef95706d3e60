// Reads a document sentence by sentence until the sample holds 100 words and
// counts what the measures asked for need.
#pragma once

#include "verbomat/engine/measures.hpp"
#include "verbomat/engine/text_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace verbomat {

// ReadFailed: a read of the source failed; the source keeps why.
enum class SampleOutcome : uint8_t { Rejected, TooShort, Complete, ReadFailed };

// Asked now and then while sampling; true stops it (the sample is then too
// short, as it holds fewer than 100 words).
using StopCheck = bool (*)();

constexpr int16_t sampleWords = 100;

// One sample's state, set afresh by each sampleDocument. What is read does
// not depend on the measures counted, so one sample serves them all.
struct Sampler {
    TextReader* document = nullptr;
    MeasureSet measures;
    StopCheck stopCheck = nullptr;
    SampleCounts counts;                           // words, sentences and syllables, for every measure
    std::array<SampleCounts, measureCount> own{};  // what each measure's counting adds
    bool stop = false;
    bool readFailed = false;
    bool reject = false;
    bool terminatorSeen = false;
    std::string sentenceBuffer;
    uint8_t charsRead = 0;  // eight bits wide, as the limit of 252 implies
    int16_t continuationWords = 0;
    uint8_t lastChar = 0;
    int pollCountdown = 0;
    TextPosition end;  // where the sample stopped reading
    // Past the last stored byte the sample holds: the character read after a
    // sentence's last dot or dash and discarded is not one of them.
    int64_t keptEnd = 0;
    int64_t discardedAt = -1;  // of the character the last sentence discarded
};

// Words are runs of characters other than the space.
int16_t countWords(std::string_view text);
// The i-th word (1-based); empty when there is none.
std::string_view nthWord(std::string_view text, int16_t i);
int16_t syllablesIn(std::string_view word);
// Equal but for the case of the letters A-Z.
bool sameWord(std::string_view a, std::string_view b);

// Samples the document from where its reader stands, counting for each
// measure of the set. The stop check (none: never) can end the sampling
// early; a failed read ends it with ReadFailed.
SampleOutcome sampleDocument(Sampler& sampler, TextReader& document, MeasureSet measures,
                             StopCheck stopCheck = nullptr);
// A measure's counts from the last sample: the shared ones and its own.
SampleCounts countsFor(const Sampler& sampler, EvaluationKind kind);

}  // namespace verbomat
