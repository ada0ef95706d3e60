// One document evaluated: sampled once, checked, and scored for each measure
// asked. The full-screen program and the command-line report both evaluate
// through it.
#pragma once

#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"

#include <array>
#include <string_view>

namespace verbomat {

struct Evaluation {
    SampleOutcome outcome = SampleOutcome::TooShort;
    SampleCounts counts;  // the shared counts and the measure's own
    DerivedValues derived;
    Scores scores;  // set for a complete sample only
};

using Evaluations = std::array<Evaluation, measureCount>;

// Samples the document from where its reader stands and scores a complete
// sample for each measure of the set (the others get the outcome alone). A complete
// sample without a sentence of three words has no sentence length to rate,
// and is rejected. ReadFailed leaves the source's error for the caller.
Evaluations evaluateDocument(Sampler& sampler, TextReader& document, MeasureSet measures,
                             StopCheck stopCheck = nullptr);
Evaluation evaluateDocument(Sampler& sampler, TextReader& document, EvaluationKind kind, StopCheck stopCheck = nullptr);

// The program's message for a sample that could not be rated: Rejected or
// TooShort (empty for the others).
std::string_view outcomeMessage(SampleOutcome outcome);

}  // namespace verbomat
