#include "verbomat/engine/sampler.hpp"

#include "verbomat/engine/word_tables.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace verbomat {

namespace {

constexpr size_t sentenceLimit = 255;
constexpr uint8_t readLimit = 252;
constexpr size_t longestWord = 31;
// The stop check is asked on every 64th poll point: often enough for a key to
// answer at once, rarely enough to cost nothing while counting.
constexpr int pollInterval = 64;

// A set of bytes looked up by value, for the tests made on every byte.
struct ByteSet {
    std::array<bool, 256> members{};
    constexpr explicit ByteSet(std::string_view set) {
        for (const char c : set) members[static_cast<uint8_t>(c)] = true;
    }
    bool has(uint8_t ch) const { return members[ch]; }
};

constexpr ByteSet terminators{sentenceTerminators};
constexpr ByteSet finalMarkSet{finalMarks};
constexpr ByteSet vowelSet{vowels};

bool isTerminator(uint8_t ch) { return terminators.has(ch); }

// The words of a text in order, as nthWord counts them, in one pass.
struct WordCursor {
    std::string_view text;
    size_t at = 0;
    std::string_view next() {
        while (at < text.size() && text[at] == ' ') ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != ' ') ++at;
        return text.substr(start, at - start);
    }
};

int16_t saturated(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }

void append(std::string& buffer, uint8_t ch) {
    if (buffer.size() < sentenceLimit) buffer.push_back(static_cast<char>(ch));
}

// True (and stop set) when the stop check asks for the end.
bool stopRequested(Sampler& sampler) {
    if (--sampler.pollCountdown > 0 || sampler.stopCheck == nullptr) return false;
    sampler.pollCountdown = pollInterval;
    if (sampler.stopCheck()) {
        sampler.stop = true;
        return true;
    }
    return false;
}

// A read the document failed ends the sample as a failure; the code stays
// pending for the caller to report. True when there was one.
bool readErrorMet(Sampler& sampler) {
    if (!sampler.document->errorPending) return false;
    sampler.document->errorPending = false;
    sampler.readFailed = true;
    sampler.stop = true;
    return true;
}

// One byte, its error checked; false (stop set) when the read failed.
bool readChecked(Sampler& sampler, uint8_t& byte) {
    byte = readTextByte(*sampler.document);
    return !readErrorMet(sampler);
}

// Reads into the buffer until a terminator, the byte limit or the end. The
// main read clears bit 7 and skips a single Ctrl-Z; the continuation takes
// bytes as they come. False when the sentence must be abandoned.
bool readPart(Sampler& sampler, std::string& buffer, bool mainRead) {
    for (;;) {
        if (stopRequested(sampler)) return false;
        ++sampler.charsRead;
        uint8_t byte = 0;
        if (!readChecked(sampler, byte)) return false;
        if (mainRead) {
            byte &= 0x7F;
            if (byte == ctrlZ) {
                if (!readChecked(sampler, byte)) return false;
                byte &= 0x7F;
                if (byte == ctrlZ) {
                    sampler.stop = true;
                    return false;
                }
            }
        }
        sampler.lastChar = byte;
        if (byte == 10) {
            append(buffer, ' ');
        } else if (byte != 13) {
            append(buffer, byte);
        }
        if (isTerminator(byte) || sampler.charsRead >= readLimit || atTextEnd(*sampler.document)) return true;
    }
}

void readSentence(Sampler& sampler) {
    std::string& buffer = sampler.sentenceBuffer;
    buffer.clear();
    sampler.charsRead = 0;
    sampler.continuationWords = 0;
    int16_t n = 0;
    for (;;) {
        if (!readPart(sampler, buffer, true)) return;
        if (isTerminator(sampler.lastChar)) sampler.terminatorSeen = true;
        if (sampler.charsRead < readLimit && !sampler.terminatorSeen) {
            sampler.reject = true;
            sampler.stop = true;
            return;
        }
        n = countWords(buffer);
        if (static_cast<int>(buffer.size()) / (n + 1) > 33) {
            sampler.reject = true;
            sampler.stop = true;
            return;
        }
        if (sampler.charsRead >= readLimit) {
            std::string overflow;
            sampler.charsRead = 0;
            if (!readPart(sampler, overflow, false)) return;
            if (sampler.charsRead >= readLimit) {
                sampler.reject = true;
                sampler.stop = true;
                return;
            }
            sampler.continuationWords = countWords(overflow);
        }
        // Dots and dashes: a run stays in the sentence; a single hyphen before
        // anything else joined two words and the sentence goes on.
        bool joined = false;
        while (sampler.lastChar == '.' || sampler.lastChar == '-') {
            if (stopRequested(sampler)) return;
            ++sampler.charsRead;
            uint8_t byte = 0;
            if (!readChecked(sampler, byte)) return;
            sampler.lastChar = byte;
            if (byte == '.' || byte == '-') {
                append(buffer, byte);
                continue;
            }
            const size_t length = buffer.size();
            if (length > 0 && buffer[length - 1] == '-' && (length == 1 || buffer[length - 2] != '-')) {
                buffer.pop_back();
                append(buffer, ' ');
                append(buffer, byte);
                joined = true;
            }
            break;
        }
        if (!joined) break;
    }
    if (!buffer.empty() && n + sampler.continuationWords > 2) {
        sampler.counts.sentences = saturated(sampler.counts.sentences + 1);
    }
    std::erase_if(buffer, [](char c) {
        const auto ch = static_cast<uint8_t>(c);
        return ch < 32 || ch > 127;
    });
}

void countWordsAndSyllables(Sampler& sampler) {
    SampleCounts& counts = sampler.counts;
    const std::string& buffer = sampler.sentenceBuffer;
    const int16_t w = saturated(countWords(buffer) + sampler.continuationWords);
    counts.words = saturated(counts.words + w);
    if (counts.words >= sampleWords) {
        sampler.stop = true;
        return;
    }
    if (buffer.size() >= 3 && buffer.ends_with(" --")) counts.words = saturated(counts.words - 1);
    int32_t total = 0;
    const int16_t n = countWords(buffer);
    WordCursor words{buffer};
    for (int16_t i = 1; i <= n; ++i) {
        if (stopRequested(sampler)) return;
        const std::string_view word = words.next();
        if (word.size() > longestWord) {
            sampler.reject = true;
            sampler.stop = true;
            return;
        }
        total += syllablesIn(word);
    }
    counts.syllables = saturated(counts.syllables + total);
    if (sampler.continuationWords > 0) {
        const double share = static_cast<double>(sampler.continuationWords) / static_cast<double>(w);
        counts.syllables = saturated(counts.syllables + static_cast<int32_t>(counts.syllables * share));
    }
}

// Matches of the sentence's words against a table; the final mark of the
// last word is removed first.
int16_t countMatches(std::string_view sentence, std::span<const std::string_view> table) {
    const int16_t n = countWords(sentence);
    int16_t matches = 0;
    WordCursor words{sentence};
    for (int16_t i = 1; i <= n; ++i) {
        std::string_view word = words.next();
        if (i == n && !word.empty() && finalMarkSet.has(static_cast<uint8_t>(word.back()))) word.remove_suffix(1);
        for (const std::string_view entry : table) {
            if (sameWord(word, entry)) ++matches;
        }
    }
    return matches;
}

}  // namespace

int16_t countWords(std::string_view text) {
    int16_t count = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool space = c == ' ';
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

std::string_view nthWord(std::string_view text, int16_t i) {
    WordCursor words{text};
    std::string_view word;
    for (int16_t count = 0; count < i; ++count) {
        word = words.next();
        if (word.empty()) return {};
    }
    return word;
}

int16_t syllablesIn(std::string_view word) {
    const auto vowel = [](char c) { return vowelSet.has(static_cast<uint8_t>(c)); };
    const size_t last = word.size();
    if (last == 0) return 0;
    if (last == 1) return 1;
    // k is 1-based, as the scan is described.
    size_t k = 1;
    int16_t count = 0;
    do {
        if (vowel(word[k - 1])) {
            while (k < last && vowel(word[k - 1])) ++k;
            ++count;
        } else {
            while (k < last && !vowel(word[k - 1])) ++k;
            if (count == 0 && vowel(word[k - 1]) && k == last) ++count;
        }
    } while (k != last);
    return count;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

void countPersonal(std::string_view sentence, SampleCounts& counts) {
    const int16_t matches = countMatches(sentence, personalWordTable);
    const bool marked = sentence.find_first_of(interestMarks) != std::string_view::npos;
    counts.personalWords = saturated(counts.personalWords + matches);
    if (matches > 0 || marked) counts.personalSentences = saturated(counts.personalSentences + 1);
}

void countNegative(std::string_view sentence, SampleCounts& counts) {
    const int16_t matches = countMatches(sentence, negativeWordTable);
    counts.negativeWords = saturated(counts.negativeWords + matches);
    if (matches >= 1) counts.negativeSentences = saturated(counts.negativeSentences + 1);
    if (matches >= 2) counts.negativeSentences = saturated(counts.negativeSentences + 1);
}

SampleOutcome sampleDocument(Sampler& sampler, TextReader& document, MeasureSet measures, StopCheck stopCheck) {
    sampler.document = &document;
    sampler.measures = measures;
    sampler.stopCheck = stopCheck;
    sampler.counts = {};
    sampler.own = {};
    sampler.stop = false;
    sampler.readFailed = false;
    sampler.reject = false;
    sampler.terminatorSeen = false;
    sampler.sentenceBuffer.clear();
    sampler.charsRead = 0;
    sampler.continuationWords = 0;
    sampler.lastChar = 0;
    sampler.pollCountdown = 0;
    do {
        stopRequested(sampler);
        if (!sampler.stop) readSentence(sampler);
        if (atTextEnd(document)) sampler.stop = true;
        // Looking for the end may be the read that fails: the sentence read
        // so far must not count as if more were known to follow.
        readErrorMet(sampler);
        if (!sampler.stop) {
            countWordsAndSyllables(sampler);
            // The sentence that completes the sample adds only its words.
            if (!sampler.reject && sampler.counts.words < sampleWords) {
                for (const MeasureRow& row : measureTable) {
                    if (row.count != nullptr && measures.test(indexOf(row.kind)))
                        row.count(sampler.sentenceBuffer, sampler.own[indexOf(row.kind)]);
                }
            }
        }
    } while (sampler.counts.words < sampleWords && !sampler.stop);
    sampler.end = positionOf(document);
    if (sampler.readFailed) return SampleOutcome::ReadFailed;
    if (sampler.reject) return SampleOutcome::Rejected;
    if (sampler.counts.words < sampleWords) return SampleOutcome::TooShort;
    return SampleOutcome::Complete;
}

SampleCounts countsFor(const Sampler& sampler, EvaluationKind kind) {
    SampleCounts counts = sampler.own[indexOf(kind)];
    counts.words = sampler.counts.words;
    counts.sentences = sampler.counts.sentences;
    counts.syllables = sampler.counts.syllables;
    return counts;
}

}  // namespace verbomat
