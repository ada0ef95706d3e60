#include "verbomat/batch/report_command.hpp"

#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/utf8.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/engine/error_messages.hpp"
#include "verbomat/engine/evaluation.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace verbomat {

namespace {

constexpr int16_t defaultWidth = 80;
constexpr size_t scoreWidth = 3;
// Between the table's columns.
constexpr std::string_view gap = " ";
// Before the scores of a name too long for its column, on the line below it.
constexpr std::string_view wrapIndent = "  ";

// ------------------------------------------------------------ UTF-8
struct Sequence {
    bool valid = false;
    char32_t code = 0;
    size_t length = 1;
};

// The well-formed sequence at text[i], or its first byte alone.
Sequence sequenceAt(std::string_view text, size_t i) {
    const pc::utf8::Decoded d = pc::utf8::decode(text, i);
    if (d.status != pc::utf8::Status::Valid) return {};
    return {true, d.codePoint, d.length};
}

// Unicode's format characters (category Cf): invisible, and some of them
// (the bidirectional controls) reorder the text around them.
constexpr std::pair<char32_t, char32_t> formatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}};

bool isFormatCharacter(char32_t code) {
    return std::any_of(std::begin(formatCharacters), std::end(formatCharacters),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hexDigits[(value >> shift) & 15];
}

// ------------------------------------------------------------ a document
struct Result {
    std::string_view outcome;  // complete, rejected, too-short or error
    std::string message;       // for anything not complete
    Evaluation evaluation;
};
using Results = std::array<Result, measureCount>;

// Why a file could not be read, as Linux tools say it.
std::string reasonOf(int16_t code, int errnoValue, const std::string& name) {
    if (errnoValue != 0) return std::strerror(errnoValue);
    // The services refuse what is not a regular file by code 5 of their own.
    if (code == pc::dos::errAccessDenied) return "not a regular file";
    return errorMessage(code, name, "", "");
}

Results failedWith(const std::string& reason) {
    Results results;
    for (Result& r : results) r = {"error", reason, {}};
    return results;
}

// The pending DOS error as the reason of a failure.
Results failedNow(const std::string& name) {
    const int errnoValue = pc::dos::pendingErrno();
    const int16_t code = pc::dos::takeError();
    return failedWith(reasonOf(code, errnoValue, name));
}

Results resultsOf(const Evaluations& evaluations, MeasureSet measures) {
    Results results;
    for (size_t k = 0; k < measureCount; ++k) {
        if (!measures.test(k)) continue;
        Result& r = results[k];
        r.evaluation = evaluations[k];
        switch (r.evaluation.outcome) {
            case SampleOutcome::Complete: r.outcome = "complete"; break;
            case SampleOutcome::Rejected: r.outcome = "rejected"; break;
            case SampleOutcome::TooShort: r.outcome = "too-short"; break;
            case SampleOutcome::ReadFailed: break;
        }
        r.message = outcomeMessage(r.evaluation.outcome);
    }
    return results;
}

// A file is looked at before it is opened: a directory or a special file is
// refused unopened, as opening a FIFO would wait for a writer.
Results evaluateFile(const std::string& path, MeasureSet measures) {
    const std::string name = pc::dos::nameOf(path);
    uint8_t attr = 0;
    if (!pc::dos::attributesOf(path, attr)) return failedNow(name);
    if ((attr & pc::dos::attrDirectory) != 0) return failedWith(std::strerror(EISDIR));
    if ((attr & pc::dos::attrSystem) != 0) return failedWith("not a regular file");
    pc::dos::Handle document = pc::dos::open(path, pc::dos::OpenMode::Read);
    if (document == pc::dos::noHandle) return failedNow(name);
    TextReader reader;
    attachReader(reader, dosSource(document));
    Sampler sampler;
    const Evaluations evaluations = evaluateDocument(sampler, reader, measures);
    Results results;
    if (evaluations[0].outcome == SampleOutcome::ReadFailed) {
        results = failedNow(name);
    } else {
        results = resultsOf(evaluations, measures);
    }
    pc::dos::close(document);
    pc::dos::takeError();
    return results;
}

// Standard input, read as the sample needs it and no further.
struct StandardInput {
    int errnoValue = 0;
};

int32_t readStandardInput(void* context, uint8_t* into, int32_t count) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, into, static_cast<size_t>(count));
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno == EINTR) continue;
        static_cast<StandardInput*>(context)->errnoValue = errno;
        return -1;
    }
}

Results evaluateStandardInput(MeasureSet measures, bool closed) {
    if (closed) return failedWith(std::strerror(EBADF));
    StandardInput input;
    TextReader reader;
    attachReader(reader, {readStandardInput, &input});
    Sampler sampler;
    const Evaluations evaluations = evaluateDocument(sampler, reader, measures);
    if (evaluations[0].outcome == SampleOutcome::ReadFailed)
        return failedWith(std::strerror(input.errnoValue));
    return resultsOf(evaluations, measures);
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

std::string padded(std::string text, size_t columns) {
    const size_t have = columnsOf(text);
    if (have < columns) text.append(columns - have, ' ');
    return text;
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The longest rating the measure can give.
size_t ratingWidthOf(const MeasureRow& row) {
    size_t widest = 0;
    for (const TextBand& band : row.ratings) widest = std::max(widest, band.text.size());
    return widest;
}

size_t columnWidthOf(EvaluationKind measure) {
    const MeasureRow& row = rowOf(measure);
    return std::max(scoreWidth + 1 + ratingWidthOf(row), row.label.size());
}

size_t tableWidthFor(const ReportRequest& request, std::FILE* out) {
    if (request.width_columns > 0) return static_cast<size_t>(request.width_columns);
    struct winsize size {};
    const int fd = fileno(out);
    if (fd >= 0 && isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return defaultWidth;
}

struct Table {
    size_t fileWidth = 0;
    std::vector<size_t> columnWidths;
};

Table layOut(const ReportRequest& request, const std::vector<EvaluationKind>& measures, size_t width) {
    Table table;
    size_t scores = 0;
    for (const EvaluationKind measure : measures) {
        table.columnWidths.push_back(columnWidthOf(measure));
        scores += gap.size() + table.columnWidths.back();
    }
    const size_t heading = std::string_view("File").size();
    const size_t room = std::max(width > scores ? width - scores : 0, heading);
    size_t longest = heading;
    for (const std::string& file : request.files) longest = std::max(longest, columnsOf(printableName(file)));
    table.fileWidth = std::min(longest, room);
    return table;
}

void printHeader(std::FILE* out, const Table& table, const std::vector<EvaluationKind>& measures) {
    std::string line = padded("File", table.fileWidth);
    for (size_t i = 0; i < measures.size(); ++i) {
        line += gap;
        line += padded(std::string(rowOf(measures[i]).label), table.columnWidths[i]);
    }
    put(out, withoutTrailingBlanks(line) + "\n");
}

void printRow(std::FILE* out, const Table& table, const std::string& file, const std::vector<EvaluationKind>& measures,
              const Results& results, bool withComment) {
    const std::string name = printableName(file);
    std::string line;
    if (columnsOf(name) <= table.fileWidth) {
        line = padded(name, table.fileWidth) + std::string(gap);
    } else {
        put(out, name + "\n");
        line = wrapIndent;
    }
    for (size_t i = 0; i < measures.size(); ++i) {
        const Result& r = results[indexOf(measures[i])];
        std::string cell;
        if (r.outcome == "complete") {
            const MeasureScore& m = r.evaluation.scores[measures[i]];
            cell = std::to_string(m.score);
            cell.insert(0, scoreWidth - std::min(scoreWidth, cell.size()), ' ');
            cell += ' ';
            cell += m.rating;
        } else {
            cell = std::string(r.outcome);
        }
        if (i > 0) line += gap;
        line += padded(cell, table.columnWidths[i]);
    }
    put(out, withoutTrailingBlanks(line) + "\n");
    if (!withComment) return;
    for (const EvaluationKind measure : measures) {
        const Result& r = results[indexOf(measure)];
        if (r.outcome != "complete") continue;
        put(out, "  " + std::string(rowOf(measure).label) + ":\n");
        for (const std::string& comment : commentLines(measure, r.evaluation)) {
            put(out, comment.empty() ? "\n" : "    " + comment + "\n");
        }
    }
}

void printJson(std::FILE* out, const std::string& file, EvaluationKind measure, const Result& r) {
    std::string line = "{\"file\":" + jsonString(file) + ",\"measure\":\"" + std::string(rowOf(measure).name) +
                       "\",\"outcome\":\"" + std::string(r.outcome) + "\"";
    if (r.outcome != "complete") {
        line += ",\"message\":" + jsonString(r.message) + "}\n";
        put(out, line);
        return;
    }
    const auto number = [&line](std::string_view key, int value) {
        line += ",\"" + std::string(key) + "\":" + std::to_string(value);
    };
    for (const CountField& field : countFields) number(field.name, r.evaluation.counts.*field.count);
    for (const DerivedField& field : derivedFields) number(field.name, r.evaluation.derived.*field.value);
    const MeasureScore& m = r.evaluation.scores[measure];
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

std::optional<EvaluationKind> measureNamed(std::string_view name) {
    for (const MeasureRow& row : measureTable) {
        if (row.name == name) return row.kind;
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
    std::string out = "\"";
    const auto escape = [&](uint32_t value) {
        out += "\\u";
        appendHex(out, value, 4);
    };
    for (size_t i = 0; i < bytes.size();) {
        const Sequence s = sequenceAt(bytes, i);
        if (!s.valid) {
            escape(0xDC00 | static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        switch (s.code) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (s.code < 0x20 || (s.code >= 0x7F && s.code < 0xA0) || isFormatCharacter(s.code)) {
                    if (s.code > 0xFFFF) {
                        const uint32_t above = s.code - 0x10000;
                        escape(0xD800 | (above >> 10));
                        escape(0xDC00 | (above & 0x3FF));
                    } else {
                        escape(s.code);
                    }
                } else {
                    out += bytes.substr(i, s.length);
                }
        }
        i += s.length;
    }
    out += '"';
    return out;
}

std::string printableName(std::string_view name) {
    std::string doubled;
    for (const char c : name) doubled += c == '\\' ? std::string_view("\\\\") : std::string_view(&c, 1);
    const std::string escaped = pc::escapeControls(doubled);
    std::string out;
    for (size_t i = 0; i < escaped.size();) {
        const Sequence s = sequenceAt(escaped, i);
        if (s.valid && isFormatCharacter(s.code)) {
            out += s.code > 0xFFFF ? "\\U" : "\\u";
            appendHex(out, s.code, s.code > 0xFFFF ? 8 : 4);
        } else {
            out += escaped.substr(i, s.length);
        }
        i += s.length;
    }
    return out;
}

size_t columnsOf(std::string_view text) {
    // Widths as a UTF-8 terminal gives them, whatever the locale of the run.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t before = utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        const Sequence s = sequenceAt(text, i);
        if (s.code < 0x80 || utf8 == static_cast<locale_t>(nullptr)) {
            ++columns;
        } else {
            columns += static_cast<size_t>(std::max(0, wcwidth(static_cast<wchar_t>(s.code))));
        }
        i += s.length;
    }
    if (before != static_cast<locale_t>(nullptr)) uselocale(before);
    return columns;
}

int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    std::vector<EvaluationKind> measures = request.measures;
    if (measures.empty()) {
        for (const MeasureRow& row : measureTable) measures.push_back(row.kind);
    }
    MeasureSet asked;
    for (const EvaluationKind measure : measures) asked.set(indexOf(measure));
    const Table table = layOut(request, measures, tableWidthFor(request, out));
    if (!request.json) printHeader(out, table, measures);
    bool allGood = true;
    // Standard input is read once: a second "-" gets the same results. It is
    // looked at before any file is opened, which would take a closed one's
    // descriptor.
    std::optional<Results> standardInput;
    const bool standardInputClosed = fcntl(STDIN_FILENO, F_GETFD) < 0;
    for (const std::string& file : request.files) {
        Results results;
        if (file == "-") {
            if (!standardInput) standardInput = evaluateStandardInput(asked, standardInputClosed);
            results = *standardInput;
        } else {
            results = evaluateFile(file, asked);
        }
        const std::string shown = printableName(file);
        bool reported = false;
        for (const EvaluationKind measure : measures) {
            const Result& r = results[indexOf(measure)];
            if (r.outcome != "complete") {
                allGood = false;
                // One line for a file that cannot be read, not one a measure.
                if (r.outcome == "error" && !reported) {
                    std::fprintf(err, "verbomat: %s: %s\n", shown.c_str(), r.message.c_str());
                    reported = true;
                }
                continue;
            }
            for (const Minimum& minimum : request.minimums) {
                const int16_t score = r.evaluation.scores[measure].score;
                if (minimum.measure != measure || score >= minimum.score) continue;
                allGood = false;
                std::fprintf(err, "verbomat: %s: %s %d is below the minimum of %d\n", shown.c_str(),
                             std::string(rowOf(measure).label).c_str(), score, minimum.score);
            }
        }
        if (request.json) {
            for (const EvaluationKind measure : measures) printJson(out, file, measure, results[indexOf(measure)]);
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
