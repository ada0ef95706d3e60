/*
 * Clamps the values derived from a sample's counts and turns them into a score, rating and
 * category for each row of the measure table. computeScores fills the derived values in one pass,
 * then scores the rows through scoreOf in a second. Nothing is kept between calls, so adviceFor
 * needs the scores that computeScores has filled.
 */
#include "verbomat/engine/scores.hpp"

#include <algorithm>
#include <cmath>

namespace verbomat {

namespace {

// With upper 36, the inputs 0, 12 and 50 give 1, 12 and 36.
int16_t limited(int32_t value, int16_t upper) {
    if (value <= 0) return 1;
    return static_cast<int16_t>(std::min<int32_t>(value, upper));
}

// part / whole x 100 to the nearest whole number, halves away from zero.
int32_t percent(int16_t part, int16_t whole) {
    if (part == 0) return 0;
    // No int16_t limit exceeds this, so a zero whole ends up as the percentage's upper limit.
    if (whole == 0) return 32767;
    const double share = static_cast<double>(part) / static_cast<double>(whole);
    return static_cast<int32_t>(std::lround(share * 100.0));
}

}  // namespace

std::optional<int16_t> bandOf(std::span<const Band> bands, int16_t value) {
    for (const Band& band : bands) {
        if (value >= band.low && value <= band.high) return band.gives;
    }
    return std::nullopt;
}

std::string_view textBandOf(std::span<const TextBand> bands, int16_t value) {
    for (const TextBand& band : bands) {
        if (value >= band.low && value <= band.high) return band.text;
    }
    return {};
}

int16_t scoreOf(const MeasureRow& row, const DerivedValues& derived) {
    const ScoreLookup& lookup = row.score;
    const int16_t columnValue = derived.*lookup.columnValue;
    if (const std::optional<int16_t> replaced = bandOf(lookup.overrides, columnValue)) return *replaced;
    const std::optional<int16_t> r = bandOf(lookup.rowBands, derived.*lookup.rowValue);
    const std::optional<int16_t> c = bandOf(lookup.columnBands, columnValue);
    if (!r || !c) return 0;
    // The table is stored row by row: with 5 columns, row 2 and column 3 read entry 13. The bands
    // must give indexes from 0 that lie inside it.
    return lookup.table[static_cast<size_t>(*r * lookup.columns + *c)];
}

std::string_view ratingFor(EvaluationKind kind, int16_t score) { return textBandOf(rowOf(kind).ratings, score); }
std::string_view categoryFor(EvaluationKind kind, int16_t score) { return textBandOf(rowOf(kind).categories, score); }

void computeScores(const SampleCounts& counts, DerivedValues& derived, Scores& scores) {
    const int32_t syllables = counts.syllables;
    // Three per cent is added before the clamp: 140 syllables become 144, while 100 become 103 and
    // then 110.
    const int32_t adjusted = syllables + static_cast<int32_t>(std::lround(syllables * 0.03));
    derived.adjustedSyllables = static_cast<int16_t>(std::clamp<int32_t>(adjusted, 110, 255));
    // With no sentence of three words the length is meaningless; such a
    // sample is reported as rejected before it gets here.
    const int32_t length = counts.sentences > 0 ? counts.words / counts.sentences : 36;
    derived.averageSentenceLength = limited(length, 36);
    for (const MeasureRow& row : measureTable) {
        for (const Percentage& p : row.percentages) {
            derived.*p.value = limited(percent(counts.*p.part, counts.*p.whole), p.upper);
        }
    }
    // A separate loop, so a lookup can use a percentage that a later row fills.
    for (const MeasureRow& row : measureTable) {
        MeasureScore& result = scores[row.kind];
        result.score = scoreOf(row, derived);
        result.rating = textBandOf(row.ratings, result.score);
        result.category = textBandOf(row.categories, result.score);
    }
}

Advice adviceFor(EvaluationKind kind, const Scores& scores) {
    const MeasureRow& row = rowOf(kind);
    // A score equal to the limit gets the higher advice.
    return scores[kind].score < row.higherAdviceFrom ? row.lowerAdvice : row.higherAdvice;
}

}  // namespace verbomat
