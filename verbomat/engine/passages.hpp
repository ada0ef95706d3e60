// A whole document read as successive samples, its passages. Passage 1 is
// the sample the program rates; each next one starts on the stored byte
// after the last one its predecessor read, with fresh counts and a fresh
// sampler, so it is what sampling the document from that byte gives. The
// passages tile the stored bytes but for the character a sentence's last
// dot or dash discards, which belongs to neither side. One passage at a
// time is held, whatever the document's size.
#pragma once

#include "verbomat/engine/evaluation.hpp"

#include <array>
#include <cstdint>

namespace verbomat {

struct Passage {
    int32_t number = 0;     // 1-based
    TextPosition start;     // where its sampling began
    int64_t startByte = 0;  // offsets into the stored bytes, the end excluded
    int64_t endByte = 0;
    int64_t startLine = 1;  // 1-based: of its first and its last byte
    int64_t endLine = 1;
    Evaluations evaluations;
};

struct PassageSampler {
    TextReader* document = nullptr;
    MeasureSet measures;
    Sampler sampler;
    int32_t passagesRead = 0;
    bool ended = false;
};

// Begins the passages of a document whose reader was just attached at its
// start.
void startPassages(PassageSampler& passages, TextReader& document, MeasureSet measures);
// Samples the next passage into passage; false when the document has ended:
// at its end or a Ctrl-Z (a passage too short for a score is the last), or
// after a passage whose read failed.
bool nextPassage(PassageSampler& passages, Passage& passage);

constexpr int16_t highestScore = 100;

// One measure's scores over a document's complete passages.
struct PassageScores {
    int32_t passages = 0;  // every passage, scored or not
    int32_t complete = 0;
    int16_t lowest = 0;
    int32_t lowestPassage = 0;  // the first with the lowest score
    std::array<int32_t, highestScore + 1> passagesScoring{};
};

void addPassage(PassageScores& scores, const Passage& passage, EvaluationKind measure);
// The lower median of the complete passages' scores (0 when there is none).
int16_t medianOf(const PassageScores& scores);

}  // namespace verbomat
