/*
 * Samples the document once and derives every requested measure's result from that single pass.
 * The sampler holds the counts between sampling and scoring, so it must not be reused in between.
 */
#include "verbomat/engine/evaluation.hpp"

namespace verbomat {

Evaluations evaluateDocument(Sampler& sampler, TextReader& document, MeasureSet measures, StopCheck stopCheck) {
    SampleOutcome outcome = sampleDocument(sampler, document, measures, stopCheck);
    // Settled before the loop so that every measure gets the same outcome and computeScores never
    // sees a sample with zero sentences.
    if (outcome == SampleOutcome::Complete && sampler.counts.sentences == 0) outcome = SampleOutcome::Rejected;
    Evaluations results;
    for (const MeasureRow& row : measureTable) {
        Evaluation& result = results[indexOf(row.kind)];
        result.outcome = outcome;
        if (!measures.test(indexOf(row.kind))) continue;
        // Counts are filled in for a failed sample too; only the derived values and scores need a
        // complete one.
        result.counts = countsFor(sampler, row.kind);
        if (outcome == SampleOutcome::Complete) computeScores(result.counts, result.derived, result.scores);
    }
    return results;
}

Evaluation evaluateDocument(Sampler& sampler, TextReader& document, EvaluationKind kind, StopCheck stopCheck) {
    return evaluateDocument(sampler, document, only(kind), stopCheck)[indexOf(kind)];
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
