// verbomat --report over any document, with the command line's own entry
// point (runReport) and the DOS services' in-memory file table:
//   byte 0     options: bit 0 JSON Lines, bit 1 comments, bits 2-3 the
//              measure (0 all three, else reading ease, human interest,
//              negativity), bit 4 a minimum for each measure asked, bit 5 a
//              failing disk, bit 6 the failing call is an open (else a read),
//              bit 7 --passages
//   byte 1     the minimum (0-255) or the number of the failing call (1-16)
//   byte 2     n, the length of the file's name (cut to what follows);
//              '/' and NUL in it become '_'
//   then the name's bytes, then the document's bytes.
// Checked: the exit status is 0 exactly when every measure gave a complete
// sample at or above its minimum; each score is the one the engine gives the
// same bytes; a failed disk is one line on stderr naming the file, and
// status 1; the table is valid UTF-8 without control characters, 80 cells
// wide at most; each JSON line is one object whose strings decode back to
// the file's name and the engine's rating; no handle is left open; the
// document is unchanged. With --passages: every passage is what the sampler
// gives reading the document from the passage's first byte, the passages
// tile the document, each JSON passage and summary is the engine's, each
// complete passage below a minimum is one FILE:LINE: line on stderr, and the
// status is 0 exactly when some passage is complete and none is below a
// minimum.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_table.hpp"
#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/dos_faults.hpp"
#include "verbomat/batch/report_command.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/engine/passages.hpp"
#include "verbomat/engine/scores.hpp"

// The sanitizer's runtime calls this by name at start. With halt_on_error a report ends the
// process, so the fuzzer takes it as a finding instead of running on past it.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace {

namespace faults = pc::dos::faults;
using verbomat::EvaluationKind;

// abort raises a signal that libFuzzer reports as a crash, keeping the input. The message goes to
// the process's own stderr, apart from the streams runReport is given, so it never mixes with the
// output under test.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "verbomat_report_fuzz: %s\n", what);
    std::abort();
}

// What a stream printed, once closed.
struct Captured {
    // bytes and size stand before file on purpose: members are initialised in this order, and
    // open_memstream stores through both addresses. Declared after file, they would be set back to
    // null and 0 once the stream had been opened.
    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* file = nullptr;
    Captured() : file(open_memstream(&bytes, &size)) { check(file != nullptr, "cannot capture a stream"); }
    // open_memstream leaves its buffer to the caller, so it is freed here; the stream itself is
    // closed by text().
    ~Captured() { std::free(bytes); }
    // To be called once, after the last write: closing flushes the stream and makes bytes and size
    // final. The result is a copy, so it does not depend on the buffer.
    std::string text() {
        std::fclose(file);
        file = nullptr;
        return std::string(bytes, size);
    }
};

// The lines are views into text, which must outlive them. Empty text gives no lines, "a\n\nb\n"
// gives "a", "" and "b", and "a\nb" stops the fuzzer because its last line is not ended.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        check(end != std::string_view::npos, "output not ended by a newline");
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Cells of well-formed UTF-8 without control characters; nullopt otherwise.
std::optional<size_t> printableCells(std::string_view line) {
    size_t cells = 0;
    for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The first byte alone gives the length. 0x80-0xBF only continue a character, 0xC0 and
        // 0xC1 could only begin overlong forms, and 0xF5 and up would pass U+10FFFF, so all of
        // these get 0 and are refused.
        const size_t length = b < 0x80                 ? 1
                              : b >= 0xC2 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
        // Tested before the continuation bytes are read, so a character cut off by the end of the
        // line never reads past it.
        if (length == 0 || i + length > line.size()) return std::nullopt;
        // The shifted mask drops the length bits of the first byte. For E2 82 AC the length is 3
        // and the mask 0x0F, leaving 2; the loop then makes 0x82 and, from that, 0x20AC.
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(line[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (c & 0x3F);
        }
        // Indexed by length: the least code that needs that many bytes. E0 80 80 passes the tests
        // above but decodes to 0, below 0x800, so it is refused as overlong.
        constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        // The control characters are those below 0x20, DEL, and 0x80-0x9F. The last group takes
        // two bytes in UTF-8, so it can only be caught after decoding.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return std::nullopt;
        // One cell for each code point; double-width and combining characters are not told apart.
        ++cells;
        i += length;
    }
    return cells;
}

// ------------------------------------------------------------ JSON lines
// A reader for the objects --report --json prints: string, number and
// array-of-strings values. Strings decode to bytes, a lone \udcXX to byte XX.
struct Json {
    // at is the cursor shared by eat(), string() and parseLine(). A failed read may leave it in
    // the middle of a value, so after nullopt the line is given up, not read again.
    std::string_view text;
    size_t at = 0;
    // Moves on only when c is there, so a caller can use it both to demand a character and to ask
    // whether an optional one follows.
    bool eat(char c) {
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    // Starts at the opening quote and leaves the cursor after the closing one. Bytes from 0x80 up
    // are copied as they stand, without a check that they form UTF-8.
    std::optional<std::string> string() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (at < text.size() && text[at] != '"') {
            const auto b = static_cast<unsigned char>(text[at++]);
            // JSON allows control characters in a string only as escapes, so a raw one makes the
            // line invalid.
            if (b < 0x20) return std::nullopt;
            if (b != '\\') {
                out += static_cast<char>(b);
                continue;
            }
            if (at >= text.size()) return std::nullopt;
            const char e = text[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at + 4 > text.size()) return std::nullopt;
                uint32_t v = 0;
                for (int k = 0; k < 4; ++k) {
                    const char h = text[at++];
                    const int d = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                    if (d < 0) return std::nullopt;
                    // Four bits a digit, highest first: 00e9 ends as 0xE9, which is then written
                    // as the two bytes C3 A9.
                    v = v << 4 | static_cast<uint32_t>(d);
                }
                if (v >= 0xD800 && v <= 0xDBFF) {  // a character beyond U+FFFF, as a pair
                    // The second half is read by offset from at, which moves past it only once it
                    // has proved to be a low surrogate.
                    if (at + 6 > text.size() || text.substr(at, 2) != "\\u") return std::nullopt;
                    uint32_t low = 0;
                    for (int k = 0; k < 4; ++k) {
                        const char h = text[at + 2 + static_cast<size_t>(k)];
                        const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
                        if (d < 0) return std::nullopt;
                        low = low << 4 | static_cast<uint32_t>(d);
                    }
                    if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
                    at += 6;
                    const uint32_t cp = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                    out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
                } else if (v >= 0xDC80 && v <= 0xDCFF) out += static_cast<char>(v & 0xFF);  // a byte of no UTF-8
                else if (v < 0x80) out += static_cast<char>(v);
                else if (v < 0x800) out += {static_cast<char>(0xC0 | v >> 6), static_cast<char>(0x80 | (v & 0x3F))};
                else if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;  // never printed otherwise
                else
                    out += {static_cast<char>(0xE0 | v >> 12), static_cast<char>(0x80 | ((v >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (v & 0x3F))};
                break;
            }
            default: return std::nullopt;
            }
        }
        // The loop also stops at the end of the text, so this tells a closed string from one cut
        // short.
        if (!eat('"')) return std::nullopt;
        return out;
    }
};

// One parsed object. A key that was absent leaves its field empty, so a later comparison with the
// wanted value fails, with no separate test for presence.
struct JsonLine {
    std::string file, measure, outcome, message, rating;
    // Empty when the key is missing and also when its value is null, which goes to numbers
    // instead.
    std::optional<int> score;
    // The elements of an array value, whatever its key; their text is read for validity but not
    // kept.
    size_t commentLines = 0;
    // Kept as text so that "null" and large byte offsets can be compared with std::to_string's
    // result without a conversion.
    std::map<std::string, std::string> numbers;  // every other value, null included, as its text
    std::map<std::string, std::string> strings;
};

// Strict: no spaces between tokens, and no fractions, booleans or nested objects. Keys may come in
// any order, and a repeated key overwrites the earlier value.
std::optional<JsonLine> parseLine(std::string_view line) {
    Json j{line};
    JsonLine r;
    if (!j.eat('{')) return std::nullopt;
    bool first = true;
    // Each round takes one key and its value. A line cut short still ends the loop, because the
    // comma or the key then fails to read; a comma before the closing brace fails in the same way,
    // as no key follows it.
    while (!j.eat('}')) {
        if (!first && !j.eat(',')) return std::nullopt;
        first = false;
        const std::optional<std::string> key = j.string();
        if (!key || !j.eat(':')) return std::nullopt;
        if (j.at < line.size() && line[j.at] == '"') {
            const std::optional<std::string> v = j.string();
            if (!v) return std::nullopt;
            if (*key == "file") r.file = *v;
            else if (*key == "measure") r.measure = *v;
            else if (*key == "outcome") r.outcome = *v;
            else if (*key == "message") r.message = *v;
            else if (*key == "rating") r.rating = *v;
            else r.strings[*key] = *v;
        } else if (j.eat('[')) {
            while (!j.eat(']')) {
                // The count also serves as the "not the first element" flag, which holds as long
                // as an object has a single array.
                if (r.commentLines > 0 && !j.eat(',')) return std::nullopt;
                if (!j.string()) return std::nullopt;
                ++r.commentLines;
            }
        } else if (line.substr(j.at, 4) == "null") {
            j.at += 4;
            r.numbers[*key] = "null";
        } else {
            const size_t start = j.at;
            if (j.at < line.size() && line[j.at] == '-') ++j.at;
            while (j.at < line.size() && line[j.at] >= '0' && line[j.at] <= '9') ++j.at;
            // Nothing consumed means a value of another kind, such as true. Numbers longer than 12
            // characters, sign included, are refused as well.
            if (j.at == start || j.at - start > 12) return std::nullopt;
            if (*key == "score") r.score = std::atoi(std::string(line.substr(start, j.at - start)).c_str());
            else r.numbers[*key] = std::string(line.substr(start, j.at - start));
        }
    }
    // The object must be the whole line; anything after its closing brace makes the line invalid.
    if (j.at != line.size()) return std::nullopt;
    return r;
}

// What the engine makes of the document by one measure.
verbomat::Evaluation engineEvaluation(const std::string& path, EvaluationKind measure) {
    // The caller passes the bare name, so this relies on the current folder having been set. Each
    // call opens the document anew, so every measure starts at its first byte.
    pc::dos::Handle h = pc::dos::open(path, pc::dos::OpenMode::Read);
    check(h != pc::dos::noHandle, "cannot open the document");
    verbomat::TextReader reader;
    verbomat::attachReader(reader, verbomat::dosSource(h));
    verbomat::Sampler sampler;
    const verbomat::Evaluation e = verbomat::evaluateDocument(sampler, reader, measure);
    // The reader draws on this handle, so it is closed only after the evaluation. Left open, it
    // would already be in the count of handles taken before runReport and so go unnoticed by the
    // comparison.
    pc::dos::close(h);
    pc::dos::takeError();
    return e;
}

// Bytes from memory, for the engine's own reading of the document.
struct Memory {
    std::string_view bytes;
    size_t at = 0;
};

// Hands out at most count bytes and moves at past them; count must not be negative. With 10 bytes,
// at 8 and count 4, it gives 2 and moves to 10; the next call gives 0.
int32_t readMemory(void* context, uint8_t* into, int32_t count) {
    Memory& m = *static_cast<Memory*>(context);
    const size_t n = std::min(static_cast<size_t>(count), m.bytes.size() - m.at);
    std::copy_n(m.bytes.data() + m.at, n, into);
    m.at += n;
    return static_cast<int32_t>(n);
}

// The document's passages as the engine gives them, each checked against the
// sampler reading the document from its first byte, knowing the byte before.
std::vector<verbomat::Passage> enginePassages(std::string_view document, verbomat::MeasureSet measures) {
    // The reader keeps a pointer to memory, which therefore has to live as long as the sampling
    // below.
    Memory memory{document};
    verbomat::TextReader reader;
    verbomat::attachReader(reader, {readMemory, &memory});
    verbomat::PassageSampler sampler;
    verbomat::startPassages(sampler, reader, measures);
    std::vector<verbomat::Passage> passages;
    verbomat::Passage p;
    // The offset at which the passage before stopped reading; 0 makes the first passage begin at
    // the document's first byte.
    int64_t next = 0;
    while (verbomat::nextPassage(sampler, p)) {
        check(p.startByte == next, "a passage does not start where the one before stopped reading");
        // endByte may equal the document's size, so it is one past the last byte. This comes
        // before the substr and the index below, which need startByte within the document.
        check(p.startByte <= p.endByte && p.endByte <= static_cast<int64_t>(document.size()),
              "a passage's bytes out of the document");
        Memory from{document.substr(static_cast<size_t>(p.startByte))};
        verbomat::TextReader fresh;
        // The byte before lets the fresh reader start as if it had read up to here. The first
        // passage has none and gets 0.
        const uint8_t before =
            p.startByte > 0 ? static_cast<uint8_t>(document[static_cast<size_t>(p.startByte - 1)]) : 0;
        // Given the starting offset too, the fresh reader counts in bytes of the whole document,
        // so its ends can be compared directly with the passage's.
        verbomat::attachReader(fresh, {readMemory, &from}, {p.startByte, before});
        verbomat::Sampler alone;
        const verbomat::Evaluations e = verbomat::evaluateDocument(alone, fresh, measures);
        // Every measure's slot is compared, asked for or not; both samplers were given the same
        // set, so the slots should agree in either case.
        for (size_t k = 0; k < verbomat::measureCount; ++k) {
            check(e[k].outcome == p.evaluations[k].outcome, "a passage's outcome is not the sampler's from its byte");
            // A comparison of the raw bytes takes in every field of the counts, including fields
            // added later.
            check(std::memcmp(&e[k].counts, &p.evaluations[k].counts, sizeof e[k].counts) == 0,
                  "a passage's counts are not the sampler's from its byte");
        }
        check(alone.keptEnd == p.endByte, "a passage's end is not the sampler's");
        // Only the character a sentence's last dot or dash discarded lies
        // between two passages.
        check(alone.end.offset - alone.keptEnd <= 4, "more than one character between passages");
        // The next start is where reading stopped, not endByte: with a kept end of 500 and one
        // discarded byte, reading stops at 501 and the next passage must start at 501.
        next = alone.end.offset;
        passages.push_back(p);
    }
    // Even an empty document must give one passage, so callers may rely on a first element.
    check(!passages.empty(), "no passage, not even the sample");
    return passages;
}

// What --passages printed, against the engine's passages.
void checkPassages(const verbomat::ReportRequest& request, const std::vector<EvaluationKind>& measures, uint8_t minimum,
                   const std::string& name, std::string_view document, const std::vector<verbomat::Passage>& passages,
                   int status, const std::string& printed, const std::string& complaints) {
    (void)document;
    const bool withMinimum = !request.minimums.empty();
    bool anyComplete = false;
    size_t below = 0;
    for (const verbomat::Passage& p : passages) {
        // The first slot's outcome stands for the whole passage, whichever measures were asked
        // for.
        if (p.evaluations[0].outcome != verbomat::SampleOutcome::Complete) continue;
        anyComplete = true;
        // Counts pairs of passage and measure, not passages: with a minimum of 50, one passage
        // scoring 37, 60 and 41 adds 2, and two lines are then expected on stderr.
        for (const EvaluationKind m : measures)
            below += withMinimum && p.evaluations[verbomat::indexOf(m)].scores[m].score < minimum;
    }
    check(status == (anyComplete && below == 0 ? 0 : 1), "the exit status does not follow the passages");
    // "NAME:LINE: Reading Ease 37 Difficult below 50 (passage 3, lines 12-20, 104 words)"
    const std::string shown = verbomat::printableName(name);
    const std::vector<std::string_view> errLines = linesOf(complaints);
    check(errLines.size() == below, "not one line on stderr for each passage below a minimum");
    for (const std::string_view line : errLines) {
        check(line.substr(0, shown.size() + 1) == shown + ":", "a passage below its minimum not named by its file");
        const size_t words = line.find(" words)");
        // The minimum is matched together with the words around it, so a minimum of 5 is not
        // satisfied by "below 50". " words)" has seven characters, so a position of size - 7 puts
        // it at the very end of the line.
        check(line.find(" below " + std::to_string(minimum) + " (passage ") != std::string_view::npos &&
                  words == line.size() - 7,
              "a passage below its minimum not in the form editors read");
    }
    const std::vector<std::string_view> lines = linesOf(printed);
    if (!request.json) {
        for (const std::string_view line : lines) {
            const std::optional<size_t> cells = printableCells(line);
            check(cells.has_value(), "the table holds a control character or broken UTF-8");
            // Two kinds of row may be wider: the file's name, which is shown whole, and the
            // passage rows, known by their label.
            check(*cells <= 80 || line == shown || line.substr(0, 8) == "  lines ", "a table line wider than 80 cells");
        }
        size_t labels = 0;
        check(lines.size() >= 2 && lines[1] == shown, "the file's row is not its name alone");
        // Starts after the name's row, so a file whose own name begins like a passage row is not
        // counted as one.
        for (size_t i = 2; i < lines.size(); ++i) labels += lines[i].substr(0, 8) == "  lines ";
        check(labels == passages.size(), "not one row a passage");
        return;
    }
    check(lines.size() == (passages.size() + 1) * measures.size(),
          "not one JSON line a passage and measure, and a summary");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<JsonLine> j = parseLine(lines[i]);
        check(j.has_value(), "a JSON line is not one object");
        check(j->file == name, "the JSON file name does not decode to the name");
        const EvaluationKind m = measures[i % measures.size()];
        check(j->measure == verbomat::rowOf(m).name, "JSON measures out of order");
        // Looks a key up among the non-string values. check() ends the process on a missing key,
        // so the end iterator is never read.
        const auto number = [&](const char* key) {
            const auto found = j->numbers.find(key);
            check(found != j->numbers.end(), "a JSON key missing");
            return found->second;
        };
        if (i / measures.size() == passages.size()) {
            check(number("passage") == "null", "the summary names a passage");
            int32_t complete = 0;
            // Just a starting value for the minimum. It is never compared when no passage is
            // complete, since "null" is then expected.
            int16_t lowest = 101;
            for (const verbomat::Passage& p : passages) {
                if (p.evaluations[0].outcome != verbomat::SampleOutcome::Complete) continue;
                ++complete;
                lowest = std::min(lowest, p.evaluations[verbomat::indexOf(m)].scores[m].score);
            }
            check(number("passages") == std::to_string(passages.size()), "the summary's count of passages");
            check(number("complete_passages") == std::to_string(complete), "the summary's count of complete passages");
            check(number("lowest") == (complete > 0 ? std::to_string(lowest) : "null"), "the summary's lowest score");
            continue;
        }
        const verbomat::Passage& p = passages[i / measures.size()];
        check(number("passage") == std::to_string(p.number), "JSON passages out of order");
        check(number("start_line") == std::to_string(p.startLine) && number("end_line") == std::to_string(p.endLine),
              "a passage's lines differ from the engine's");
        check(number("start_byte") == std::to_string(p.startByte) && number("end_byte") == std::to_string(p.endByte),
              "a passage's bytes differ from the engine's");
        const verbomat::Evaluation& e = p.evaluations[verbomat::indexOf(m)];
        if (e.outcome == verbomat::SampleOutcome::Complete) {
            // An empty optional equals no number, so a missing or null score fails here too.
            check(j->outcome == "complete" && j->score == e.scores[m].score,
                  "a passage's score differs from the engine's");
        } else {
            check(j->outcome == (e.outcome == verbomat::SampleOutcome::Rejected ? "rejected" : "too-short"),
                  "a passage's outcome differs from the engine's");
        }
    }
}

}  // namespace

// Each input runs in a fixed order: set up the file and the request, take the engine's results,
// arm the failure, run the report once, then check the state left behind before the output. The
// engine's results have to come before the failure is armed, or they would meet it themselves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const fuzzing::EmptiedAfter emptied;
    const uint8_t options = data[0];
    const uint8_t number = data[1];
    // The length is cut to what follows the three leading bytes, so the name may take everything
    // and leave an empty document.
    const size_t nameLength = std::min<size_t>(data[2], size - 3);
    std::string name(reinterpret_cast<const char*>(data + 3), nameLength);
    // A slash would put the file in another folder, and a NUL would end the name early wherever it
    // is used as a C string.
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    // An empty name, "." and ".." cannot name a file, and "-" commonly stands for standard input
    // on a command line.
    if (name.empty() || name == "." || name == ".." || name == "-") name = "document";
    const std::string_view document(reinterpret_cast<const char*>(data + 3 + nameLength), size - 3 - nameLength);
    const std::string path = "/fuzz/" + name;

    // The process lives on from one input to the next, so files and faults of the last one are
    // cleared before this one is set up.
    faults::clearMemoryFiles();
    faults::reset();
    faults::addMemoryFile(path, document);
    check(pc::dos::changeDirectory("/fuzz/"), "cannot enter the folder");

    verbomat::ReportRequest request;
    request.json = (options & 1) != 0;
    request.comment = (options & 2) != 0;
    const int measureChoice = (options >> 2) & 3;
    // Choices 1 to 3 become kinds 0 to 2. For 0 the request's list stays empty, which tests the
    // program's default, while measures below names all three in the order the output must follow.
    if (measureChoice != 0) request.measures.push_back(static_cast<EvaluationKind>(measureChoice - 1));
    const std::vector<EvaluationKind> measures =
        measureChoice != 0 ? request.measures
                           : std::vector<EvaluationKind>{EvaluationKind::ReadingEase, EvaluationKind::HumanInterest,
                                                         EvaluationKind::Negativity};
    // The second byte serves both as minimum and as failing call: with both bits set, 20 means a
    // minimum of 20 and a failure on call 1 + 20 % 16 = 5.
    const bool withMinimum = (options & 0x10) != 0;
    if (withMinimum)
        for (const EvaluationKind m : measures) request.minimums.push_back({m, number});
    request.files.push_back(name);
    request.passages = (options & 0x80) != 0;

    // The engine's own results first, on a sound disk.
    std::vector<verbomat::Evaluation> expected;
    for (const EvaluationKind m : measures) expected.push_back(engineEvaluation(name, m));

    const bool failing = (options & 0x20) != 0;
    faults::reset();
    if (failing) {
        const faults::Call kind = (options & 0x40) != 0 ? faults::Call::Open : faults::Call::Read;
        // A short document may need fewer calls than this number, and then nothing fails. The
        // checks below therefore go by injected, not by failing.
        faults::failCall(kind, 1 + number % 16, EIO);
    }
    Captured out;
    Captured err;
    const int32_t handles = pc::dos::openHandleCount();
    const int status = verbomat::runReport(request, out.file, err.file);
    // Read before the reset, which also makes sure that the checks that follow meet no fault.
    const bool injected = faults::injectedCount() > 0;
    faults::reset();
    const std::string printed = out.text();
    const std::string complaints = err.text();

    check(pc::dos::openHandleCount() == handles, "a handle was left open");
    std::string after;
    check(faults::memoryFile(path, after) && after == document, "the document changed");
    check(status == 0 || status == 1, "an exit status other than 0 and 1");

    const std::string prefix = "verbomat: " + verbomat::printableName(name) + ": ";
    // "verbomat: NAME: Human Interest 37 is below the minimum of 50"
    const auto belowMinimum = [&](std::string_view line) {
        if (!withMinimum || line.substr(0, prefix.size()) != prefix) return false;
        line.remove_prefix(prefix.size());
        // Accepts a line by its form alone; whether the score was really too low is settled by the
        // exit status. Once a heading matches, the rest decides and no other heading is tried.
        for (const std::string_view heading : {"Reading Ease ", "Human Interest ", "Negativity "}) {
            if (line.substr(0, heading.size()) != heading) continue;
            line.remove_prefix(heading.size());
            size_t digits = 0;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            // For "37 is below the minimum of 50" digits is 2 and the remainder must match
            // exactly, so trailing text or another minimum is refused.
            return digits > 0 && line.substr(digits) == " is below the minimum of " + std::to_string(number);
        }
        return false;
    };
    const std::vector<std::string_view> errLines = linesOf(complaints);
    if (injected) {
        check(status == 1, "a failed disk reported as success");
        size_t errors = 0;
        const std::string passagePrefix = verbomat::printableName(name) + ":";
        for (const std::string_view line : errLines) {
            // With several measures, one may be finished and found too low before the disk fails,
            // so such lines are allowed beside the error.
            if (belowMinimum(line)) continue;
            // A passage read before the failure and found below its minimum.
            if (request.passages && line.substr(0, passagePrefix.size()) == passagePrefix &&
                line.find(" below ") != std::string_view::npos)
                continue;
            check(line.substr(0, prefix.size()) == prefix, "the error line does not name the file");
            ++errors;
        }
        // One failure gives one line, however many measures were asked for.
        check(errors == 1, "a failed disk not reported once");
        return 0;  // the results of a failed read are the error's
    }

    if (request.passages) {
        // Only the measures asked for are set. The passages are then computed from the input's own
        // bytes in memory, not through the file table.
        verbomat::MeasureSet asked;
        for (const EvaluationKind m : measures) asked.set(verbomat::indexOf(m));
        checkPassages(request, measures, number, name, document, enginePassages(document, asked), status, printed,
                      complaints);
        return 0;
    }
    // An incomplete sample counts against the status even without a minimum. A score equal to the
    // minimum passes: with 50, a score of 50 is good and 49 is not.
    bool allGood = true;
    for (size_t i = 0; i < measures.size(); ++i) {
        const verbomat::Evaluation& e = expected[i];
        if (e.outcome != verbomat::SampleOutcome::Complete) allGood = false;
        else if (withMinimum && e.scores[measures[i]].score < number) allGood = false;
    }
    check(status == (allGood ? 0 : 1), "the exit status does not follow the scores");
    // Without a minimum belowMinimum refuses every line, so stderr must then be empty.
    for (const std::string_view line : errLines) check(belowMinimum(line), "an error on a sound disk");

    const std::vector<std::string_view> lines = linesOf(printed);
    if (!request.json) {
        // A name is shown whole: only its own line may be wider.
        const std::string shownName = verbomat::printableName(name);
        for (const std::string_view line : lines) {
            const std::optional<size_t> cells = printableCells(line);
            check(cells.has_value(), "the table holds a control character or broken UTF-8");
            check(*cells <= 80 || line == shownName, "a table line wider than 80 cells");
        }
        check(lines.size() >= 2, "the table lacks its header or its row");
        return 0;
    }
    check(lines.size() == measures.size(), "not one JSON line a measure");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Checked on the raw line, because parseLine copies bytes from 0x80 up without looking at
        // them.
        check(printableCells(lines[i]).has_value(), "a JSON line holds a control character or broken UTF-8");
        const std::optional<JsonLine> j = parseLine(lines[i]);
        check(j.has_value(), "a JSON line is not one object");
        // Compared with the raw name, not its printable form: JSON must give back the exact bytes,
        // while the table only shows them.
        check(j->file == name, "the JSON file name does not decode to the name");
        check(j->measure == verbomat::rowOf(measures[i]).name, "JSON measures out of order");
        const verbomat::Evaluation& e = expected[i];
        if (e.outcome == verbomat::SampleOutcome::Complete) {
            // expected goes by position in measures, but scores by the measure itself. With only
            // one measure asked for, i is 0 while the score may stand under another kind.
            const verbomat::MeasureScore& m = e.scores[measures[i]];
            check(j->outcome == "complete", "JSON outcome differs from the engine's");
            check(j->score == m.score, "JSON score differs from the engine's");
            check(j->rating == m.rating, "JSON rating differs from the engine's");
            check(j->commentLines > 0, "a complete sample without its comment");
        } else {
            check(j->outcome == (e.outcome == verbomat::SampleOutcome::Rejected ? "rejected" : "too-short"),
                  "JSON outcome differs from the engine's");
            check(j->message == verbomat::outcomeMessage(e.outcome), "JSON message differs from the program's");
            // A null score is not kept in this field, so null and an absent key both pass.
            check(!j->score.has_value(), "a score for an incomplete sample");
        }
    }
    return 0;
}
