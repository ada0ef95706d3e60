// An evaluation from the Evaluate menu with its progress box and report, and
// the preview of a document just selected.
#pragma once

#include "verbomat/engine/sampler.hpp"
#include "verbomat/engine/scores.hpp"

#include <string>
#include <vector>

namespace verbomat {

struct ReportState {
    SampleCounts counts;
    DerivedValues derived;
    Scores scores;
};

extern ReportState report;

constexpr size_t commentWidth = 68;

void evaluate(EvaluationKind kind);
void showReport(EvaluationKind kind);
std::vector<std::string> commentPieces(EvaluationKind kind);
// Pieces joined and broken into lines of at most the width.
std::vector<std::string> breakLines(const std::vector<std::string>& pieces, size_t width);
std::vector<std::string> composeComment(EvaluationKind kind);
void showSamplePreview();

}  // namespace verbomat
