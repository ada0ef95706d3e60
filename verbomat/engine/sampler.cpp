#include "verbomat/engine/sampler.hpp"

#include "verbomat/engine/word_tables.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
constexpr ByteSet interestMarkSet{interestMarks};

bool isTerminator(uint8_t ch) { return terminators.has(ch); }

// Bytes every read stores as they are and nothing more: ASCII that is no
// terminator, line end or Ctrl-Z.
constexpr ByteSet plainBytes = [] {
    ByteSet set{""};
    for (int b = 0; b < 0x80; ++b) set.members[static_cast<size_t>(b)] = b != 10 && b != 13 && b != ctrlZ;
    for (const char c : sentenceTerminators) set.members[static_cast<uint8_t>(c)] = false;
    return set;
}();

// The words of a text in order, as nthWord counts them, in one pass.
struct WordCursor {
    std::string_view text;
    size_t at = 0;
    std::string_view next() {
        while (at < text.size() && text[at] == ' ') ++at;
        const size_t start = at;
        // The next space, eight characters at a time.
        for (; at + 8 <= text.size(); at += 8) {
            uint64_t eight = 0;
            std::memcpy(&eight, text.data() + at, 8);
            if (const uint64_t spaces = highBitsWhereEqual(eight, ' '); spaces != 0) {
                at += static_cast<size_t>(std::countr_zero(spaces)) / 8;
                return text.substr(start, at - start);
            }
        }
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
inline bool readChecked(Sampler& sampler, uint8_t& byte) {
    byte = readTextByte(*sampler.document);
    return !readErrorMet(sampler);
}

// Plain bytes taken straight from the block, as the byte loop of readPart
// would take them: each a poll point and a byte read, none ending the part
// (the byte after each is in the block and no Ctrl-Z, and the byte limit is
// left for the loop to meet).
// Bytes go to into[added] on, room of them at most; the rest are dropped,
// as the sentence buffer drops them.
void takePlainRun(Sampler& sampler, char* into, size_t& added, size_t room) {
    TextReader& document = *sampler.document;
    if (document.madeAt < document.madeCount || document.errorPending) return;
    int32_t bytes = std::min(document.blockLength - 1 - document.blockPosition, readLimit - 1 - sampler.charsRead);
    if (sampler.stopCheck != nullptr) bytes = std::min(bytes, sampler.pollCountdown - 1);
    if (bytes <= 0) return;
    const uint8_t* const block = document.block.data();
    int32_t at = document.blockPosition;
    const int32_t end = at + bytes;
    while (at < end && plainBytes.has(block[at])) ++at;
    // A byte before a Ctrl-Z ends the part: the loop takes it.
    if (at > document.blockPosition && block[at] == ctrlZ) --at;
    const int32_t taken = at - document.blockPosition;
    if (taken == 0) return;
    const size_t stored = std::min(static_cast<size_t>(taken), room - added);
    std::memcpy(into + added, block + document.blockPosition, stored);
    added += stored;
    document.blockPosition = at;
    document.byteBefore = block[at - 1];
    sampler.lastChar = block[at - 1];
    sampler.charsRead = static_cast<uint8_t>(sampler.charsRead + taken);
    sampler.pollCountdown -= taken;
}

// Reads into the buffer until a terminator, the byte limit or the end. The
// main read clears bit 7 and skips a single Ctrl-Z; the continuation takes
// bytes as they come. False when the sentence must be abandoned.
bool readPart(Sampler& sampler, std::string& buffer, bool mainRead) {
    // Gathered here and appended once: what fits of the buffer's 255.
    std::array<char, sentenceLimit> part;
    const size_t room = sentenceLimit - std::min(buffer.size(), sentenceLimit);
    size_t added = 0;
    const auto ended = [&](bool whole) {
        buffer.append(part.data(), added);
        return whole;
    };
    TextReader& document = *sampler.document;
    for (;;) {
        takePlainRun(sampler, part.data(), added, room);
        if (stopRequested(sampler)) return ended(false);
        ++sampler.charsRead;
        uint8_t byte = 0;
        if (!readChecked(sampler, byte)) return ended(false);
        if (mainRead) {
            byte &= 0x7F;
            if (byte == ctrlZ) {
                if (!readChecked(sampler, byte)) return ended(false);
                byte &= 0x7F;
                if (byte == ctrlZ) {
                    sampler.stop = true;
                    return ended(false);
                }
            }
        }
        sampler.lastChar = byte;
        if (byte != 13 && added < room) part[added++] = static_cast<char>(byte == 10 ? ' ' : byte);
        if (isTerminator(byte) || sampler.charsRead >= readLimit || atTextEnd(document)) return ended(true);
    }
}

// A character below 32 or above 127 in the text, looked for eight at a time.
bool hasControlOrHigh(std::string_view text) {
    constexpr uint64_t highs = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, text.data() + i, 8);
        // Bit 7 of (byte | 80h) - 20h is clear exactly for a byte below 32.
        const uint64_t below32 = ~((eight | highs) - 0x2020202020202020ull) & highs;
        if (((eight & highs) | below32) != 0) return true;
    }
    for (; i < text.size(); ++i) {
        const auto ch = static_cast<uint8_t>(text[i]);
        if (ch < 32 || ch > 127) return true;
    }
    return false;
}

void readSentence(Sampler& sampler) {
    std::string& buffer = sampler.sentenceBuffer;
    buffer.clear();
    sampler.charsRead = 0;
    sampler.continuationWords = 0;
    sampler.discardedAt = -1;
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
        // length div (n + 1) > 33, without the division
        if (static_cast<int>(buffer.size()) >= 34 * (n + 1)) {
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
            const int64_t before = positionOf(*sampler.document).offset;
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
            } else {
                sampler.discardedAt = before;
            }
            break;
        }
        if (!joined) break;
    }
    if (!buffer.empty() && n + sampler.continuationWords > 2) {
        sampler.counts.sentences = saturated(sampler.counts.sentences + 1);
    }
    if (hasControlOrHigh(buffer)) {
        std::erase_if(buffer, [](char c) {
            const auto ch = static_cast<uint8_t>(c);
            return ch < 32 || ch > 127;
        });
    }
}

void countWordsAndSyllables(Sampler& sampler) {
    SampleCounts& counts = sampler.counts;
    const std::string& buffer = sampler.sentenceBuffer;
    const int16_t n = countWords(buffer);
    const int16_t w = saturated(n + sampler.continuationWords);
    counts.words = saturated(counts.words + w);
    if (counts.words >= sampleWords) {
        sampler.stop = true;
        return;
    }
    if (buffer.size() >= 3 && buffer.ends_with(" --")) counts.words = saturated(counts.words - 1);
    int32_t total = 0;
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

constexpr char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A word table folded to lower case and ordered by length and first
// letter, so that a word is compared only with the entries that begin as it
// does and are as long; most words meet none. An entry that stands twice
// matches twice.
template <size_t N>
struct FoldedTable {
    static constexpr size_t longest = 15;
    // Padded with zeros to a width compared at once.
    static constexpr size_t width = 16;
    std::array<std::array<char, width>, N> entries{};
    // The entries of length L beginning with c: from first[L][c], count[L][c] of them.
    std::array<std::array<uint8_t, 128>, longest + 1> first{};
    std::array<std::array<uint8_t, 128>, longest + 1> count{};
    constexpr explicit FoldedTable(const std::array<std::string_view, N>& table) {
        size_t at = 0;
        for (size_t length = 1; length <= longest; ++length) {
            for (size_t c = 0; c < 128; ++c) {
                first[length][c] = static_cast<uint8_t>(at);
                for (const std::string_view entry : table) {
                    if (entry.size() != length || static_cast<size_t>(folded(entry[0])) != c) continue;
                    for (size_t i = 0; i < length; ++i) entries[at][i] = folded(entry[i]);
                    ++at;
                    ++count[length][c];
                }
            }
        }
    }
    int16_t matchesOf(std::string_view word) const {
        if (word.empty() || word.size() > longest) return 0;
        const auto c = static_cast<uint8_t>(folded(word[0]));
        if (c >= 128 || count[word.size()][c] == 0) return 0;
        std::array<char, width> key{};
        for (size_t i = 0; i < word.size(); ++i) key[i] = folded(word[i]);
        int16_t matches = 0;
        const size_t from = first[word.size()][c];
        for (size_t e = from; e < from + count[word.size()][c]; ++e) {
            if (std::memcmp(key.data(), entries[e].data(), width) == 0) ++matches;
        }
        return matches;
    }
};

constexpr FoldedTable personalWords{personalWordTable};
constexpr FoldedTable negativeWords{negativeWordTable};

// Matches of the sentence's words against a table; the final mark of the
// last word is removed first.
template <size_t N>
int16_t countMatches(std::string_view sentence, const FoldedTable<N>& table) {
    int16_t matches = 0;
    WordCursor words{sentence};
    for (std::string_view word = words.next(); !word.empty();) {
        const std::string_view next = words.next();
        if (next.empty() && finalMarkSet.has(static_cast<uint8_t>(word.back()))) word.remove_suffix(1);
        matches = saturated(matches + table.matchesOf(word));
        word = next;
    }
    return matches;
}

}  // namespace

int16_t countWords(std::string_view text) {
    // A word starts at each character other than the space whose
    // predecessor is a space or the start: eight characters at a time, bit
    // 7 of each byte standing for one.
    int32_t count = 0;
    uint64_t spaceBefore = 0x80;  // before the start
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, text.data() + i, 8);
        const uint64_t spaces = highBitsWhereEqual(eight, ' ');
        const uint64_t others = ~spaces & 0x8080808080808080ull;
        count += countOfHighBits(others & ((spaces << 8) | spaceBefore));
        spaceBefore = spaces >> 56;
    }
    bool space = spaceBefore != 0;
    for (; i < text.size(); ++i) {
        count += (text[i] != ' ') & space;
        space = text[i] == ' ';
    }
    return saturated(count);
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
    const size_t last = word.size();
    if (last <= 1) return static_cast<int16_t>(last);
    // The runs of vowels, each counted where it starts; a vowel alone at the
    // end after another run is silent (as in "make", but not "go").
    int32_t runs = 0;
    bool vowelBefore = false;
    for (const char c : word) {
        const bool vowel = vowelSet.has(static_cast<uint8_t>(c));
        runs += vowel & !vowelBefore;
        vowelBefore = vowel;
    }
    if (vowelBefore && !vowelSet.has(static_cast<uint8_t>(word[last - 2])) && runs > 1) --runs;
    return saturated(runs);
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) return false;
    }
    return true;
}

void countPersonal(std::string_view sentence, SampleCounts& counts) {
    const int16_t matches = countMatches(sentence, personalWords);
    const bool marked = std::any_of(sentence.begin(), sentence.end(),
                                    [](char c) { return interestMarkSet.has(static_cast<uint8_t>(c)); });
    counts.personalWords = saturated(counts.personalWords + matches);
    if (matches > 0 || marked) counts.personalSentences = saturated(counts.personalSentences + 1);
}

void countNegative(std::string_view sentence, SampleCounts& counts) {
    const int16_t matches = countMatches(sentence, negativeWords);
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
    sampler.discardedAt = -1;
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
    sampler.keptEnd = sampler.discardedAt >= 0 ? sampler.discardedAt : sampler.end.offset;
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
