// One document evaluated by one measure: sampled, checked, scored. The
// full-screen program and the command-line report both evaluate through it.
#pragma once

#include "pc/dos.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"

#include <string_view>

namespace verbomat {

struct Evaluation {
    SampleOutcome outcome = SampleOutcome::TooShort;
    SampleCounts counts;
    DerivedValues derived;
    Scores scores;  // set for a complete sample only
};

// Samples the open document (the caller closes it) and scores a complete
// sample. A complete sample without a sentence of three words has no
// sentence length to rate, and is rejected. ReadFailed leaves the DOS error
// code pending.
Evaluation evaluateDocument(pc::dos::Handle document, EvaluationKind kind, StopCheck stopCheck = nullptr);

// The program's message for a sample that could not be rated: Rejected or
// TooShort (empty for the others).
std::string_view outcomeMessage(SampleOutcome outcome);

}  // namespace verbomat
