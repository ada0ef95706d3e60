// A document's passages against the sampler started on each passage's first
// byte, over the sample texts and generated documents; how they tile the
// bytes; their lines under every kind of line end.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pc/utf8.hpp"
#include "test_support.hpp"
#include "verbomat/engine/passages.hpp"

namespace verbomat {
namespace {

using testing::Memory;
using testing::readMemory;

std::vector<Passage> passagesOf(std::string_view text, size_t step = 65536) {
    Memory memory{text, step};
    TextReader reader;
    attachReader(reader, {readMemory, &memory});
    PassageSampler passages;
    startPassages(passages, reader, allMeasures());
    std::vector<Passage> all;
    Passage p;
    while (nextPassage(passages, p)) all.push_back(p);
    return all;
}

// The sampler reading the text from offset on, knowing the byte before.
struct Reference {
    Evaluations evaluations;
    int64_t keptEnd = 0;
    int64_t end = 0;
};

Reference sampledFrom(std::string_view text, int64_t offset) {
    Memory memory{text.substr(static_cast<size_t>(offset))};
    TextReader reader;
    const uint8_t before = offset > 0 ? static_cast<uint8_t>(text[static_cast<size_t>(offset - 1)]) : 0;
    attachReader(reader, {readMemory, &memory}, {offset, before});
    Sampler sampler;
    Reference r;
    r.evaluations = evaluateDocument(sampler, reader, allMeasures());
    r.keptEnd = sampler.keptEnd;
    r.end = sampler.end.offset;
    return r;
}

// The line of the byte at offset, counted the plain way.
int64_t lineOf(std::string_view text, int64_t offset) {
    int64_t line = 1;
    for (int64_t i = 0; i < offset; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c == '\n' ||
            (c == '\r' && (i + 1 >= static_cast<int64_t>(text.size()) || text[static_cast<size_t>(i + 1)] != '\n')))
            ++line;
    }
    return line;
}

bool sameCounts(const SampleCounts& a, const SampleCounts& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One well-formed UTF-8 sequence, or a single byte.
bool oneCharacter(std::string_view bytes) {
    if (bytes.size() == 1) return true;
    const pc::utf8::Decoded d = pc::utf8::decode(bytes);
    return d.status == pc::utf8::Status::Valid && d.length == bytes.size();
}

// Every passage is what the sampler makes of the text from its first byte,
// and the passages tile the text: each starts where the one before stopped
// reading, the gap between them being the one discarded character; they go
// on to the end. Their lines are those of their first and last bytes.
void checkPassages(std::string_view text, const std::string& what) {
    for (const size_t step : {size_t{65536}, size_t{7}}) {
        SCOPED_TRACE(what + ", blocks of " + std::to_string(step));
        const std::vector<Passage> passages = passagesOf(text, step);
        ASSERT_FALSE(passages.empty());
        EXPECT_EQ(passages.front().startByte, 0);
        int64_t reachedTo = 0;
        for (size_t k = 0; k < passages.size(); ++k) {
            const Passage& p = passages[k];
            SCOPED_TRACE("passage " + std::to_string(p.number));
            EXPECT_EQ(p.number, static_cast<int32_t>(k + 1));
            const Reference r = sampledFrom(text, p.startByte);
            for (const MeasureRow& row : measureTable) {
                const Evaluation& got = p.evaluations[indexOf(row.kind)];
                const Evaluation& want = r.evaluations[indexOf(row.kind)];
                EXPECT_EQ(got.outcome, want.outcome) << row.name;
                EXPECT_TRUE(sameCounts(got.counts, want.counts)) << row.name;
                EXPECT_EQ(got.scores[row.kind].score, want.scores[row.kind].score) << row.name;
            }
            EXPECT_EQ(p.endByte, r.keptEnd);
            EXPECT_LE(p.startByte, p.endByte);
            if (k + 1 < passages.size()) {
                const int64_t next = passages[k + 1].startByte;
                EXPECT_EQ(next, r.end);
                if (next > p.endByte) {
                    // The discarded character follows a dot or a dash.
                    EXPECT_TRUE(oneCharacter(
                        text.substr(static_cast<size_t>(p.endByte), static_cast<size_t>(next - p.endByte))));
                    const char last = text[static_cast<size_t>(p.endByte - 1)];
                    EXPECT_TRUE(last == '.' || last == '-' || (last & 0x80) != 0) << int(last);
                }
                EXPECT_LT(p.startByte, next);
            }
            reachedTo = r.end;
            EXPECT_EQ(p.startLine, lineOf(text, p.startByte));
            EXPECT_EQ(p.endLine, p.endByte > p.startByte ? lineOf(text, p.endByte - 1) : p.startLine);
        }
        // Read to the end, unless a Ctrl-Z or a failed read ended it earlier.
        if (text.find('\x1A') == std::string_view::npos) {
            EXPECT_EQ(reachedTo, static_cast<int64_t>(text.size()));
        }
    }
}

TEST(Passages, EveryPassageOfTheSampleTexts) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VERBOMAT_SAMPLES_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        checkPassages(text, entry.path().filename().string());
        // Over and over, for passages that start anywhere in its sentences.
        std::string repeated;
        for (int i = 0; i < 12; ++i) repeated += text;
        checkPassages(repeated, entry.path().filename().string() + " twelve times");
        ++files;
    }
    EXPECT_GT(files, 0);
}

// Documents of words and every mark the sampler treats apart: the six
// terminators, runs of dots and dashes, hyphens, quotes, line ends of all
// three kinds, UTF-8 forms that read as several bytes, bytes of no UTF-8,
// tabs, a rare Ctrl-Z, and words and sentences too long for the sample.
std::string generatedDocument(std::mt19937& random) {
    static const std::string_view pieces[] = {"the",
                                              "cat",
                                              "sat",
                                              "on",
                                              "a",
                                              "mat",
                                              "I",
                                              "you",
                                              "never",
                                              "not",
                                              "no",
                                              "friend",
                                              "beautiful",
                                              "evaluation",
                                              "well-known",
                                              "3.14",
                                              "U.S.A.",
                                              "don\u2019t",
                                              "\u201cquote\u201d",
                                              "caf\u00e9",
                                              "10\u20ac",
                                              "\xE9t\xE9",
                                              "a\tb",
                                              "\"Hi\"",
                                              "Mr.",
                                              "x"};
    static const std::string_view marks[] = {
        ".",   ". ",    "! ",  "? ", ": ",   "; ", " -- ", "- ", "-",  "...",    "\u2026",  "\u2014",    " \u2013 ",
        ".\n", ".\r\n", ".\r", "\n", "\r\n", "\r", ",",    ".-", "--", ". \n\n", ".\u00e9", ".\xE2\x80", "\u00a0"};
    std::string text;
    if (random() % 8 == 0) text += "\xEF\xBB\xBF";
    const int length = 200 + static_cast<int>(random() % 3000);
    while (static_cast<int>(text.size()) < length) {
        const uint32_t pick = random() % 100;
        if (pick < 55) {
            text += pieces[random() % std::size(pieces)];
            text += ' ';
        } else if (pick < 93) {
            text += marks[random() % std::size(marks)];
        } else if (pick < 96) {
            text += std::string(20 + random() % 20, 'w');  // a word too long, now and then
            text += ' ';
        } else if (pick < 99) {
            for (int i = 0; i < 60; ++i) text += "ab ";  // a sentence past the byte limit
        } else if (random() % 4 == 0) {
            text += '\x1A';
        }
    }
    if (random() % 2 == 0) text += random() % 2 == 0 ? "\n" : "\r\n";
    return text;
}

TEST(Passages, EveryPassageOfGeneratedDocuments) {
    std::mt19937 random(24);
    for (int i = 0; i < 300; ++i) {
        const std::string text = generatedDocument(random);
        checkPassages(text, "document " + std::to_string(i));
        if (::testing::Test::HasFailure()) break;  // one document's failures, not three hundred
    }
}

// Passage 1 is the sample of the document, to its last byte.
TEST(Passages, TheFirstIsTheSample) {
    const std::string text = "I never said no. " + testing::tenWordSentences(25) + "\n";
    const std::vector<Passage> passages = passagesOf(text);
    ASSERT_EQ(passages.size(), 3u);
    Memory memory{text};
    TextReader reader;
    attachReader(reader, {readMemory, &memory});
    Sampler sampler;
    const Evaluations sample = evaluateDocument(sampler, reader, allMeasures());
    for (const MeasureRow& row : measureTable) {
        EXPECT_EQ(passages[0].evaluations[indexOf(row.kind)].outcome, sample[indexOf(row.kind)].outcome);
        EXPECT_TRUE(sameCounts(passages[0].evaluations[indexOf(row.kind)].counts, sample[indexOf(row.kind)].counts));
    }
    EXPECT_EQ(passages[1].startByte, sampler.end.offset);
    EXPECT_EQ(passages[2].evaluations[0].outcome, SampleOutcome::TooShort);
}

// The same document with each kind of line end. A sentence ends each line,
// so the character a passage's last sentence discards is its line end: a
// passage after a lone line end starts on the next line, one after a
// carriage return whose line feed it begins with on the line that pair ends.
// After the last sentence, a line feed reads as the PC's line end and lets
// it count; a lone carriage return is discarded, and the file ends within
// that sentence.
TEST(Passages, LinesUnderEveryLineEnd) {
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "The cat sat on the mat and then it slept.\n";
    struct Expected {
        int64_t startLine, endLine;
    };
    struct Case {
        std::string_view name, end;
        std::vector<Expected> passages;
        SampleOutcome last;
    };
    const Case cases[] = {
        {"LF", "\n", {{1, 10}, {11, 20}, {21, 30}, {31, 40}}, SampleOutcome::Complete},
        {"CR", "\r", {{1, 10}, {11, 20}, {21, 30}, {31, 40}}, SampleOutcome::TooShort},
        {"CR LF", "\r\n", {{1, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 40}}, SampleOutcome::Rejected},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const char ch : lines) text += ch == '\n' ? std::string(c.end) : std::string(1, ch);
        SCOPED_TRACE(c.name);
        const std::vector<Passage> passages = passagesOf(text);
        ASSERT_EQ(passages.size(), c.passages.size());
        for (size_t k = 0; k < passages.size(); ++k) {
            EXPECT_EQ(passages[k].startLine, c.passages[k].startLine) << k;
            EXPECT_EQ(passages[k].endLine, c.passages[k].endLine) << k;
        }
        EXPECT_EQ(passages.back().evaluations[0].outcome, c.last);
    }
}

// A Ctrl-Z ends the passages as it ends a sample; a rejected passage does
// not, and the next one begins after it.
TEST(Passages, AfterARejectedPassageAndAtACtrlZ) {
    const std::string tooLong(40, 'w');
    const std::string text =
        "A " + tooLong + " word. " + testing::tenWordSentences(12) + "\n\x1A" + testing::tenWordSentences(12) + "\n";
    const std::vector<Passage> passages = passagesOf(text);
    ASSERT_EQ(passages.size(), 3u);
    EXPECT_EQ(passages[0].evaluations[0].outcome, SampleOutcome::Rejected);
    EXPECT_EQ(passages[0].endByte, 48);  // the space after "word." discarded
    EXPECT_EQ(passages[1].startByte, 49);
    EXPECT_EQ(passages[1].evaluations[0].outcome, SampleOutcome::Complete);
    EXPECT_EQ(passages[2].evaluations[0].outcome, SampleOutcome::TooShort);
    EXPECT_EQ(passages[2].endByte, static_cast<int64_t>(text.find('\x1A')));
}

TEST(Passages, LowestAndLowerMedian) {
    const auto passageScoring = [](int32_t number, int16_t score, SampleOutcome outcome) {
        Passage p;
        p.number = number;
        for (Evaluation& e : p.evaluations) e.outcome = outcome;
        p.evaluations[0].scores[EvaluationKind::ReadingEase].score = score;
        return p;
    };
    PassageScores scores;
    EXPECT_EQ(medianOf(scores), 0);
    const std::pair<int16_t, SampleOutcome> passages[] = {{60, SampleOutcome::Complete}, {40, SampleOutcome::Complete},
                                                          {0, SampleOutcome::Rejected},  {80, SampleOutcome::Complete},
                                                          {40, SampleOutcome::Complete}, {20, SampleOutcome::TooShort}};
    int32_t number = 0;
    for (const auto& [score, outcome] : passages)
        addPassage(scores, passageScoring(++number, score, outcome), EvaluationKind::ReadingEase);
    EXPECT_EQ(scores.passages, 6);
    EXPECT_EQ(scores.complete, 4);
    EXPECT_EQ(scores.lowest, 40);
    EXPECT_EQ(scores.lowestPassage, 2);
    EXPECT_EQ(medianOf(scores), 40);  // of 40 40 60 80, the lower
    addPassage(scores, passageScoring(7, 90, SampleOutcome::Complete), EvaluationKind::ReadingEase);
    EXPECT_EQ(medianOf(scores), 60);
}

}  // namespace
}  // namespace verbomat
