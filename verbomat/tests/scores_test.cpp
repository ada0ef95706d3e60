// Derived values, scores, ratings and categories at their band edges, the
// advice thresholds and the comment's line breaking.
#include "verbomat/engine/scores.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/shell/report.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace verbomat {
namespace {

// One row of the table: the input counts and the values expected from them. The counts are filled
// by position and the rows list only three of them, so members left out of the braces get their
// defaults. Reordering the members of SampleCounts would silently change what each row tests.
struct ReadingCase {
    SampleCounts counts;
    int16_t adjustedSyllables;
    int16_t averageSentenceLength;
    int16_t score;
    std::string_view rating;
    std::string_view category;
};

// The rows agree with syllables raised by 3 percent, rounded and held between 110 and 255: 153
// gives 157.59, listed as 158, while 100 is lifted to 110 and 250 held at 255. Sentence length is
// words over sentences with the fraction dropped and a ceiling of 36: 100 words in 8 sentences
// give 12, in 2 sentences 36. The score follows from these two derived values, so one syllable can
// move it a whole level: 153 syllables score 66, 154 score 60.
TEST(Scores, ReadingEase) {
    // {words, sentences, syllables}, worked out from the definitions: the
    // document's examples first, then each syllable level's edges at 9-11
    // words a sentence, and each sentence-length band's edges at level 1.
    const ReadingCase cases[] = {
        {{100, 10, 140}, 144, 10, 73, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 100}, 110, 10, 89, "Easy", "Pulp Magazine Level"},
        {{100, 10, 250}, 255, 10, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 1, 250}, 255, 36, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 2, 100}, 110, 36, 68, "Standard", "Reader's Digest Level"},
        {{100, 10, 123}, 127, 10, 89, "Easy", "Pulp Magazine Level"},
        {{100, 10, 124}, 128, 10, 86, "Easy", "Pulp Magazine Level"},
        {{100, 10, 130}, 134, 10, 86, "Easy", "Pulp Magazine Level"},
        {{100, 10, 131}, 135, 10, 80, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 138}, 142, 10, 80, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 139}, 143, 10, 73, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 146}, 150, 10, 73, "Fairly Easy", "Time Magazine Level"},
        {{100, 10, 147}, 151, 10, 66, "Standard", "Reader's Digest Level"},
        {{100, 10, 153}, 158, 10, 66, "Standard", "Reader's Digest Level"},
        {{100, 10, 154}, 159, 10, 60, "Fairly Difficult", "Literary Level"},
        {{100, 10, 161}, 166, 10, 60, "Fairly Difficult", "Literary Level"},
        {{100, 10, 162}, 167, 10, 52, "Fairly Difficult", "Literary Level"},
        {{100, 10, 170}, 175, 10, 52, "Fairly Difficult", "Literary Level"},
        // Level 8 keeps its entry up to 180, then the steps take over.
        {{100, 10, 171}, 176, 10, 46, "Difficult", "Scholarly Level"},
        {{100, 10, 175}, 180, 10, 46, "Difficult", "Scholarly Level"},
        {{100, 10, 176}, 181, 10, 20, "Extremely Difficult", "Pedantic Level"},
        {{100, 10, 190}, 196, 10, 15, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 10, 205}, 211, 10, 10, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 10, 219}, 226, 10, 5, "Ultra Difficult", "Ultra Pedantic Level"},
        {{100, 12, 100}, 110, 8, 92, "Very Easy", "Comic Book Level"},
        {{100, 11, 100}, 110, 9, 89, "Easy", "Pulp Magazine Level"},
        {{100, 9, 100}, 110, 11, 89, "Easy", "Pulp Magazine Level"},
        {{100, 8, 100}, 110, 12, 86, "Easy", "Pulp Magazine Level"},
        {{100, 7, 100}, 110, 14, 86, "Easy", "Pulp Magazine Level"},
        {{105, 7, 100}, 110, 15, 83, "Easy", "Pulp Magazine Level"},
        {{102, 6, 100}, 110, 17, 83, "Easy", "Pulp Magazine Level"},
        {{108, 6, 100}, 110, 18, 80, "Fairly Easy", "Time Magazine Level"},
        {{105, 5, 100}, 110, 21, 80, "Fairly Easy", "Time Magazine Level"},
        {{110, 5, 100}, 110, 22, 76, "Fairly Easy", "Time Magazine Level"},
        {{100, 4, 100}, 110, 25, 76, "Fairly Easy", "Time Magazine Level"},
        {{104, 4, 100}, 110, 26, 72, "Fairly Easy", "Time Magazine Level"},
        {{116, 4, 100}, 110, 29, 72, "Fairly Easy", "Time Magazine Level"},
        {{120, 4, 100}, 110, 30, 68, "Standard", "Reader's Digest Level"},
        {{108, 3, 100}, 110, 36, 68, "Standard", "Reader's Digest Level"},
    };
    for (const ReadingCase& c : cases) {
        // Fresh results for each row, so a value left over from the row before cannot satisfy a
        // check.
        DerivedValues derived;
        Scores scores;
        computeScores(c.counts, derived, scores);
        // The input counts go into the failure message because the loop reports the same source
        // line for each row.
        const std::string where = std::to_string(c.counts.words) + " words, " + std::to_string(c.counts.syllables) +
                                  " syllables, " + std::to_string(c.counts.sentences) + " sentences";
        // The derived values are checked ahead of the score, and a failed EXPECT does not stop the
        // test. A wrong score with correct derived values therefore points at the score lookup,
        // not at the arithmetic before it.
        EXPECT_EQ(derived.adjustedSyllables, c.adjustedSyllables) << where;
        EXPECT_EQ(derived.averageSentenceLength, c.averageSentenceLength) << where;
        const MeasureScore& m = scores[EvaluationKind::ReadingEase];
        EXPECT_EQ(m.score, c.score) << where;
        EXPECT_EQ(m.rating, c.rating) << where;
        EXPECT_EQ(m.category, c.category) << where;
    }
}

// Expected scores for two measures that draw on separate counts, personal and negative, so one row
// can probe an edge in each at once.
struct InterestCase {
    SampleCounts counts;
    int16_t human;
    // Runs opposite to the negative counts: 1 negative word in a hundred with few negative
    // sentences gives 90, 11 give 0.
    int16_t negativity;
};

// The word percentage picks the row and the sentence percentage the column. With 15 personal
// words, 80 personal sentences score 90 and 79 score 85; with 80 personal sentences, 15 words
// score 90 and 14 score 78. For negativity the edges lie at 20, 40, 60 and 80 percent of
// sentences, and 19 to 20 drops the score from 90 to 85.
TEST(Scores, HumanInterestAndNegativity) {
    // {words, sentences, syllables, personal words, personal sentences,
    // negative words, negative sentences}: with 100 words and 100 sentences
    // each count is its percentage. First each column's edges in the top
    // row, then each row's edges in the first column.
    const InterestCase cases[] = {
        {{100, 100, 140, 15, 80, 1, 19}, 90, 90},
        {{100, 100, 140, 15, 79, 1, 20}, 85, 85},
        {{100, 100, 140, 15, 60, 1, 39}, 85, 85},
        {{100, 100, 140, 15, 59, 1, 40}, 79, 79},
        {{100, 100, 140, 15, 40, 1, 59}, 79, 79},
        {{100, 100, 140, 15, 39, 1, 60}, 71, 71},
        {{100, 100, 140, 15, 20, 1, 79}, 71, 71},
        {{100, 100, 140, 15, 19, 1, 80}, 65, 65},
        {{100, 100, 140, 14, 80, 2, 0}, 78, 78},
        {{100, 100, 140, 12, 80, 3, 0}, 78, 78},
        {{100, 100, 140, 11, 80, 4, 0}, 65, 65},
        {{100, 100, 140, 8, 80, 5, 0}, 65, 65},
        {{100, 100, 140, 7, 80, 6, 0}, 50, 50},
        {{100, 100, 140, 4, 80, 7, 0}, 50, 50},
        {{100, 100, 140, 3, 80, 8, 0}, 36, 36},
        {{100, 100, 140, 30, 100, 10, 100}, 90, 10},
        // Above its limit of 30 a percentage of personal words is 30; from
        // 11 negative words in a hundred no row applies.
        {{100, 100, 140, 40, 100, 11, 0}, 90, 0},
        // The document's examples: nothing personal or negative at all; 12
        // negative words in exactly 100.
        {{100, 10, 140, 0, 0, 0, 0}, 10, 90},
        {{100, 10, 140, 0, 0, 12, 1}, 10, 0},
    };
    for (const InterestCase& c : cases) {
        DerivedValues derived;
        Scores scores;
        // A single call fills the scores of both measures read below.
        computeScores(c.counts, derived, scores);
        const std::string where =
            "personal " + std::to_string(c.counts.personalWords) + "/" + std::to_string(c.counts.personalSentences) +
            ", negative " + std::to_string(c.counts.negativeWords) + "/" + std::to_string(c.counts.negativeSentences);
        EXPECT_EQ(scores[EvaluationKind::HumanInterest].score, c.human) << where;
        EXPECT_EQ(scores[EvaluationKind::Negativity].score, c.negativity) << where;
    }
}

// Each scale as it reads from its lowest score up: "score text" at the
// lowest score of each band. Every score from 0 to 100 is checked against
// it, so a band moved, missing or overlapping in the table fails.
struct Scale {
    EvaluationKind kind;
    // True checks the texts of categoryFor, false those of ratingFor.
    bool category;
    // Must start at score 0 and rise strictly: the test begins in the first band and moves up at
    // most one band per score, so an entry out of order or with a repeated start would give wrong
    // expectations.
    std::vector<std::pair<int16_t, std::string_view>> from;
};

TEST(Scores, RatingsAndCategoriesOverTheWholeScale) {
    using enum EvaluationKind;
    // Each measure appears twice, once for its ratings and once for its categories, because the
    // two divide the range differently. The texts are compared exactly, so their spelling here has
    // to match what the lookups return.
    const Scale scales[] = {
        {ReadingEase,
         false,
         {{0, "Ultra Difficult"},
          {16, "Extremely Difficult"},
          {31, "Difficult"},
          {51, "Fairly Difficult"},
          {61, "Standard"},
          {71, "Fairly Easy"},
          {81, "Easy"},
          {91, "Very Easy"}}},
        {HumanInterest,
         false,
         {{0, "Dull"}, {11, "Mildly Interesting"}, {21, "Interesting"}, {41, "Very Interesting"}, {61, "Dramatic"}}},
        {Negativity,
         false,
         {{0, "Negative"}, {12, "Mildly Negative"}, {21, "Neutral"}, {33, "Mildly Affirmitive"}, {55, "Affirmative"}}},
        {ReadingEase,
         true,
         {{0, "Ultra Pedantic Level"},
          {16, "Pedantic Level"},
          {32, "Scientific Level"},
          {42, "Scholarly Level"},
          {52, "Literary Level"},
          {62, "Reader's Digest Level"},
          {72, "Time Magazine Level"},
          {82, "Pulp Magazine Level"},
          {90, "Comic Book Level"}}},
        {HumanInterest,
         true,
         {{0, "Scientific Level"},
          {20, "Trade Level"},
          {40, "Digest Level"},
          {60, "New Yorker Level"},
          {80, "Soap Opera Level"}}},
        {Negativity,
         true,
         {{0, "Cynical"},
          {16, "Mostly Negative"},
          {46, "Somewhat Negative"},
          {66, "Mostly Positive"},
          {86, "Optimistic"}}},
    };
    for (const Scale& scale : scales) {
        size_t band = 0;
        for (int16_t score = 0; score <= 100; ++score) {
            // Steps to the next band on the score where it starts. For Reading Ease ratings, 15
            // still expects the first text and 16 moves to "Extremely Difficult". The size check
            // comes first, so the last band holds up to 100 without reading past the end of the
            // list.
            if (band + 1 < scale.from.size() && score >= scale.from[band + 1].first) ++band;
            const std::string_view text =
                scale.category ? categoryFor(scale.kind, score) : ratingFor(scale.kind, score);
            EXPECT_EQ(text, scale.from[band].second) << rowOf(scale.kind).name << " " << score;
        }
    }
    // The document's examples.
    EXPECT_EQ(ratingFor(HumanInterest, 40), "Interesting");
    EXPECT_EQ(ratingFor(HumanInterest, 41), "Very Interesting");
    EXPECT_EQ(ratingFor(ReadingEase, 90), "Easy");
    // Rating and category edges do not coincide: 90 is the last score rated Easy but already the
    // first in the Comic Book category.
    EXPECT_EQ(categoryFor(ReadingEase, 90), "Comic Book Level");
    EXPECT_EQ(ratingFor(ReadingEase, 91), "Very Easy");
}

// The advice switches between 49 and 50 for Reading Ease and Human Interest, but between 64 and 65
// for Negativity. Each pair of cases sits on both sides of its switch.
TEST(Scores, AdviceThresholds) {
    using enum EvaluationKind;
    const struct {
        EvaluationKind kind;
        int16_t score;
        // Exactly the first 20 characters of the first piece, spaces included. That is enough to
        // tell the two advices of a measure apart, and a new opening must keep this length to
        // match the substr below.
        std::string_view opening;
    } cases[] = {
        {ReadingEase, 49, "  To increase readab"},   {ReadingEase, 50, "  To target an audie"},
        {HumanInterest, 49, "  To increase reader"}, {HumanInterest, 50, "  To reduce dramatic"},
        {Negativity, 64, "Reduce negativity by"},    {Negativity, 65, "This is at or above "},
    };
    for (const auto& c : cases) {
        Scores scores;
        // Only the score of the measure under test is set, since the advice is asked for that
        // measure alone.
        scores[c.kind].score = c.score;
        EXPECT_EQ(adviceFor(c.kind, scores).pieces[0].substr(0, 20), c.opening) << c.score;
    }
    Scores scores;
    scores[Negativity].score = 65;
    const Advice positive = adviceFor(Negativity, scores);
    // The advice from 65 up is made of three pieces, so code that joins them has to go by count.
    EXPECT_EQ(positive.count, 3);
    EXPECT_EQ(positive.pieces[1], "65 % range of positivity, ");
}

TEST(Comment, ReadingEaseBreaksIntoSixLines) {
    // The report is a global shared with the other tests here, so it is reset first; otherwise
    // fields set by an earlier test would remain in it.
    report = Evaluation{};
    report.counts.sentences = 12;
    report.derived.adjustedSyllables = 150;
    report.derived.averageSentenceLength = 9;
    // Set by hand instead of through computeScores, so a change in the score tables does not
    // disturb this test. With 73 the comment ends in the advice for scores of 50 and above.
    report.scores[EvaluationKind::ReadingEase] = {73, "Fairly Easy", "Time Magazine Level"};
    const std::vector<std::string> lines = composeComment(EvaluationKind::ReadingEase, report);
    const std::vector<std::string> expected = {
        "   The selected sample contained 12 sentences and 150 syllables, ",
        "averaging 9 words per sentence.  It is rated Fairly Easy in an ",
        "eight element range from Very Easy to Ultra Difficult.  It falls ",
        "into the category of material written at the Time Magazine Level.  ",
        "To target an audience of greater sophistication, compound ",
        "sentences and use complex words with more syllables.",
    };
    // Compares the number of lines, the break positions and the trailing spaces. The two spaces
    // before "To target" belong to the end of the fourth line, not to the start of the fifth.
    EXPECT_EQ(lines, expected);
}

// Counts of one take the singular, "word" and "sentence", where other counts take the plural.
TEST(Comment, OnePersonalWordAndSentence) {
    report = Evaluation{};
    report.counts.personalWords = 1;
    report.counts.personalSentences = 1;
    report.scores[EvaluationKind::HumanInterest] = {36, "Interesting", "Trade Level"};
    std::string joined;
    // Breaking keeps the spaces at the line ends, so plain joining restores the running text and
    // the search does not depend on where the lines break.
    for (const std::string& line : composeComment(EvaluationKind::HumanInterest, report)) joined += line;
    EXPECT_NE(joined.find("contained 1 personal word and 1 personal sentence.  It is rated Interesting"),
              std::string::npos)
        << joined;
}

TEST(Comment, LongestNegativityCommentFitsTheBox) {
    report = Evaluation{};
    report.counts.negativeWords = 12;
    report.counts.negativeSentences = 12;
    // Score 0 selects the advice for reducing negativity. The two texts do not belong to that
    // score; they are the longest rating (18 characters) and category (17) of the Negativity
    // scales, put in directly to make the comment as long as possible.
    report.scores[EvaluationKind::Negativity] = {0, "Mildly Affirmitive", "Somewhat Negative"};
    const std::vector<std::string> lines = composeComment(EvaluationKind::Negativity, report);
    EXPECT_LE(lines.size(), 7u);
    // Trailing spaces count towards the width too.
    for (const std::string& line : lines) EXPECT_LE(line.size(), commentWidth);
}

// A line ends after the last space that fits, and no character is dropped. In the last case the
// tenth character is a "b", so the break falls back to the space at position 4; the remaining
// "bbbbbb  cc" is exactly 10 characters and stays whole.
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
