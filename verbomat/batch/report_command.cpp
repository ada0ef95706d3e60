#include "verbomat/batch/report_command.hpp"

#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/engine/cut_name.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/shell/errors.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace verbomat {

namespace {

constexpr EvaluationKind allMeasures[] = {EvaluationKind::ReadingEase, EvaluationKind::HumanInterest,
                                          EvaluationKind::Negativity};
constexpr size_t tableWidth = 80;
constexpr size_t scoreWidth = 3;
// Between the table's columns.
constexpr std::string_view gap = " ";

std::string_view headingOf(EvaluationKind measure) {
    switch (measure) {
        case EvaluationKind::ReadingEase: return "Reading Ease";
        case EvaluationKind::HumanInterest: return "Human Interest";
        case EvaluationKind::Negativity: return "Negativity";
    }
    return {};
}

// The longest rating the measure can give.
size_t ratingWidthOf(EvaluationKind measure) {
    size_t widest = 0;
    for (int16_t score = 0; score <= 100; ++score) {
        Scores scores;
        scores.readingEaseRating = readingEaseRatingFor(score);
        scores.humanInterestRating = humanInterestRatingFor(score);
        scores.negativityRating = negativityRatingFor(score);
        widest = std::max(widest, measureOf(measure, scores).rating.size());
    }
    return widest;
}

size_t columnWidthOf(EvaluationKind measure) {
    return std::max(scoreWidth + 1 + ratingWidthOf(measure), headingOf(measure).size());
}

// ------------------------------------------------------------ a document
struct Result {
    std::string_view outcome;  // complete, rejected, too-short or error
    std::string message;       // for anything not complete
    Evaluation evaluation;
};

// Where a file argument is read from, and the names its messages use.
struct Source {
    std::string path;  // what is opened
    std::string name;
    std::string directory;
};

int standardInputCopy = -1;

// Standard input is read once, to its end, into an anonymous file that each
// measure then reads from the start, as it reads any document.
bool copyStandardInput(int16_t& code) {
    if (standardInputCopy >= 0) return true;
    const int fd = memfd_create("verbomat-standard-input", MFD_CLOEXEC);
    if (fd < 0) {
        code = pc::dos::codeForErrno(errno, "-");
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            code = pc::dos::codeForErrno(errno, "-");
            ::close(fd);
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                code = pc::dos::codeForErrno(errno, "-");
                ::close(fd);
                return false;
            }
            done += put;
        }
    }
    standardInputCopy = fd;
    return true;
}

Source sourceFor(const std::string& argument, const std::string& currentDirectory) {
    Source source;
    if (argument == "-") {
        source.path = "/proc/self/fd/" + std::to_string(standardInputCopy);
        source.name = "-";
        return source;
    }
    const std::string whole = pc::dos::normalisePath(argument, currentDirectory);
    source.path = argument;
    source.name = pc::dos::nameOf(whole);
    source.directory = pc::dos::directoryOf(whole);
    return source;
}

Result failed(const Source& source, int16_t code) {
    // The "drive" only messages name, and looking it up reads the mount table.
    const std::string drive = source.directory.empty() ? std::string() : pc::dos::mountPointOf(source.directory);
    pc::dos::takeError();
    return {"error", errorMessage(code, source.name, drive, source.directory), {}};
}

// One measure samples the document afresh, as its evaluation from the menu
// does.
Result evaluate(const Source& source, EvaluationKind measure) {
    const pc::dos::Handle document = pc::dos::open(source.path, pc::dos::OpenMode::Read);
    if (const int16_t code = pc::dos::takeError(); code != 0 || document == pc::dos::noHandle) {
        if (document != pc::dos::noHandle) pc::dos::close(document);
        pc::dos::takeError();
        return failed(source, code != 0 ? code : pc::dos::errFileNotFound);
    }
    Result result;
    result.evaluation = evaluateDocument(document, measure);
    const int16_t readCode = pc::dos::takeError();
    pc::dos::close(document);
    pc::dos::takeError();
    switch (result.evaluation.outcome) {
        case SampleOutcome::Complete: result.outcome = "complete"; break;
        case SampleOutcome::Rejected: result.outcome = "rejected"; break;
        case SampleOutcome::TooShort: result.outcome = "too-short"; break;
        case SampleOutcome::ReadFailed: return failed(source, readCode);
    }
    result.message = outcomeMessage(result.evaluation.outcome);
    return result;
}

std::vector<std::string> commentLines(EvaluationKind measure, const Evaluation& evaluation) {
    std::vector<std::string> lines = composeComment(measure, evaluation);
    for (std::string& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    return lines;
}

// ------------------------------------------------------------ output
void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Cells a terminal gives the text: one a character.
size_t cellsOf(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(std::string text, size_t cells) {
    const size_t have = cellsOf(text);
    if (have < cells) text.append(cells - have, ' ');
    return text;
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct Table {
    size_t fileWidth = 0;
    std::vector<size_t> columnWidths;
    // Paths too long for the file column: each row shows the last part, below
    // a line naming the folder whenever it changes.
    bool byFolder = false;
    std::string folder;  // of the rows printed last; "" before the first
};

// A path as the folder part (up to its last "/") and the rest.
std::pair<std::string_view, std::string_view> splitPath(std::string_view file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == file.size()) return {{}, file};
    return {file.substr(0, slash + 1), file.substr(slash + 1)};
}

Table layOut(const ReportRequest& request, const std::vector<EvaluationKind>& measures) {
    Table table;
    size_t scores = 0;
    for (const EvaluationKind measure : measures) {
        table.columnWidths.push_back(columnWidthOf(measure));
        scores += gap.size() + table.columnWidths.back();
    }
    const size_t room = tableWidth > scores ? tableWidth - scores : 1;
    const size_t heading = std::string_view("File").size();
    size_t longest = heading;
    size_t longestPart = heading;
    for (const std::string& file : request.files) {
        longest = std::max(longest, cellsOf(pc::escapeControls(file)));
        longestPart = std::max(longestPart, cellsOf(pc::escapeControls(splitPath(file).second)));
    }
    table.byFolder = longest > room;
    table.fileWidth = std::min(table.byFolder ? longestPart : longest, room);
    return table;
}

void printHeader(std::FILE* out, const Table& table, const std::vector<EvaluationKind>& measures) {
    std::string line = padded("File", table.fileWidth);
    for (size_t i = 0; i < measures.size(); ++i) {
        line += gap;
        line += padded(std::string(headingOf(measures[i])), table.columnWidths[i]);
    }
    put(out, withoutTrailingBlanks(line) + "\n");
}

void printRow(std::FILE* out, Table& table, const std::string& file, const std::vector<EvaluationKind>& measures,
              const std::vector<Result>& results, bool withComment) {
    std::string_view shown = file;
    if (table.byFolder) {
        const auto [folder, name] = splitPath(file);
        if (folder != table.folder) {
            table.folder = folder;
            // A name without a folder after one with a folder: the current one.
            const std::string named = folder.empty() ? "./" : pc::escapeControls(folder);
            put(out, cutName(named, tableWidth, CellUnits::Utf8) + "\n");
        }
        shown = name;
    }
    std::string line = padded(cutName(pc::escapeControls(shown), table.fileWidth, CellUnits::Utf8), table.fileWidth);
    for (size_t i = 0; i < measures.size(); ++i) {
        const Result& r = results[i];
        std::string cell;
        if (r.outcome == "complete") {
            const Measure m = measureOf(measures[i], r.evaluation.scores);
            cell = std::to_string(m.score);
            cell.insert(0, scoreWidth - std::min(scoreWidth, cell.size()), ' ');
            cell += ' ';
            cell += m.rating;
        } else {
            cell = std::string(r.outcome);
        }
        line += gap;
        line += padded(cell, table.columnWidths[i]);
    }
    put(out, withoutTrailingBlanks(line) + "\n");
    if (!withComment) return;
    for (size_t i = 0; i < measures.size(); ++i) {
        if (results[i].outcome != "complete") continue;
        put(out, "  " + std::string(headingOf(measures[i])) + ":\n");
        for (const std::string& comment : commentLines(measures[i], results[i].evaluation)) {
            put(out, comment.empty() ? "\n" : "    " + comment + "\n");
        }
    }
}

void printJson(std::FILE* out, const std::string& file, EvaluationKind measure, const Result& r) {
    std::string line = "{\"file\":" + jsonString(file) + ",\"measure\":\"" + std::string(measureName(measure)) +
                       "\",\"outcome\":\"" + std::string(r.outcome) + "\"";
    if (r.outcome != "complete") {
        line += ",\"message\":" + jsonString(r.message) + "}\n";
        put(out, line);
        return;
    }
    const SampleCounts& n = r.evaluation.counts;
    const DerivedValues& d = r.evaluation.derived;
    const Measure m = measureOf(measure, r.evaluation.scores);
    const auto number = [&line](std::string_view key, int value) {
        line += ",\"" + std::string(key) + "\":" + std::to_string(value);
    };
    number("words", n.words);
    number("sentences", n.sentences);
    number("syllables", n.syllables);
    number("adjusted_syllables", d.adjustedSyllables);
    number("words_per_sentence", d.averageSentenceLength);
    number("personal_words", n.personalWords);
    number("personal_sentences", n.personalSentences);
    number("negative_words", n.negativeWords);
    number("negative_sentences", n.negativeSentences);
    number("score", m.score);
    line += ",\"rating\":" + jsonString(m.rating);
    line += ",\"category\":" + jsonString(m.category);
    line += ",\"comment\":[";
    const std::vector<std::string> lines = commentLines(measure, r.evaluation);
    for (size_t i = 0; i < lines.size(); ++i) line += (i > 0 ? "," : "") + jsonString(lines[i]);
    line += "]}\n";
    put(out, line);
}

}  // namespace

std::string_view measureName(EvaluationKind measure) {
    switch (measure) {
        case EvaluationKind::ReadingEase: return "reading-ease";
        case EvaluationKind::HumanInterest: return "human-interest";
        case EvaluationKind::Negativity: return "negativity";
    }
    return {};
}

std::optional<EvaluationKind> measureNamed(std::string_view name) {
    for (const EvaluationKind measure : allMeasures) {
        if (measureName(measure) == name) return measure;
    }
    return std::nullopt;
}

std::optional<Minimum> minimumNamed(std::string_view text) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::optional<EvaluationKind> measure = measureNamed(text.substr(0, equals));
    const std::string_view digits = text.substr(equals + 1);
    int32_t score = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), score);
    if (!measure || digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || score < 0) {
        return std::nullopt;
    }
    return Minimum{*measure, score};
}

std::string jsonString(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    const auto escape = [&](unsigned value) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
    };
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                default:
                    if (byte < 0x20 || byte == 0x7F) {
                        escape(byte);
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++i;
            continue;
        }
        // A well-formed sequence of 2-4 bytes, no overlong form, no
        // surrogate, nothing past U+10FFFF.
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        bool valid = length > 0 && byte <= 0xF4 && i + length <= bytes.size();
        uint32_t code = valid ? byte & (0x7F >> length) : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            escape(0xDC00 | byte);
            ++i;
            continue;
        }
        // C1 controls are escaped as the C0 ones are.
        if (code >= 0x80 && code < 0xA0) {
            escape(code);
        } else {
            out += bytes.substr(i, length);
        }
        i += length;
    }
    out += '"';
    return out;
}

int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    const std::vector<EvaluationKind> measures =
        request.measures.empty() ? std::vector<EvaluationKind>(std::begin(allMeasures), std::end(allMeasures))
                                 : request.measures;
    // Standard input is read afresh by each run.
    if (standardInputCopy >= 0) ::close(standardInputCopy);
    standardInputCopy = -1;
    Table table = layOut(request, measures);
    if (!request.json) printHeader(out, table, measures);
    bool allGood = true;
    std::vector<Result> results(measures.size());
    const std::string currentDirectory = pc::dos::currentDirectory();
    pc::dos::takeError();
    for (const std::string& file : request.files) {
        int16_t inputCode = 0;
        const bool readable = file != "-" || copyStandardInput(inputCode);
        const Source source = sourceFor(file, currentDirectory);
        for (size_t i = 0; i < measures.size(); ++i) {
            results[i] = readable ? evaluate(source, measures[i]) : failed(source, inputCode);
        }
        const std::string shown = pc::escapeControls(file);
        bool reported = false;
        for (size_t i = 0; i < measures.size(); ++i) {
            const Result& r = results[i];
            if (r.outcome != "complete") {
                allGood = false;
                // One line for a file that cannot be read, not one a measure.
                if (r.outcome == "error" && !reported) {
                    std::fprintf(err, "verbomat: %s: %s\n", shown.c_str(), pc::escapeControls(r.message).c_str());
                    reported = true;
                }
                continue;
            }
            for (const Minimum& minimum : request.minimums) {
                const int16_t score = measureOf(measures[i], r.evaluation.scores).score;
                if (minimum.measure != measures[i] || score >= minimum.score) continue;
                allGood = false;
                std::fprintf(err, "verbomat: %s: %s %d is below the minimum of %d\n", shown.c_str(),
                             std::string(headingOf(measures[i])).c_str(), score, minimum.score);
            }
        }
        if (request.json) {
            for (size_t i = 0; i < measures.size(); ++i) printJson(out, file, measures[i], results[i]);
        } else {
            printRow(out, table, file, measures, results, request.comment);
        }
        std::fflush(out);
    }
    // Results that could not be written are results lost.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "verbomat: cannot write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return allGood ? 0 : 1;
}

}  // namespace verbomat
