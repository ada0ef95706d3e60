#include "verbomat/engine/passages.hpp"

#include <algorithm>

namespace verbomat {

void startPassages(PassageSampler& passages, TextReader& document, MeasureSet measures) {
    passages.document = &document;
    passages.measures = measures;
    passages.passagesRead = 0;
    passages.ended = false;
    countLines(document);
}

bool nextPassage(PassageSampler& passages, Passage& passage) {
    if (passages.ended) return false;
    TextReader& document = *passages.document;
    // A line feed owed for the Linux line end whose carriage return the last
    // sentence discarded is the next passage's no more than its own.
    dropOwedBytes(document);
    // Passage 1 is the sample, even of an empty document.
    if (passages.passagesRead > 0 && atTextEnd(document)) {
        passages.ended = true;
        return false;
    }
    atTextEnd(document);  // the first byte in the block, for its line
    passage.number = ++passages.passagesRead;
    passage.start = positionOf(document);
    passage.startByte = passage.start.offset;
    passage.startLine = lineAt(document, passage.startByte);
    passage.evaluations = evaluateDocument(passages.sampler, document, passages.measures);
    passage.endByte = passages.sampler.keptEnd;
    passage.endLine = passage.endByte > passage.startByte ? lineAt(document, passage.endByte - 1) : passage.startLine;
    // Short of 100 words only when the document ended (no stop check asks
    // for an end here).
    const SampleOutcome outcome = passage.evaluations[0].outcome;
    if (outcome == SampleOutcome::TooShort || outcome == SampleOutcome::ReadFailed) passages.ended = true;
    return true;
}

void addPassage(PassageScores& scores, const Passage& passage, EvaluationKind measure) {
    ++scores.passages;
    const Evaluation& e = passage.evaluations[indexOf(measure)];
    if (e.outcome != SampleOutcome::Complete) return;
    const int16_t score = std::clamp<int16_t>(e.scores[measure].score, 0, highestScore);
    if (scores.complete == 0 || score < scores.lowest) {
        scores.lowest = score;
        scores.lowestPassage = passage.number;
    }
    ++scores.complete;
    ++scores.passagesScoring[static_cast<size_t>(score)];
}

int16_t medianOf(const PassageScores& scores) {
    if (scores.complete == 0) return 0;
    // The lower median: the score of the ((n + 1) div 2)-th lowest.
    const int32_t wanted = (scores.complete + 1) / 2;
    int32_t seen = 0;
    for (int16_t score = 0; score <= highestScore; ++score) {
        seen += scores.passagesScoring[static_cast<size_t>(score)];
        if (seen >= wanted) return score;
    }
    return highestScore;
}

}  // namespace verbomat
