// An evaluation from the Evaluate menu with its progress box and report, and
// the preview of a document just selected.
#pragma once

#include "verbomat/engine/evaluation.hpp"

namespace verbomat {

// The evaluation the report shows.
extern Evaluation report;

void evaluate(EvaluationKind kind);
void showReport(EvaluationKind kind);
void showSamplePreview();

}  // namespace verbomat
