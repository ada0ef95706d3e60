// The measures, one row each: the names the program shows and takes, the
// counting a sample needs for the measure, the bands and table its score
// comes from, its rating and category texts and its advice. Everything that
// lists or shows the measures reads this table.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verbomat {

// The order of the items in the Evaluate menu.
enum class EvaluationKind : int16_t { ReadingEase = 0, HumanInterest = 1, Negativity = 2 };
constexpr size_t measureCount = 3;
constexpr size_t indexOf(EvaluationKind kind) { return static_cast<size_t>(kind); }

struct SampleCounts {
    int16_t words = 0;
    int16_t sentences = 0;
    int16_t syllables = 0;
    int16_t personalWords = 0;
    int16_t personalSentences = 0;
    int16_t negativeWords = 0;
    int16_t negativeSentences = 0;
};

struct DerivedValues {
    int16_t adjustedSyllables = 110;
    int16_t averageSentenceLength = 1;
    int16_t personalWordPercent = 1;
    int16_t personalSentencePercent = 1;
    int16_t negativeWordPercent = 1;
    int16_t negativeSentencePercent = 1;
};

// A count or a derived value by the name the JSON report gives it.
struct CountField {
    std::string_view name;
    int16_t SampleCounts::*count;
};
struct DerivedField {
    std::string_view name;
    int16_t DerivedValues::*value;
};

constexpr CountField countFields[] = {
    {"words", &SampleCounts::words},
    {"sentences", &SampleCounts::sentences},
    {"syllables", &SampleCounts::syllables},
    {"personal_words", &SampleCounts::personalWords},
    {"personal_sentences", &SampleCounts::personalSentences},
    {"negative_words", &SampleCounts::negativeWords},
    {"negative_sentences", &SampleCounts::negativeSentences},
};
constexpr DerivedField derivedFields[] = {
    {"adjusted_syllables", &DerivedValues::adjustedSyllables},
    {"words_per_sentence", &DerivedValues::averageSentenceLength},
};

// One measure's result.
struct MeasureScore {
    int16_t score = 0;
    std::string_view rating;
    std::string_view category;
};

// Every measure's result, indexed by the measure.
struct Scores {
    std::array<MeasureScore, measureCount> of{};
    MeasureScore& operator[](EvaluationKind kind) { return of[indexOf(kind)]; }
    const MeasureScore& operator[](EvaluationKind kind) const { return of[indexOf(kind)]; }
};

// A band of a value, both ends included, and what it gives: a row or column
// of a score table (0-based), or a score.
struct Band {
    int16_t low;
    int16_t high;
    int16_t gives;
};
struct TextBand {
    int16_t low;
    int16_t high;
    std::string_view text;
};

// part / whole x 100, rounded, limited to 1 ... upper.
struct Percentage {
    int16_t DerivedValues::*value;
    int16_t SampleCounts::*part;
    int16_t SampleCounts::*whole;
    int16_t upper;
};

// The score: the table's entry at the row of one derived value's band and
// the column of another's. A value in no row band scores 0; a column value
// in an override band scores what that band gives instead of the table.
struct ScoreLookup {
    int16_t DerivedValues::*rowValue;
    std::span<const Band> rowBands;
    int16_t DerivedValues::*columnValue;
    std::span<const Band> columnBands;
    std::span<const int16_t> table;  // row after row
    int16_t columns;
    std::span<const Band> overrides;
};

// The closing sentences of the comment, as the pieces it joins.
struct Advice {
    std::array<std::string_view, 3> pieces{};
    int16_t count = 0;
};

// Adds what one sentence holds for the measure (its words and syllables are
// counted for every measure). The sentence is the buffer as read, control
// and high characters removed.
using SentenceCount = void (*)(std::string_view sentence, SampleCounts& counts);
// The comment's opening pieces, before the advice.
using CommentOpening = std::vector<std::string> (*)(const SampleCounts& counts, const DerivedValues& derived,
                                                    const MeasureScore& result);

struct MeasureRow {
    EvaluationKind kind;
    std::string_view name;      // on the command line and in JSON
    std::string_view label;     // the title page and the report's column
    std::string_view menuItem;  // the Evaluate menu's item
    std::string_view heading;   // the report screen's, after the document's name
    SentenceCount count;        // none: words and syllables only
    std::span<const Percentage> percentages;
    ScoreLookup score;
    std::span<const TextBand> ratings;
    std::span<const TextBand> categories;
    int16_t higherAdviceFrom;  // a score from this on gets the second advice
    Advice lowerAdvice;
    Advice higherAdvice;
    CommentOpening comment;
};

// The counting of the measures beyond words and syllables.
void countPersonal(std::string_view sentence, SampleCounts& counts);
void countNegative(std::string_view sentence, SampleCounts& counts);
// The opening pieces of each measure's comment.
std::vector<std::string> readingEaseComment(const SampleCounts& counts, const DerivedValues& derived,
                                            const MeasureScore& result);
std::vector<std::string> humanInterestComment(const SampleCounts& counts, const DerivedValues& derived,
                                              const MeasureScore& result);
std::vector<std::string> negativityComment(const SampleCounts& counts, const DerivedValues& derived,
                                           const MeasureScore& result);

namespace bands {

// Rows: sentence length; columns: syllable level.
constexpr int16_t readingEaseTable[] = {92, 90, 82, 76, 69, 62, 54, 48,  //
                                        89, 86, 80, 73, 66, 60, 52, 46,  //
                                        86, 82, 76, 70, 63, 56, 49, 43,  //
                                        83, 79, 74, 66, 60, 54, 46, 40,  //
                                        80, 76, 69, 63, 56, 50, 43, 36,  //
                                        76, 72, 66, 59, 52, 46, 40, 32,  //
                                        72, 68, 62, 56, 49, 41, 36, 28,  //
                                        68, 65, 59, 52, 46, 39, 32, 25};
constexpr Band sentenceLengthRows[] = {{1, 8, 0},   {9, 11, 1},  {12, 14, 2}, {15, 17, 3},
                                       {18, 21, 4}, {22, 25, 5}, {26, 29, 6}, {30, 36, 7}};
constexpr Band syllableLevels[] = {{110, 127, 0}, {128, 134, 1}, {135, 142, 2}, {143, 150, 3},
                                   {151, 158, 4}, {159, 166, 5}, {167, 175, 6}, {176, 255, 7}};
// At the last level the entry gives way to these; 176-180 keeps it.
constexpr Band longWordScores[] = {{181, 195, 20}, {196, 210, 15}, {211, 225, 10}, {226, 255, 5}};

// Shared by Human Interest and Negativity.
constexpr int16_t interestTable[] = {90, 85, 79, 71, 65,  //
                                     78, 72, 65, 59, 53,  //
                                     65, 59, 53, 47, 40,  //
                                     50, 44, 38, 32, 25,  //
                                     36, 29, 23, 17, 10};
// Human Interest: the first column is the highest sentence percentage.
constexpr Band personalSentenceColumns[] = {{80, 100, 0}, {60, 79, 1}, {40, 59, 2}, {20, 39, 3}, {0, 19, 4}};
constexpr Band personalWordRows[] = {{15, 30, 0}, {12, 14, 1}, {8, 11, 2}, {4, 7, 3}, {0, 3, 4}};
// Negativity: the first column is the lowest sentence percentage; from 11
// negative words in a hundred no row applies.
constexpr Band negativeSentenceColumns[] = {{0, 19, 0}, {20, 39, 1}, {40, 59, 2}, {60, 79, 3}, {80, 100, 4}};
constexpr Band negativeWordRows[] = {{0, 1, 0}, {2, 3, 1}, {4, 5, 2}, {6, 7, 3}, {8, 10, 4}};

constexpr Percentage personalPercentages[] = {
    {&DerivedValues::personalWordPercent, &SampleCounts::personalWords, &SampleCounts::words, 30},
    {&DerivedValues::personalSentencePercent, &SampleCounts::personalSentences, &SampleCounts::sentences, 100}};
constexpr Percentage negativePercentages[] = {
    {&DerivedValues::negativeWordPercent, &SampleCounts::negativeWords, &SampleCounts::words, 15},
    {&DerivedValues::negativeSentencePercent, &SampleCounts::negativeSentences, &SampleCounts::sentences, 100}};

constexpr TextBand readingEaseRatings[] = {
    {91, 100, "Very Easy"},       {81, 90, "Easy"},      {71, 80, "Fairly Easy"},         {61, 70, "Standard"},
    {51, 60, "Fairly Difficult"}, {31, 50, "Difficult"}, {16, 30, "Extremely Difficult"}, {0, 15, "Ultra Difficult"}};
constexpr TextBand humanInterestRatings[] = {{0, 10, "Dull"},
                                             {11, 20, "Mildly Interesting"},
                                             {21, 40, "Interesting"},
                                             {41, 60, "Very Interesting"},
                                             {61, 100, "Dramatic"}};
constexpr TextBand negativityRatings[] = {{55, 100, "Affirmative"},
                                          {33, 54, "Mildly Affirmitive"},
                                          {21, 32, "Neutral"},
                                          {12, 20, "Mildly Negative"},
                                          {0, 11, "Negative"}};
constexpr TextBand readingEaseCategories[] = {
    {90, 100, "Comic Book Level"},     {82, 89, "Pulp Magazine Level"}, {72, 81, "Time Magazine Level"},
    {62, 71, "Reader's Digest Level"}, {52, 61, "Literary Level"},      {42, 51, "Scholarly Level"},
    {32, 41, "Scientific Level"},      {16, 31, "Pedantic Level"},      {0, 15, "Ultra Pedantic Level"}};
constexpr TextBand humanInterestCategories[] = {{0, 19, "Scientific Level"},
                                                {20, 39, "Trade Level"},
                                                {40, 59, "Digest Level"},
                                                {60, 79, "New Yorker Level"},
                                                {80, 100, "Soap Opera Level"}};
constexpr TextBand negativityCategories[] = {{86, 100, "Optimistic"},
                                             {66, 85, "Mostly Positive"},
                                             {46, 65, "Somewhat Negative"},
                                             {16, 45, "Mostly Negative"},
                                             {0, 15, "Cynical"}};

}  // namespace bands

constexpr std::array<MeasureRow, measureCount> measureTable{{
    {EvaluationKind::ReadingEase,
     "reading-ease",
     "Reading Ease",
     " Reading Ease   ",
     " Flesch Reading Ease",
     nullptr,
     {},
     {&DerivedValues::averageSentenceLength, bands::sentenceLengthRows, &DerivedValues::adjustedSyllables,
      bands::syllableLevels, bands::readingEaseTable, 8, bands::longWordScores},
     bands::readingEaseRatings,
     bands::readingEaseCategories,
     50,
     {{"  To increase readablity, break sentences into fewer and simpler ",
       "structures, and use simpler words with fewer syllables."},
      2},
     {{"  To target an audience of greater sophistication, compound ",
       "sentences and use complex words with more syllables."},
      2},
     readingEaseComment},
    {EvaluationKind::HumanInterest,
     "human-interest",
     "Human Interest",
     " Human Interest ",
     " Flesch Human Interest",
     countPersonal,
     bands::personalPercentages,
     {&DerivedValues::personalWordPercent,
      bands::personalWordRows,
      &DerivedValues::personalSentencePercent,
      bands::personalSentenceColumns,
      bands::interestTable,
      5,
      {}},
     bands::humanInterestRatings,
     bands::humanInterestCategories,
     50,
     {{"  To increase reader interest, use more first, second, and ",
       "third person pronouns, and more quotes, questions, and exclamations."},
      2},
     {{"  To reduce dramatic slant, use fewer first, second, and third ",
       "person pronouns, and fewer quotes, questions, and exclamations."},
      2},
     humanInterestComment},
    {EvaluationKind::Negativity,
     "negativity",
     "Negativity",
     " Negativity     ",
     " Approximate Negativity",
     countNegative,
     bands::negativePercentages,
     {&DerivedValues::negativeWordPercent,
      bands::negativeWordRows,
      &DerivedValues::negativeSentencePercent,
      bands::negativeSentenceColumns,
      bands::interestTable,
      5,
      {}},
     bands::negativityRatings,
     bands::negativityCategories,
     65,
     {{"Reduce negativity by substituting words like 'disinterested' ",
       "for phrases like 'not interested,' substituting phrases like ",
       "'please stay' for those like 'don't go,' and eliminatingthe word 'no'."},
      3},
     {{"This is at or above the ", "65 % range of positivity, ", "and is probably agreeable to the average reader."},
      3},
     negativityComment},
}};

constexpr bool rowsInKindOrder() {
    for (size_t i = 0; i < measureTable.size(); ++i) {
        if (indexOf(measureTable[i].kind) != i) return false;
    }
    return true;
}
static_assert(rowsInKindOrder(), "the measure table is indexed by the measure");

constexpr const MeasureRow& rowOf(EvaluationKind kind) { return measureTable[indexOf(kind)]; }

// The measures a sample counts for.
using MeasureSet = std::bitset<measureCount>;
inline MeasureSet only(EvaluationKind kind) { return MeasureSet{}.set(indexOf(kind)); }
inline MeasureSet allMeasures() { return MeasureSet{}.set(); }

}  // namespace verbomat
