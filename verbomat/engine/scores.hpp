// The counts of a complete sample turned into every measure's score, rating
// and category, and its advice, by the measure table's bands.
#pragma once

#include "verbomat/engine/measures.hpp"

#include <optional>
#include <string_view>

namespace verbomat {

// What the first band holding the value gives; none when no band holds it.
std::optional<int16_t> bandOf(std::span<const Band> bands, int16_t value);
std::string_view textBandOf(std::span<const TextBand> bands, int16_t value);

// The measure's score from the derived values.
int16_t scoreOf(const MeasureRow& row, const DerivedValues& derived);
std::string_view ratingFor(EvaluationKind kind, int16_t score);
std::string_view categoryFor(EvaluationKind kind, int16_t score);

void computeScores(const SampleCounts& counts, DerivedValues& derived, Scores& scores);
Advice adviceFor(EvaluationKind kind, const Scores& scores);

}  // namespace verbomat
