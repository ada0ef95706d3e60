#include "verbomat/engine/scores.hpp"

#include <algorithm>
#include <cmath>

namespace verbomat {

namespace {

constexpr int16_t readingEaseTable[8][8] = {
    {92, 90, 82, 76, 69, 62, 54, 48}, {89, 86, 80, 73, 66, 60, 52, 46}, {86, 82, 76, 70, 63, 56, 49, 43},
    {83, 79, 74, 66, 60, 54, 46, 40}, {80, 76, 69, 63, 56, 50, 43, 36}, {76, 72, 66, 59, 52, 46, 40, 32},
    {72, 68, 62, 56, 49, 41, 36, 28}, {68, 65, 59, 52, 46, 39, 32, 25}};

constexpr int16_t interestTable[5][5] = {
    {90, 85, 79, 71, 65}, {78, 72, 65, 59, 53}, {65, 59, 53, 47, 40}, {50, 44, 38, 32, 25}, {36, 29, 23, 17, 10}};

// Lowest value of each band, highest band first, with its text.
struct Band {
    int16_t from;
    std::string_view text;
};

constexpr Band readingEaseRatings[] = {{91, "Very Easy"},        {81, "Easy"},       {71, "Fairly Easy"},
                                       {61, "Standard"},         {51, "Fairly Difficult"}, {31, "Difficult"},
                                       {16, "Extremely Difficult"}, {0, "Ultra Difficult"}};
constexpr Band humanInterestRatings[] = {
    {61, "Dramatic"}, {41, "Very Interesting"}, {21, "Interesting"}, {11, "Mildly Interesting"}, {0, "Dull"}};
constexpr Band negativityRatings[] = {
    {55, "Affirmative"}, {33, "Mildly Affirmitive"}, {21, "Neutral"}, {12, "Mildly Negative"}, {0, "Negative"}};
constexpr Band readingEaseCategories[] = {
    {90, "Comic Book Level"}, {82, "Pulp Magazine Level"}, {72, "Time Magazine Level"},
    {62, "Reader's Digest Level"}, {52, "Literary Level"}, {42, "Scholarly Level"},
    {32, "Scientific Level"}, {16, "Pedantic Level"}, {0, "Ultra Pedantic Level"}};
constexpr Band humanInterestCategories[] = {{80, "Soap Opera Level"}, {60, "New Yorker Level"}, {40, "Digest Level"},
                                            {20, "Trade Level"},      {0, "Scientific Level"}};
constexpr Band negativityCategories[] = {{86, "Optimistic"},        {66, "Mostly Positive"}, {46, "Somewhat Negative"},
                                         {16, "Mostly Negative"},   {0, "Cynical"}};

template <size_t N>
std::string_view bandText(const Band (&bands)[N], int16_t score) {
    for (const Band& band : bands) {
        if (score >= band.from) return band.text;
    }
    return bands[N - 1].text;
}

int16_t limited(int32_t value, int16_t upper) {
    if (value <= 0) return 1;
    return static_cast<int16_t>(std::min<int32_t>(value, upper));
}

// part / whole x 100 to the nearest whole number, halves away from zero.
int32_t percent(int16_t part, int16_t whole) {
    if (part == 0) return 0;
    if (whole == 0) return 32767;
    const double share = static_cast<double>(part) / static_cast<double>(whole);
    return static_cast<int32_t>(std::lround(share * 100.0));
}

int syllableLevel(int16_t adjusted) {
    constexpr int16_t levelStarts[] = {128, 135, 143, 151, 159, 167, 176};
    int level = 1;
    for (const int16_t start : levelStarts) {
        if (adjusted >= start) ++level;
    }
    return level;
}

int sentenceLengthRow(int16_t length) {
    constexpr int16_t rowEnds[] = {8, 11, 14, 17, 21, 25, 29};
    int row = 0;
    for (const int16_t end : rowEnds) {
        if (length > end) ++row;
    }
    return row;
}

}  // namespace

std::string_view readingEaseRatingFor(int16_t score) { return bandText(readingEaseRatings, score); }
std::string_view humanInterestRatingFor(int16_t score) { return bandText(humanInterestRatings, score); }
std::string_view negativityRatingFor(int16_t score) { return bandText(negativityRatings, score); }
std::string_view readingEaseCategoryFor(int16_t score) { return bandText(readingEaseCategories, score); }
std::string_view humanInterestCategoryFor(int16_t score) { return bandText(humanInterestCategories, score); }
std::string_view negativityCategoryFor(int16_t score) { return bandText(negativityCategories, score); }

void computeScores(const SampleCounts& counts, DerivedValues& derived, Scores& scores) {
    const int32_t syllables = counts.syllables;
    const int32_t adjusted = syllables + static_cast<int32_t>(std::lround(syllables * 0.03));
    derived.adjustedSyllables = static_cast<int16_t>(std::clamp<int32_t>(adjusted, 110, 255));
    // With no sentence of three words the length is meaningless; the shell
    // reports such a sample as rejected before it gets here.
    const int32_t length = counts.sentences > 0 ? counts.words / counts.sentences : 36;
    derived.averageSentenceLength = limited(length, 36);
    derived.personalWordPercent = limited(percent(counts.personalWords, counts.words), 30);
    derived.personalSentencePercent = limited(percent(counts.personalSentences, counts.sentences), 100);
    derived.negativeWordPercent = limited(percent(counts.negativeWords, counts.words), 15);
    derived.negativeSentencePercent = limited(percent(counts.negativeSentences, counts.sentences), 100);

    const int level = syllableLevel(derived.adjustedSyllables);
    int16_t readingEase = readingEaseTable[sentenceLengthRow(derived.averageSentenceLength)][level - 1];
    if (level == 8) {
        if (derived.adjustedSyllables > 180) readingEase = 20;
        if (derived.adjustedSyllables > 195) readingEase = 15;
        if (derived.adjustedSyllables > 210) readingEase = 10;
        if (derived.adjustedSyllables > 225) readingEase = 5;
    }
    scores.readingEaseScore = readingEase;

    // Human Interest: the first column is the highest sentence percentage.
    const int16_t ps = derived.personalSentencePercent;
    const int humanColumn = ps >= 80 ? 0 : ps >= 60 ? 1 : ps >= 40 ? 2 : ps >= 20 ? 3 : 4;
    const int16_t pw = derived.personalWordPercent;
    const int humanRow = pw >= 15 ? 0 : pw >= 12 ? 1 : pw >= 8 ? 2 : pw >= 4 ? 3 : 4;
    scores.humanInterestScore = interestTable[humanRow][humanColumn];

    // Negativity: the first column is the lowest sentence percentage.
    const int16_t ns = derived.negativeSentencePercent;
    const int negativeColumn = ns >= 80 ? 4 : ns >= 60 ? 3 : ns >= 40 ? 2 : ns >= 20 ? 1 : 0;
    const int16_t nw = derived.negativeWordPercent;
    if (nw >= 11) {
        scores.negativityScore = 0;
    } else {
        const int negativeRow = nw >= 8 ? 4 : nw >= 6 ? 3 : nw >= 4 ? 2 : nw >= 2 ? 1 : 0;
        scores.negativityScore = interestTable[negativeRow][negativeColumn];
    }

    scores.readingEaseRating = readingEaseRatingFor(scores.readingEaseScore);
    scores.humanInterestRating = humanInterestRatingFor(scores.humanInterestScore);
    scores.negativityRating = negativityRatingFor(scores.negativityScore);
    scores.readingEaseCategory = readingEaseCategoryFor(scores.readingEaseScore);
    scores.humanInterestCategory = humanInterestCategoryFor(scores.humanInterestScore);
    scores.negativityCategory = negativityCategoryFor(scores.negativityScore);
}

Advice adviceFor(EvaluationKind kind, const Scores& scores) {
    switch (kind) {
        case EvaluationKind::ReadingEase:
            if (scores.readingEaseScore < 50) {
                return {{"  To increase readablity, break sentences into fewer and simpler ",
                         "structures, and use simpler words with fewer syllables."},
                        2};
            }
            return {{"  To target an audience of greater sophistication, compound ",
                     "sentences and use complex words with more syllables."},
                    2};
        case EvaluationKind::HumanInterest:
            if (scores.humanInterestScore < 50) {
                return {{"  To increase reader interest, use more first, second, and ",
                         "third person pronouns, and more quotes, questions, and exclamations."},
                        2};
            }
            return {{"  To reduce dramatic slant, use fewer first, second, and third ",
                     "person pronouns, and fewer quotes, questions, and exclamations."},
                    2};
        case EvaluationKind::Negativity:
            if (scores.negativityScore < 65) {
                return {{"Reduce negativity by substituting words like 'disinterested' ",
                         "for phrases like 'not interested,' substituting phrases like ",
                         "'please stay' for those like 'don't go,' and eliminatingthe word 'no'."},
                        3};
            }
            return {{"This is at or above the ", "65 % range of positivity, ",
                     "and is probably agreeable to the average reader."},
                    3};
    }
    return {};
}

Measure measureOf(EvaluationKind kind, const Scores& s) {
    switch (kind) {
        case EvaluationKind::ReadingEase: return {s.readingEaseScore, s.readingEaseRating, s.readingEaseCategory};
        case EvaluationKind::HumanInterest:
            return {s.humanInterestScore, s.humanInterestRating, s.humanInterestCategory};
        case EvaluationKind::Negativity: return {s.negativityScore, s.negativityRating, s.negativityCategory};
    }
    return {};
}

}  // namespace verbomat
