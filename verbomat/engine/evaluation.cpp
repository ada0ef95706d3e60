#include "verbomat/engine/evaluation.hpp"

#include "verbomat/engine/text_reader.hpp"

namespace verbomat {

Evaluation evaluateDocument(pc::dos::Handle document, EvaluationKind kind, StopCheck stopCheck) {
    // The reader's block is 64 KiB: one for the program, not one per call.
    static TextReader reader;
    attachReader(reader, document);
    Evaluation result;
    result.outcome = sampleDocument(reader, kind, result.counts, stopCheck);
    if (result.outcome == SampleOutcome::Complete && result.counts.sentences == 0) {
        result.outcome = SampleOutcome::Rejected;
    }
    if (result.outcome == SampleOutcome::Complete) computeScores(result.counts, result.derived, result.scores);
    return result;
}

std::string_view outcomeMessage(SampleOutcome outcome) {
    switch (outcome) {
        case SampleOutcome::Rejected: return "No Punctuation or not an ASCII file suitable for evaluation.";
        case SampleOutcome::TooShort: return "File sample less than 100 words.  Cannot Evaluate.";
        case SampleOutcome::Complete:
        case SampleOutcome::ReadFailed: break;
    }
    return {};
}

}  // namespace verbomat
