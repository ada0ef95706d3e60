// The VERBOMAT comment of a complete evaluation: its pieces composed from the
// figures, then broken into the lines the report shows.
#pragma once

#include "verbomat/engine/evaluation.hpp"

#include <string>
#include <vector>

namespace verbomat {

constexpr size_t commentWidth = 68;
// The report has room for this many lines; the comment never needs more.
constexpr size_t commentRows = 7;

std::vector<std::string> commentPieces(EvaluationKind kind, const Evaluation& evaluation);
// Pieces joined and broken into lines of at most the width.
std::vector<std::string> breakLines(const std::vector<std::string>& pieces, size_t width);
// The comment's lines as the report shows them.
std::vector<std::string> composeComment(EvaluationKind kind, const Evaluation& evaluation);

}  // namespace verbomat
