// Derived values, scores, ratings and categories at their band edges, the
// advice thresholds and the comment's line breaking.
#include "verbomat/engine/scores.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/shell/report.hpp"

#include <gtest/gtest.h>

namespace verbomat {
namespace {

struct ReadingCase {
    SampleCounts counts;
    int16_t adjustedSyllables;
    int16_t averageSentenceLength;
    int16_t score;
    std::string_view rating;
    std::string_view category;
};

TEST(Scores, ReadingEase) {
    const ReadingCase cases[] = {
        {{100, 10, 140}, 144, 10, 73, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 100}, 110, 10, 89, "Easy", "Pulp Magazine Level"},
        {{100, 10, 250}, 255, 10, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 1, 250}, 255, 36, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 2, 100}, 110, 36, 68, "Standard", "Reader's Digest Level"},
        {{100, 13, 121}, 125, 7, 92, "Very Easy", "Comic Book Level"},
        {{100, 13, 124}, 128, 7, 90, "Easy", "Comic Book Level"},
        // Syllable level 8 keeps its entry up to 180, then the steps take over.
        {{100, 10, 171}, 176, 10, 46, "Difficult", "Scholarly Level"},
        {{100, 10, 175}, 180, 10, 46, "Difficult", "Scholarly Level"},
        {{100, 10, 176}, 181, 10, 20, "Extremely Difficult", "Pedantic Level"},
        {{100, 10, 190}, 196, 10, 15, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 10, 205}, 211, 10, 10, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 10, 219}, 226, 10, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 11, 100}, 110, 9, 89, "Easy", "Pulp Magazine Level"},
        {{100, 12, 100}, 110, 8, 92, "Very Easy", "Comic Book Level"},
        {{108, 3, 100}, 110, 36, 68, "Standard", "Reader's Digest Level"},
    };
    for (const ReadingCase& c : cases) {
        DerivedValues derived;
        Scores scores;
        computeScores(c.counts, derived, scores);
        const std::string where = std::to_string(c.counts.syllables) + " syllables, " +
                                  std::to_string(c.counts.sentences) + " sentences";
        EXPECT_EQ(derived.adjustedSyllables, c.adjustedSyllables) << where;
        EXPECT_EQ(derived.averageSentenceLength, c.averageSentenceLength) << where;
        EXPECT_EQ(scores.readingEaseScore, c.score) << where;
        EXPECT_EQ(scores.readingEaseRating, c.rating) << where;
        EXPECT_EQ(scores.readingEaseCategory, c.category) << where;
    }
}

struct InterestCase {
    SampleCounts counts;
    int16_t wordPercent;
    int16_t sentencePercent;
    int16_t human;
    int16_t negativity;
};

TEST(Scores, HumanInterestAndNegativity) {
    // The same counts feed both measures: {words, sentences, syllables,
    // personal words, personal sentences, negative words, negative sentences}.
    const InterestCase cases[] = {
        {{100, 10, 140, 0, 0, 0, 0}, 1, 1, 10, 90},
        {{100, 10, 140, 15, 8, 15, 8}, 15, 80, 90, 0},
        {{100, 10, 140, 14, 7, 10, 8}, 14, 70, 72, 10},
        {{100, 10, 140, 12, 6, 8, 6}, 12, 60, 72, 17},
        {{100, 10, 140, 11, 5, 7, 5}, 11, 50, 53, 38},
        {{100, 10, 140, 8, 4, 6, 4}, 8, 40, 53, 38},
        {{100, 10, 140, 7, 3, 5, 3}, 7, 30, 32, 59},
        {{100, 10, 140, 4, 2, 4, 2}, 4, 20, 32, 59},
        {{100, 10, 140, 3, 8, 3, 1}, 3, 80, 36, 78},
        {{100, 10, 140, 1, 0, 2, 0}, 1, 1, 10, 78},
        {{100, 10, 140, 40, 25, 11, 25}, 30, 100, 90, 0},
        {{100, 10, 140, 0, 0, 1, 2}, 1, 1, 10, 85},
        {{100, 10, 140, 0, 0, 12, 1}, 1, 1, 10, 0},
    };
    for (const InterestCase& c : cases) {
        DerivedValues derived;
        Scores scores;
        computeScores(c.counts, derived, scores);
        const std::string where = "personal " + std::to_string(c.counts.personalWords) + "/" +
                                  std::to_string(c.counts.personalSentences) + ", negative " +
                                  std::to_string(c.counts.negativeWords) + "/" +
                                  std::to_string(c.counts.negativeSentences);
        EXPECT_EQ(derived.personalWordPercent, c.wordPercent) << where;
        EXPECT_EQ(derived.personalSentencePercent, c.sentencePercent) << where;
        EXPECT_EQ(scores.humanInterestScore, c.human) << where;
        EXPECT_EQ(scores.negativityScore, c.negativity) << where;
    }
}

TEST(Scores, RatingAndCategoryBandEdges) {
    using Lookup = std::string_view (*)(int16_t);
    struct Edge {
        Lookup lookup;
        int16_t score;
        std::string_view text;
    };
    const Edge edges[] = {
        {readingEaseRatingFor, 100, "Very Easy"},          {readingEaseRatingFor, 91, "Very Easy"},
        {readingEaseRatingFor, 90, "Easy"},                {readingEaseRatingFor, 81, "Easy"},
        {readingEaseRatingFor, 80, "Fairly Easy"},         {readingEaseRatingFor, 71, "Fairly Easy"},
        {readingEaseRatingFor, 70, "Standard"},            {readingEaseRatingFor, 61, "Standard"},
        {readingEaseRatingFor, 60, "Fairly Difficult"},    {readingEaseRatingFor, 51, "Fairly Difficult"},
        {readingEaseRatingFor, 50, "Difficult"},           {readingEaseRatingFor, 31, "Difficult"},
        {readingEaseRatingFor, 30, "Extremely Difficult"}, {readingEaseRatingFor, 16, "Extremely Difficult"},
        {readingEaseRatingFor, 15, "Ultra Difficult"},     {readingEaseRatingFor, 0, "Ultra Difficult"},
        {humanInterestRatingFor, 0, "Dull"},               {humanInterestRatingFor, 10, "Dull"},
        {humanInterestRatingFor, 11, "Mildly Interesting"}, {humanInterestRatingFor, 20, "Mildly Interesting"},
        {humanInterestRatingFor, 21, "Interesting"},       {humanInterestRatingFor, 40, "Interesting"},
        {humanInterestRatingFor, 41, "Very Interesting"},  {humanInterestRatingFor, 60, "Very Interesting"},
        {humanInterestRatingFor, 61, "Dramatic"},          {humanInterestRatingFor, 100, "Dramatic"},
        {negativityRatingFor, 100, "Affirmative"},         {negativityRatingFor, 55, "Affirmative"},
        {negativityRatingFor, 54, "Mildly Affirmitive"},   {negativityRatingFor, 33, "Mildly Affirmitive"},
        {negativityRatingFor, 32, "Neutral"},              {negativityRatingFor, 21, "Neutral"},
        {negativityRatingFor, 20, "Mildly Negative"},      {negativityRatingFor, 12, "Mildly Negative"},
        {negativityRatingFor, 11, "Negative"},             {negativityRatingFor, 0, "Negative"},
        {readingEaseCategoryFor, 90, "Comic Book Level"},  {readingEaseCategoryFor, 89, "Pulp Magazine Level"},
        {readingEaseCategoryFor, 82, "Pulp Magazine Level"}, {readingEaseCategoryFor, 81, "Time Magazine Level"},
        {readingEaseCategoryFor, 72, "Time Magazine Level"}, {readingEaseCategoryFor, 71, "Reader's Digest Level"},
        {readingEaseCategoryFor, 62, "Reader's Digest Level"}, {readingEaseCategoryFor, 61, "Literary Level"},
        {readingEaseCategoryFor, 52, "Literary Level"},    {readingEaseCategoryFor, 51, "Scholarly Level"},
        {readingEaseCategoryFor, 42, "Scholarly Level"},   {readingEaseCategoryFor, 41, "Scientific Level"},
        {readingEaseCategoryFor, 32, "Scientific Level"},  {readingEaseCategoryFor, 31, "Pedantic Level"},
        {readingEaseCategoryFor, 16, "Pedantic Level"},    {readingEaseCategoryFor, 15, "Ultra Pedantic Level"},
        {humanInterestCategoryFor, 19, "Scientific Level"}, {humanInterestCategoryFor, 20, "Trade Level"},
        {humanInterestCategoryFor, 39, "Trade Level"},     {humanInterestCategoryFor, 40, "Digest Level"},
        {humanInterestCategoryFor, 59, "Digest Level"},    {humanInterestCategoryFor, 60, "New Yorker Level"},
        {humanInterestCategoryFor, 79, "New Yorker Level"}, {humanInterestCategoryFor, 80, "Soap Opera Level"},
        {negativityCategoryFor, 86, "Optimistic"},         {negativityCategoryFor, 85, "Mostly Positive"},
        {negativityCategoryFor, 66, "Mostly Positive"},    {negativityCategoryFor, 65, "Somewhat Negative"},
        {negativityCategoryFor, 46, "Somewhat Negative"},  {negativityCategoryFor, 45, "Mostly Negative"},
        {negativityCategoryFor, 16, "Mostly Negative"},    {negativityCategoryFor, 15, "Cynical"},
    };
    for (const Edge& e : edges) EXPECT_EQ(e.lookup(e.score), e.text) << e.score << " should be " << e.text;
}

TEST(Scores, AdviceThresholds) {
    Scores scores;
    scores.readingEaseScore = 49;
    EXPECT_EQ(adviceFor(EvaluationKind::ReadingEase, scores).pieces[0].substr(0, 20), "  To increase readab");
    scores.readingEaseScore = 50;
    EXPECT_EQ(adviceFor(EvaluationKind::ReadingEase, scores).pieces[0].substr(0, 20), "  To target an audie");
    scores.humanInterestScore = 49;
    EXPECT_EQ(adviceFor(EvaluationKind::HumanInterest, scores).pieces[0].substr(0, 20), "  To increase reader");
    scores.humanInterestScore = 50;
    EXPECT_EQ(adviceFor(EvaluationKind::HumanInterest, scores).pieces[0].substr(0, 20), "  To reduce dramatic");
    scores.negativityScore = 64;
    EXPECT_EQ(adviceFor(EvaluationKind::Negativity, scores).pieces[0].substr(0, 20), "Reduce negativity by");
    scores.negativityScore = 65;
    const Advice positive = adviceFor(EvaluationKind::Negativity, scores);
    EXPECT_EQ(positive.count, 3);
    EXPECT_EQ(positive.pieces[1], "65 % range of positivity, ");
}

TEST(Comment, ReadingEaseBreaksIntoSixLines) {
    report = Evaluation{};
    report.counts.sentences = 12;
    report.derived.adjustedSyllables = 150;
    report.derived.averageSentenceLength = 9;
    report.scores.readingEaseScore = 73;
    report.scores.readingEaseRating = "Fairly Easy";
    report.scores.readingEaseCategory = "Time Magazine Level";
    const std::vector<std::string> lines = composeComment(EvaluationKind::ReadingEase, report);
    const std::vector<std::string> expected = {
        "   The selected sample contained 12 sentences and 150 syllables, ",
        "averaging 9 words per sentence.  It is rated Fairly Easy in an ",
        "eight element range from Very Easy to Ultra Difficult.  It falls ",
        "into the category of material written at the Time Magazine Level.  ",
        "To target an audience of greater sophistication, compound ",
        "sentences and use complex words with more syllables.",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Comment, OnePersonalWordAndSentence) {
    report = Evaluation{};
    report.counts.personalWords = 1;
    report.counts.personalSentences = 1;
    report.scores.humanInterestScore = 36;
    report.scores.humanInterestRating = "Interesting";
    report.scores.humanInterestCategory = "Trade Level";
    std::string joined;
    for (const std::string& line : composeComment(EvaluationKind::HumanInterest, report)) joined += line;
    EXPECT_NE(joined.find("contained 1 personal word and 1 personal sentence.  It is rated Interesting"),
              std::string::npos)
        << joined;
}

TEST(Comment, LongestNegativityCommentFitsTheBox) {
    report = Evaluation{};
    report.counts.negativeWords = 12;
    report.counts.negativeSentences = 12;
    report.scores.negativityScore = 0;
    report.scores.negativityRating = "Mildly Affirmitive";
    report.scores.negativityCategory = "Somewhat Negative";
    const std::vector<std::string> lines = composeComment(EvaluationKind::Negativity, report);
    EXPECT_LE(lines.size(), 7u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), commentWidth);
}

TEST(Comment, LineBreakingRules) {
    // Exactly the width: the whole buffer is the line.
    EXPECT_EQ(breakLines({std::string(10, 'a')}, 10), (std::vector<std::string>{std::string(10, 'a')}));
    // No space in the first width - 1 characters: the first width characters.
    EXPECT_EQ(breakLines({std::string(12, 'a')}, 10), (std::vector<std::string>{std::string(10, 'a'), "aa"}));
    // Spaces at width - 1 and width: the line takes both.
    EXPECT_EQ(breakLines({"aaaaaaaa  bb"}, 10), (std::vector<std::string>{"aaaaaaaa  ", "bb"}));
    // Leading spaces of a following line stay.
    EXPECT_EQ(breakLines({"aaa bbbbbb  cc"}, 10), (std::vector<std::string>{"aaa ", "bbbbbb  cc"}));
}

}  // namespace
}  // namespace verbomat
