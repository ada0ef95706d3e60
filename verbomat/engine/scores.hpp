// The counts of a complete sample turned into the three scores, their
// ratings, categories and advice, by fixed tables.
#pragma once

#include "verbomat/engine/sampler.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace verbomat {

struct DerivedValues {
    int16_t adjustedSyllables = 110;
    int16_t averageSentenceLength = 1;
    int16_t personalWordPercent = 1;
    int16_t personalSentencePercent = 1;
    int16_t negativeWordPercent = 1;
    int16_t negativeSentencePercent = 1;
};

struct Scores {
    int16_t readingEaseScore = 0;
    int16_t humanInterestScore = 0;
    int16_t negativityScore = 0;
    std::string_view readingEaseRating;
    std::string_view humanInterestRating;
    std::string_view negativityRating;
    std::string_view readingEaseCategory;
    std::string_view humanInterestCategory;
    std::string_view negativityCategory;
};

// The closing sentences of the comment, as the pieces it joins.
struct Advice {
    std::array<std::string_view, 3> pieces{};
    int16_t count = 0;
};

// The score, rating and category of one measure.
struct Measure {
    int16_t score = 0;
    std::string_view rating;
    std::string_view category;
};

Measure measureOf(EvaluationKind kind, const Scores& scores);

void computeScores(const SampleCounts& counts, DerivedValues& derived, Scores& scores);
Advice adviceFor(EvaluationKind kind, const Scores& scores);

std::string_view readingEaseRatingFor(int16_t score);
std::string_view humanInterestRatingFor(int16_t score);
std::string_view negativityRatingFor(int16_t score);
std::string_view readingEaseCategoryFor(int16_t score);
std::string_view humanInterestCategoryFor(int16_t score);
std::string_view negativityCategoryFor(int16_t score);

}  // namespace verbomat
