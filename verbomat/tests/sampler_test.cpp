// The sampler over small texts, and the syllable count over single words.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

#include "pc/dos_faults.hpp"
#include "test_support.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/engine/sampler.hpp"

namespace verbomat {
namespace {

using testing::TempFolder;

// One row of the table: the text is written to a file and sampled for one measure, and then the
// outcome and all seven counts are compared. A row may leave out trailing counts; they are
// initialized to zero and checked all the same, so {5, 1, 6} also demands that no personal or
// negative word was counted.
struct SampleCase {
    const char* name;
    std::string text;
    EvaluationKind kind;
    SampleOutcome outcome;
    SampleCounts counts;
};

// googletest finds this by argument lookup in the namespace of SampleCase and prints a failing row
// by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const SampleCase& c) { return out << c.name; }

constexpr auto RE = EvaluationKind::ReadingEase;
constexpr auto HI = EvaluationKind::HumanInterest;
constexpr auto NEG = EvaluationKind::Negativity;
constexpr auto Rejected = SampleOutcome::Rejected;
constexpr auto TooShort = SampleOutcome::TooShort;
constexpr auto Complete = SampleOutcome::Complete;

// {words, sentences, syllables, personalWords, personalSentences, negativeWords, negativeSentences}
const SampleCase sampleCases[] = {
    {"two sentences, the first short", "Hello there. I like it. More", RE, TooShort, {5, 1, 6}},
    {"a detached dash is no word", "Wait -- what now? More", RE, TooShort, {3, 0, 3}},
    {"a dot inside a number ends it", "Pi is 3.14 today. More", RE, TooShort, {5, 1, 5}},
    {"initials are one-word pieces", "U.S.A. More", RE, TooShort, {3, 0, 3}},
    {"an ellipsis stays in its sentence", "Stop... now. More", RE, TooShort, {2, 0, 2}},
    {"a hyphen joins the sentence on", "It is a well-known fact. More", RE, TooShort, {6, 1, 6}},
    {"a tab joins two letters", "a\tb c d. More", RE, TooShort, {3, 1, 2}},
    {"bit 7 is cleared in the main read", "H\xE5llo there now. More", RE, TooShort, {3, 1, 3}},
    {"nothing after a Ctrl-Z is read",
     "One two three. Four\x1A five six seven. Eight nine ten.",
     RE,
     TooShort,
     {3, 1, 3}},
    {"never counts twice", "Never say never. More", NEG, TooShort, {3, 1, 5, 0, 0, 4, 2}},
    {"the colon splits off the match", "He said: no. More", NEG, TooShort, {3, 0, 3, 0, 0, 1, 1}},
    {"capitals match the negative table", "NEVER go there. More", NEG, TooShort, {3, 1, 5, 0, 0, 2, 2}},
    {"final mark dropped for lookup", "I love you. More", HI, TooShort, {3, 1, 3, 2, 1}},
    {"commas keep words from matching", "You, me, and them. More", HI, TooShort, {4, 1, 4, 0, 0}},
    {"a quote makes it personal", "\"Quote\" here now. More", HI, TooShort, {3, 1, 4, 0, 1}},
    {"capitals match the personal table", "YOU are here. More", HI, TooShort, {3, 1, 4, 1, 1}},
    {"no terminator at all", "Hello there my friend", RE, Rejected, {0, 0, 0}},
    {"an empty file", "", RE, TooShort, {0, 0, 0}},
    {"a word longer than 31 characters", "This is " + std::string(32, 'x') + " here. More", RE, Rejected, {4, 1, 0}},
    {"100 words ending at the last byte", testing::tenWordSentences(10), RE, TooShort, {90, 10, 90}},
    {"100 words and a Linux line end", testing::tenWordSentences(10) + "\n", RE, Complete, {100, 10, 90}},
    {"100 words and a PC line end", testing::tenWordSentences(10) + "\r\n", RE, Complete, {100, 10, 90}},
    {"a 300-character sentence goes on",
     [] {
         // Sixty words of five bytes with their space, less the last space, plus the full stop:
         // 300 characters before the sentence ends, more than the 255 that the random texts below
         // go up to.
         std::string s;
         for (int i = 0; i < 60; ++i) s += "abcd ";
         s.pop_back();
         return s + ". More.";
     }(),
     RE,
     TooShort,
     {61, 1, 59}},
};

// The fixture is empty because each row gets its own folder, reader and sampler inside the test
// body, so nothing carries over from row to row.
class SampleText : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleText, Counts) {
    const SampleCase& c = GetParam();
    TempFolder folder;
    testing::write(folder, "sample.txt", c.text);
    pc::headless::install();
    // Both are declared outside the session and filled through the reference capture, so the
    // checks run after the session has ended.
    SampleOutcome outcome = SampleOutcome::Complete;
    SampleCounts counts;
    pc::headless::run([&] {
        // The handle has to stay open until sampling is done, since the reader fetches its bytes
        // through it; hence the close comes last.
        pc::dos::Handle h = pc::dos::open(folder.dir() + "sample.txt", pc::dos::OpenMode::Read);
        TextReader reader;
        attachReader(reader, dosSource(h));
        Sampler sampler;
        // Only the row's measure is sampled, and countsFor must then be asked for that same kind.
        outcome = sampleDocument(sampler, reader, only(c.kind));
        counts = countsFor(sampler, c.kind);
        pc::dos::close(h);
    });
    // EXPECT rather than ASSERT: a failing row reports every count that differs, which shows
    // whether words, sentences or syllables went wrong.
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(counts.words, c.counts.words);
    EXPECT_EQ(counts.sentences, c.counts.sentences);
    EXPECT_EQ(counts.syllables, c.counts.syllables);
    EXPECT_EQ(counts.personalWords, c.counts.personalWords);
    EXPECT_EQ(counts.personalSentences, c.counts.personalSentences);
    EXPECT_EQ(counts.negativeWords, c.counts.negativeWords);
    EXPECT_EQ(counts.negativeSentences, c.counts.negativeSentences);
}

// googletest takes only letters, digits and underscores in these names, so "a 300-character
// sentence goes on" becomes a_300_character_sentence_goes_on. Two row names that differ only in
// punctuation or spaces would become the same and be refused.
INSTANTIATE_TEST_SUITE_P(, SampleText, ::testing::ValuesIn(sampleCases), [](const auto& param) {
    std::string name;
    // The cast matters: isalnum is undefined for a negative char other than EOF.
    for (const char ch : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// A run of vowels, y included, counts once, and a vowel that ends the word after a consonant
// counts only if there was none before it. So "make" is 1 and "the" is 1, while "idea" is 2: i,
// then ea. A single character is 1 whatever it is; longer words without a vowel, such as "Mr.",
// are 0.
TEST(Syllables, WordsOfTheExamples) {
    const std::pair<const char*, int16_t> words[] = {
        {"cat", 1},  {"the", 1},    {"go", 1},        {"make", 1},       {"hello", 1},  {"apple", 1},
        {"idea", 2}, {"potato", 2}, {"beautiful", 3}, {"evaluation", 4}, {"rhythm", 1}, {"you", 1},
        {"Mr.", 0},  {"--", 0},     {"a", 1},         {"I", 1},          {".", 1},      {"&", 1},
    };
    for (const auto& [word, syllables] : words) EXPECT_EQ(syllablesIn(word), syllables) << word;
}

// Hyphens and tabs stay inside a word, and runs of spaces make no empty ones. nthWord counts from
// 1 and gives an empty result past the last word. sameWord ignores case but not punctuation, so a
// comma is enough to prevent a match.
TEST(Words, OnlyTheSpaceSeparates) {
    EXPECT_EQ(countWords("  one  two-three\tfour "), 2);
    EXPECT_EQ(nthWord("  one  two-three\tfour ", 2), "two-three\tfour");
    EXPECT_EQ(nthWord("one", 2), "");
    EXPECT_TRUE(sameWord("YoU're", "you're"));
    EXPECT_FALSE(sameWord("you,", "you"));
}

// Words counted and found eight characters at a time, and syllables in one
// pass, against the plain scans over random texts of every length a
// sentence buffer can have.
TEST(Words, CountsAgainstThePlainScan) {
    // A word is counted at its first character: a non-space at the start of the text or right
    // after a space.
    const auto plainWords = [](std::string_view text) {
        int16_t count = 0;
        for (size_t i = 0; i < text.size(); ++i) count += text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
        return count;
    };
    // The reference for syllablesIn, one character at a time. For "potato" it skips p, counts o,
    // skips t, counts a, then reaches the last position while skipping the second t and stops, so
    // the final o is not counted: 2.
    const auto plainSyllables = [](std::string_view word) -> int16_t {
        const auto vowel = [](char c) { return std::string_view("AEIOUYaeiouy").find(c) != std::string_view::npos; };
        const size_t last = word.size();
        if (last <= 1) return static_cast<int16_t>(last);
        // k is a position counted from 1, so word[k - 1] is the current character. It starts below
        // last, and each round moves it at least one on, so the loop ends.
        size_t k = 1;
        int16_t count = 0;
        do {
            if (vowel(word[k - 1])) {
                while (k < last && vowel(word[k - 1])) ++k;
                // One count for the whole run just passed: "beautiful" gives eau, i and u, which
                // is 3.
                ++count;
            } else {
                while (k < last && !vowel(word[k - 1])) ++k;
                // The run of consonants stopped on the word's last character. If that is a vowel
                // and nothing has counted yet, it is the only syllable, as in "go".
                if (count == 0 && vowel(word[k - 1]) && k == last) ++count;
            }
        } while (k != last);
        return count;
    };
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(8);
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 255, the empty text included.
        std::string text(random() % 256, ' ');
        // Twelve characters to draw from, two of them spaces, so words are short and double spaces
        // are common. A change to this string must keep the modulus in step.
        for (char& c : text) c = "  aeybcdtr.-"[random() % 12];
        ASSERT_EQ(countWords(text), plainWords(text)) << text;
        // The stream splits at any white space, which agrees with nthWord only because the texts
        // hold no white space but the space; a tab added above would break the comparison.
        std::istringstream split(text);
        std::string plainWord;
        for (int16_t i = 1; split >> plainWord; ++i) {
            const std::string_view word = nthWord(text, i);
            ASSERT_EQ(word, plainWord) << text;
            ASSERT_EQ(syllablesIn(word), plainSyllables(word)) << word;
        }
    }
}

// The engine alone, no screen: a stop check ends the sampling, and a read
// that fails is the result, its code left for the caller to show.
Evaluation evaluated(pc::dos::Handle h, EvaluationKind kind, StopCheck stopCheck = nullptr) {
    // A new reader and sampler for each call, so no state is left from an earlier evaluation. The
    // handle remains the caller's to close.
    TextReader reader;
    attachReader(reader, dosSource(h));
    Sampler sampler;
    return evaluateDocument(sampler, reader, kind, stopCheck);
}

TEST(Evaluation, StopCheckAndReadFailure) {
    TempFolder folder;
    // Three hundred words, far more than a sample needs, so only a stop or an error can keep it
    // from completing.
    testing::write(folder, "long.txt", testing::tenWordSentences(30) + "\n");
    pc::dos::Handle h = pc::dos::open(folder.dir() + "long.txt", pc::dos::OpenMode::Read);
    Evaluation e = evaluated(h, EvaluationKind::ReadingEase);
    pc::dos::close(h);
    EXPECT_EQ(e.outcome, SampleOutcome::Complete);
    EXPECT_EQ(e.scores[EvaluationKind::ReadingEase].score, 89);

    h = pc::dos::open(folder.dir() + "long.txt", pc::dos::OpenMode::Read);
    // The check asks to stop whenever it is called. A stopped sampling has no outcome of its own:
    // it reports TooShort, and the word count shows that it ended early.
    e = evaluated(h, EvaluationKind::ReadingEase, [] { return true; });
    pc::dos::close(h);
    EXPECT_EQ(e.outcome, SampleOutcome::TooShort);
    EXPECT_LT(e.counts.words, sampleWords);

    // The process's own memory opens for reading, but reading its first page
    // fails.
    h = pc::dos::open("/proc/self/mem", pc::dos::OpenMode::Read);
    // ASSERT, so that a failed open cannot pass for the failed read this part is about.
    ASSERT_NE(h, pc::dos::noHandle);
    e = evaluated(h, EvaluationKind::Negativity);
    EXPECT_EQ(e.outcome, SampleOutcome::ReadFailed);
    // Asked for before the close, so the code seen is the one the read left.
    EXPECT_NE(pc::dos::takeError(), 0);
    pc::dos::close(h);
}

// The read that looks for the end after the last sentence fails: the error is
// the result. Counted on, the sentence would make 100 words and a score; on
// a sound disk the file ends there and the sample is too short.
TEST(Evaluation, ReadFailingAtTheEndIsTheResult) {
    TempFolder folder;
    // Ninety words and a last sentence of ten, with no byte after the question mark: the sampler
    // must read again to learn what follows.
    testing::write(folder, "end.txt", testing::tenWordSentences(9) + " Did the cat sit on the mat and then sleep?");
    namespace faults = pc::dos::faults;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "sound");
        faults::reset();
        // The first read delivers the whole short text; the second, which would find the end,
        // fails.
        if (failing) faults::failCall(faults::Call::Read, 2, EIO);
        const pc::dos::Handle h = pc::dos::open(folder.dir() + "end.txt", pc::dos::OpenMode::Read);
        const Evaluation e = evaluated(h, EvaluationKind::ReadingEase);
        // Shows that the fault really struck, and only once. It has to come before the reset
        // below, which also keeps the fault from reaching later tests.
        EXPECT_EQ(faults::injectedCount(), failing ? 1 : 0);
        faults::reset();
        EXPECT_EQ(e.outcome, failing ? SampleOutcome::ReadFailed : SampleOutcome::TooShort);
        EXPECT_EQ(pc::dos::takeError() != 0, failing);
        pc::dos::close(h);
    }
}

// Evaluates a text from memory for all measures, with step as the most bytes one read hands over.
// The reader keeps a pointer to memory, and text is only a view, so both must last until the
// evaluation returns.
Evaluations evaluatedText(std::string_view text, size_t step) {
    testing::Memory memory{text, step};
    TextReader reader;
    attachReader(reader, {testing::readMemory, &memory});
    Sampler sampler;
    return evaluateDocument(sampler, reader, allMeasures());
}

// UTF-8 text reads as the same text typed on the PC: each pair gives the
// same counts for every measure, its sequences whole in one block or cut
// across reads of one byte.
TEST(Sampling, Utf8ReadsAsThePlainText) {
    // The leading space ends the pair's last sentence, and ninety more words let the sampling run
    // on beyond the converted sequences.
    const std::string filler = " " + testing::tenWordSentences(9) + "\n";
    std::string longDashes;
    // The dash takes three bytes here but is read as two hyphens, so each piece is ten bytes in
    // the file and nine to the sampler: 400 against 360 over the loop.
    for (int i = 0; i < 40; ++i) longDashes += "one\u2014two ";
    const std::pair<std::string, std::string> pairs[] = {
        {"I don\u2019t know. She said \u201cno\u201d to me. It\u2019s fine\u2026 Isn\u2018t it\u203a",
         "I don't know. She said \"no\" to me. It's fine... Isn't it?"},
        {"Wait \u2014 what now? A \u2013 b \u2212 c \u2012 d \u2015 e.", "Wait -- what now? A - b - c - d -- e."},
        {"Caf\u00e9 au lait\u00a0here\u2009and\u3000there \u2032x\u2033.", "Caf\x82 au lait here and there 'x\"."},
        {"\xEF\xBB\xBFThe cost was 10\u20ac today.", "The cost was 10? today."},
        {"Latin-1 caf\xe9 \xC4\xBF stays.", "Latin-1 caf\xe9 \xC4\xBF stays."},
        // The byte limit of a sentence counts the bytes the sampler reads.
        {longDashes + "end.",
         [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "one--two ";
             return s + "end.";
         }()},
    };
    for (const auto& [utf8, plain] : pairs) {
        SCOPED_TRACE(plain);
        // The plain text is read in large blocks only, so the one-byte runs below also show that
        // the block size changes no count.
        const Evaluations expected = evaluatedText(plain + filler, 65536);
        for (const size_t step : {size_t{65536}, size_t{1}}) {
            const Evaluations got = evaluatedText(utf8 + filler, step);
            for (const MeasureRow& row : measureTable) {
                const size_t k = indexOf(row.kind);
                EXPECT_EQ(got[k].outcome, expected[k].outcome) << row.name << " " << step;
                // Compares every byte of the counts, so a field added to SampleCounts is covered
                // at once; padding between fields would be compared too.
                EXPECT_EQ(std::memcmp(&got[k].counts, &expected[k].counts, sizeof got[k].counts), 0)
                    << row.name << " " << step << ": " << got[k].counts.words << " words, " << got[k].counts.syllables
                    << " syllables, " << expected[k].counts.words << " words, " << expected[k].counts.syllables
                    << " syllables";
            }
        }
    }
}

// A read that fails while a sequence cut at the end of a block is being
// completed is the result, as any failed read is.
TEST(Sampling, AFailedReadInsideACutSequenceIsTheResult) {
    // One or two bytes of a three-byte sequence, the last after ordinary text, so the next read is
    // made in the middle of a character.
    for (const std::string_view start : {"\xEF", "\xEF\xBB", "Hello \xE2\x80"}) {
        struct Failing {
            std::string_view first;
            int reads = 0;
        } source{start};
        // It captures nothing and so converts to a plain function pointer; its state comes through
        // context instead.
        const auto read = [](void* context, uint8_t* into, int32_t count) -> int32_t {
            Failing& f = *static_cast<Failing*>(context);
            // The first call delivers the cut text; each later one returns -1, which the reader
            // must take as a failure and not as the end of the text, which would hide the error.
            if (f.reads++ > 0) return -1;
            const size_t n = std::min(static_cast<size_t>(count), f.first.size());
            std::copy_n(f.first.data(), n, into);
            return static_cast<int32_t>(n);
        };
        TextReader reader;
        attachReader(reader, {read, &source});
        Sampler sampler;
        EXPECT_EQ(evaluateDocument(sampler, reader, allMeasures())[0].outcome, SampleOutcome::ReadFailed) << start;
    }
}

// One sample counts for every measure at once, each getting what it would
// get alone; and two samplers run side by side, neither touching the other.
TEST(Evaluation, OneSampleServesEveryMeasure) {
    // Six words, then 110. After nine of the ten-word sentences the count is 96, after the tenth
    // 106, so the sample completes with one sentence to spare. The first sentence is 24 bytes with
    // its space, the others 42 each.
    const std::string text = "I never said no to you. " + testing::tenWordSentences(11) + "\n";
    const auto read = testing::readMemory;
    testing::Memory together{text};
    TextReader reader;
    attachReader(reader, {read, &together});
    Sampler sampler;
    const Evaluations all = evaluateDocument(sampler, reader, allMeasures());
    // It stopped after the space that followed the sentence making 100 words.
    EXPECT_EQ(sampler.end.offset, 24 + 10 * 42);
    EXPECT_EQ(sampler.end.byteBefore, ' ');
    for (const MeasureRow& row : measureTable) {
        // A source and a sampler of its own for each measure, while the shared sampler is still
        // alive.
        testing::Memory alone{text};
        TextReader otherReader;
        attachReader(otherReader, {read, &alone});
        Sampler other;
        const Evaluation e = evaluateDocument(other, otherReader, row.kind);
        const Evaluation& shared = all[indexOf(row.kind)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shared.outcome, SampleOutcome::Complete);
        EXPECT_EQ(std::memcmp(&shared.counts, &e.counts, sizeof e.counts), 0);
        EXPECT_EQ(shared.scores[row.kind].score, e.scores[row.kind].score);
    }
    // "I" and "you.", whose full stop is dropped for the lookup.
    EXPECT_EQ(all[indexOf(EvaluationKind::HumanInterest)].counts.personalWords, 2);
    // The text has negative words, but they are counted only under their own measure.
    EXPECT_EQ(all[indexOf(EvaluationKind::HumanInterest)].counts.negativeWords, 0);
    // "never" counts twice and "no" once.
    EXPECT_EQ(all[indexOf(EvaluationKind::Negativity)].counts.negativeWords, 3);
}

}  // namespace
}  // namespace verbomat
