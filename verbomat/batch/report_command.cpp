/*
 * Scores the documents of a request and prints the outcome as a text table or as JSON, one object
 * a line. runReport settles the measures and the column widths, then takes the files in order.
 * Each file either becomes one set of results, or with passages asked for is read and printed
 * passage by passage and closed with a summary. Both ways turn engine evaluations into an array of
 * results with one slot per measure, which the printing functions index by measure. Errors go to a
 * second stream, and a failed read, an incomplete text or a missed minimum makes the exit status
 * 1.
 */
#include "verbomat/batch/report_command.hpp"

#include "pc/command_line.hpp"
#include "pc/dos.hpp"
#include "pc/utf8.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/engine/error_messages.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/engine/passages.hpp"
#include "verbomat/engine/scores.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <functional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbomat {

namespace {

// Used when the request sets no width and the output is not a terminal that tells its size.
constexpr int16_t defaultWidth = 80;
// Scores are set flush right in this many columns, so 7 takes two blanks before it and the ratings
// start in line. A longer score is printed whole.
constexpr size_t scoreWidth = 3;
// Between the table's columns.
constexpr std::string_view gap = " ";
// Before the scores of a name too long for its column, on the line below it.
constexpr std::string_view wrapIndent = "  ";

// ------------------------------------------------------------ UTF-8
struct Sequence {
    // The defaults describe a byte that is not well-formed UTF-8. Its length of 1 lets a loop step
    // over it and go on, and its code of 0 makes columnsOf count it as one column.
    bool valid = false;
    char32_t code = 0;
    size_t length = 1;
};

// The well-formed sequence at text[i], or its first byte alone.
Sequence sequenceAt(std::string_view text, size_t i) {
    const pc::utf8::Decoded d = pc::utf8::decode(text, i);
    // Truncated and malformed sequences get the same answer, so callers need to test only valid.
    if (d.status != pc::utf8::Status::Valid) return {};
    return {true, d.codePoint, d.length};
}

// Unicode's format characters (category Cf): invisible, and some of them
// (the bidirectional controls) reorder the text around them.
constexpr std::pair<char32_t, char32_t> formatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}};

bool isFormatCharacter(char32_t code) {
    // Both ends of a range belong to it, which is why a single character is listed with the same
    // value twice.
    return std::any_of(std::begin(formatCharacters), std::end(formatCharacters),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, uint32_t value, int digits) {
    // The highest digit comes first and zeros are kept: 0x1B in 4 digits is shifted by 12, 8, 4
    // and 0 and gives 001b. Bits above the digits asked for are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hexDigits[(value >> shift) & 15];
}

// ------------------------------------------------------------ a document
struct Result {
    // It views string literals, so a Result can be copied and kept freely. It stays empty for a
    // measure that was not asked for.
    std::string_view outcome;  // complete, rejected, too-short or error
    std::string message;       // for anything not complete
    Evaluation evaluation;
};
using Results = std::array<Result, measureCount>;

// Why a file could not be read, as Linux tools say it.
std::string reasonOf(int16_t code, int errnoValue, const std::string& name) {
    // The system's own error says more than the DOS code, so it wins whenever there is one.
    if (errnoValue != 0) return std::strerror(errnoValue);
    // The services refuse what is not a regular file by code 5 of their own.
    if (code == pc::dos::errAccessDenied) return "not a regular file";
    return errorMessage(code, name, "", "");
}

Results failedWith(const std::string& reason) {
    Results results;
    // Every slot is filled, also those of measures not asked for, so whichever measure is printed
    // next finds the reason.
    for (Result& r : results) r = {"error", reason, {}};
    return results;
}

// The pending DOS error as the reason of a failure.
std::string pendingReason(const std::string& name) {
    // The errno is fetched while its error is still pending, before takeError takes that error
    // away.
    const int errnoValue = pc::dos::pendingErrno();
    const int16_t code = pc::dos::takeError();
    return reasonOf(code, errnoValue, name);
}

// Call it straight after the failing service, since a later call could leave an error of its own.
Results failedNow(const std::string& name) { return failedWith(pendingReason(name)); }

Results resultsOf(const Evaluations& evaluations, MeasureSet measures) {
    Results results;
    for (size_t k = 0; k < measureCount; ++k) {
        // Slots of measures not asked for keep an empty outcome, so the printing code must index
        // by asked measures only.
        if (!measures.test(k)) continue;
        Result& r = results[k];
        r.evaluation = evaluations[k];
        switch (r.evaluation.outcome) {
        case SampleOutcome::Complete: r.outcome = "complete"; break;
        case SampleOutcome::Rejected: r.outcome = "rejected"; break;
        case SampleOutcome::TooShort: r.outcome = "too-short"; break;
        // Callers look for a failed read before they come here and use failedWith instead, as only
        // they can get at the reason.
        case SampleOutcome::ReadFailed: break;
        }
        // The message is set for a complete sample too, but printJson writes it only for the other
        // outcomes.
        r.message = outcomeMessage(r.evaluation.outcome);
    }
    return results;
}

// A file is looked at before it is opened: a directory or a special file is
// refused unopened, as opening a FIFO would wait for a writer. The handle, or
// none and the reason.
pc::dos::Handle openDocument(const std::string& path, std::string& reason) {
    const std::string name = pc::dos::nameOf(path);
    uint8_t attr = 0;
    pc::dos::Handle document = pc::dos::noHandle;
    // Failure here leaves a DOS error pending, which pendingReason takes. The two refusals below
    // have no pending error and word their reason themselves.
    if (!pc::dos::attributesOf(path, attr)) {
        reason = pendingReason(name);
    } else if ((attr & pc::dos::attrDirectory) != 0) {
        reason = std::strerror(EISDIR);
    } else if ((attr & pc::dos::attrSystem) != 0) {
        reason = "not a regular file";
    } else if (document = pc::dos::open(path, pc::dos::OpenMode::Read); document == pc::dos::noHandle) {
        reason = pendingReason(name);
    }
    // The reason is written only when noHandle is returned, so callers test the handle and not the
    // text.
    return document;
}

Results evaluateFile(const std::string& path, MeasureSet measures) {
    const std::string name = pc::dos::nameOf(path);
    std::string reason;
    pc::dos::Handle document = openDocument(path, reason);
    if (document == pc::dos::noHandle) return failedWith(reason);
    TextReader reader;
    // The reader draws on the handle while evaluateDocument runs, so the document stays open until
    // the results are made.
    attachReader(reader, dosSource(document));
    Sampler sampler;
    const Evaluations evaluations = evaluateDocument(sampler, reader, measures);
    Results results;
    // A failed read concerns the whole document, so slot 0 is tested whichever measures were asked
    // for.
    if (evaluations[0].outcome == SampleOutcome::ReadFailed) {
        // The reason has to be taken before the close below, which could leave another error in
        // its place.
        results = failedNow(name);
    } else {
        results = resultsOf(evaluations, measures);
    }
    pc::dos::close(document);
    // Drops whatever error the close left, so that it is not reported as the reason for the next
    // file.
    pc::dos::takeError();
    return results;
}

// Standard input, read as the sample needs it and no further.
struct StandardInput {
    // Set only when a read fails, and looked at only after the evaluation has reported that
    // failure.
    int errnoValue = 0;
};

// Gives the number of bytes read, 0 at the end of the input and -1 on failure. The context must be
// the StandardInput that was attached together with this function.
int32_t readStandardInput(void* context, uint8_t* into, int32_t count) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, into, static_cast<size_t>(count));
        if (got >= 0) return static_cast<int32_t>(got);
        // A signal that arrives before any byte is no failure, so the read is tried again.
        if (errno == EINTR) continue;
        // Saved at once, because later library calls may change errno before the message is
        // composed.
        static_cast<StandardInput*>(context)->errnoValue = errno;
        return -1;
    }
}

Results evaluateStandardInput(MeasureSet measures, bool closed) {
    // The caller passes in what it found before opening anything. Once a document has been given
    // descriptor 0, a read here would take that document for standard input.
    if (closed) return failedWith(std::strerror(EBADF));
    StandardInput input;
    TextReader reader;
    // The reader keeps the address of input, so input has to live until the evaluation is over.
    attachReader(reader, {readStandardInput, &input});
    Sampler sampler;
    const Evaluations evaluations = evaluateDocument(sampler, reader, measures);
    if (evaluations[0].outcome == SampleOutcome::ReadFailed) return failedWith(std::strerror(input.errnoValue));
    return resultsOf(evaluations, measures);
}

// A line of blanks alone becomes empty here. printComments then writes a bare line end for it, and
// printJson an empty string.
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
    // Columns are counted, not bytes: an accented letter of two bytes padded to 4 columns gets
    // three blanks. Text that is already wider comes back whole.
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
    // Bytes stand for columns here, which holds as long as the ratings in the table are plain
    // ASCII.
    for (const TextBand& band : row.ratings) widest = std::max(widest, band.text.size());
    return widest;
}

size_t columnWidthOf(EvaluationKind measure) {
    const MeasureRow& row = rowOf(measure);
    // Room for score, blank and longest rating, or for the heading if that is wider. With a
    // longest rating of 9 and a heading of 7, the column is 3 + 1 + 9 = 13 wide.
    return std::max(scoreWidth + 1 + ratingWidthOf(row), row.label.size());
}

size_t tableWidthFor(const ReportRequest& request, std::FILE* out) {
    // A width in the request wins over the terminal's, and 0 or less means that none was given.
    if (request.width_columns > 0) return static_cast<size_t>(request.width_columns);
    struct winsize size {};
    const int fd = fileno(out);
    // A terminal may report 0 columns when it does not know its size, and then the default is used
    // too.
    if (fd >= 0 && isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return defaultWidth;
}

// A passage's label in the File column.
std::string linesLabel(int64_t first, int64_t last) {
    // The label starts with the wrap indent, so that passages stand in under the name of their
    // file.
    return std::string(wrapIndent) + "lines " + std::to_string(first) + "-" + std::to_string(last);
}

// The line numbers a document of no known size (standard input from a pipe)
// is given room for.
constexpr int64_t unknownSizeLines = 9'999'999;

// The widest lines label the file's passages can need, known before it is
// read: no line number passes its size in bytes plus one. A file that is
// not a regular one is refused and has no passages; standard input may be
// of any size.
size_t linesLabelColumns(const std::string& file) {
    struct stat st {};
    const bool regular =
        (file == "-" ? fstat(STDIN_FILENO, &st) : ::stat(file.c_str(), &st)) == 0 && S_ISREG(st.st_mode);
    // Zero leaves the maximum that layOut is taking unchanged.
    if (!regular && file != "-") return 0;
    // Each line end takes at least one byte, and one more line may follow the last of them.
    const int64_t lines = regular ? static_cast<int64_t>(st.st_size) + 1 : unknownSizeLines;
    return linesLabel(lines, lines).size();
}

struct Table {
    // Counted in terminal columns. Names and labels that are wider are wrapped by the row
    // printers, not cut.
    size_t fileWidth = 0;
    // In the order of the measures asked for, so it is indexed by position and not by indexOf as
    // the results are.
    std::vector<size_t> columnWidths;
};

// The scores get their full width first and the File column takes what is left. At width 80 with
// two columns of 13, the scores need 2 * (1 + 13) = 28, which leaves 52: a longest name of 30
// gives a column of 30, one of 60 gives 52.
Table layOut(const ReportRequest& request, const std::vector<EvaluationKind>& measures, size_t width) {
    Table table;
    size_t scores = 0;
    for (const EvaluationKind measure : measures) {
        table.columnWidths.push_back(columnWidthOf(measure));
        scores += gap.size() + table.columnWidths.back();
    }
    const size_t heading = std::string_view("File").size();
    // The comparison keeps the unsigned subtraction from wrapping round when the scores alone are
    // too wide. The column is never narrower than its heading.
    const size_t room = std::max(width > scores ? width - scores : 0, heading);
    size_t longest = heading;
    // Names are measured as they will be printed, since escapes make them longer.
    for (const std::string& file : request.files) longest = std::max(longest, columnsOf(printableName(file)));
    if (request.passages) {
        // The file's row holds its name alone; its passages' rows, their lines.
        for (const std::string& file : request.files) longest = std::max(longest, linesLabelColumns(file));
    }
    table.fileWidth = std::min(longest, room);
    return table;
}

void printHeader(std::FILE* out, const Table& table, const std::vector<EvaluationKind>& measures) {
    // Headings are padded to the same widths as the cells below them, and only the blanks after
    // the last one are cut off.
    std::string line = padded("File", table.fileWidth);
    for (size_t i = 0; i < measures.size(); ++i) {
        line += gap;
        line += padded(std::string(rowOf(measures[i]).label), table.columnWidths[i]);
    }
    put(out, withoutTrailingBlanks(line) + "\n");
}

// The measures' cells of a row, padded to their columns.
std::string cellsOf(const Table& table, const std::vector<EvaluationKind>& measures, const Results& results) {
    // Built in one string: a row a passage adds up over a long document.
    std::string line;
    line.reserve(128);
    for (size_t i = 0; i < measures.size(); ++i) {
        // Two indexes are at work: the results go by measure, the column widths by position.
        const Result& r = results[indexOf(measures[i])];
        if (i > 0) line += gap;
        const size_t cell = line.size();
        if (r.outcome == "complete") {
            const MeasureScore& m = r.evaluation.scores[measures[i]];
            char digits[8] = {};
            const size_t length =
                static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, m.score).ptr - digits);
            // A score of 42 gets one blank. The inner minimum makes the count 0 for a score of
            // more than three characters, where the subtraction would otherwise wrap round.
            line.append(scoreWidth - std::min(scoreWidth, length), ' ');
            line.append(digits, length);
            line += ' ';
            line += m.rating;
        } else {
            line += r.outcome;
        }
        // Only the part added for this cell is measured. A cell wider than its column is kept
        // whole and pushes the following ones to the right.
        const size_t columns = columnsOf(std::string_view(line).substr(cell));
        if (columns < table.columnWidths[i]) line.append(table.columnWidths[i] - columns, ' ');
    }
    return line;
}

void printComments(std::FILE* out, const std::vector<EvaluationKind>& measures, const Results& results) {
    for (const EvaluationKind measure : measures) {
        const Result& r = results[indexOf(measure)];
        // Without a complete sample there is no score to comment on, and the row already shows the
        // outcome.
        if (r.outcome != "complete") continue;
        put(out, "  " + std::string(rowOf(measure).label) + ":\n");
        for (const std::string& comment : commentLines(measure, r.evaluation)) {
            // Empty comment lines are written without the indent, so the output has no trailing
            // blanks.
            put(out, comment.empty() ? "\n" : "    " + comment + "\n");
        }
    }
}

void printRow(std::FILE* out, const Table& table, const std::string& file, const std::vector<EvaluationKind>& measures,
              const Results& results, bool withComment) {
    const std::string name = printableName(file);
    std::string line;
    // A name that fits shares its line with the scores. Otherwise it has a line to itself, and the
    // scores follow after the short indent instead of under their headings.
    if (columnsOf(name) <= table.fileWidth) {
        line = padded(name, table.fileWidth) + std::string(gap);
    } else {
        put(out, name + "\n");
        line = wrapIndent;
    }
    put(out, withoutTrailingBlanks(line + cellsOf(table, measures, results)) + "\n");
    if (withComment) printComments(out, measures, results);
}

// where: the keys that follow the file's (a passage's, with their commas).
void printJson(std::FILE* out, const std::string& file, EvaluationKind measure, const Result& r,
               std::string_view where = {}) {
    // Appended piece by piece: a line a passage and measure adds up.
    std::string line;
    line.reserve(1024);
    line += "{\"file\":";
    // The name is escaped from its raw bytes, not from the printable form, so that a program
    // reading the output can recover the real file name.
    line += jsonString(file);
    line += where;
    line += ",\"measure\":\"";
    line += rowOf(measure).name;
    line += "\",\"outcome\":\"";
    line += r.outcome;
    line += '"';
    if (r.outcome != "complete") {
        // The object ends with the message here, so counts, score and comment appear only for
        // complete samples.
        line += ",\"message\":" + jsonString(r.message) + "}\n";
        put(out, line);
        return;
    }
    const auto number = [&line](std::string_view key, int value) {
        // Twelve bytes hold the longest 32-bit value, the 11 characters of -2147483648. to_chars
        // adds no terminating zero, hence the explicit length.
        char digits[12] = {};
        line += ",\"";
        line += key;
        line += "\":";
        line.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    };
    // The tables pair each key with a pointer to a member, so they alone decide which counts and
    // derived values are written and in what order.
    for (const CountField& field : countFields) number(field.name, r.evaluation.counts.*field.count);
    for (const DerivedField& field : derivedFields) number(field.name, r.evaluation.derived.*field.value);
    const MeasureScore& m = r.evaluation.scores[measure];
    number("score", m.score);
    line += ",\"rating\":" + jsonString(m.rating);
    line += ",\"category\":" + jsonString(m.category);
    line += ",\"comment\":[";
    const std::vector<std::string> lines = commentLines(measure, r.evaluation);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) line += ',';
        line += jsonString(lines[i]);
    }
    line += "]}\n";
    put(out, line);
}

// ------------------------------------------------------------ passages
// What the passages of the files need to be printed.
struct PassageRun {
    // The references point at what runReport was given and at its locals, so a PassageRun must not
    // outlive that call.
    const ReportRequest& request;
    const Table& table;
    const std::vector<EvaluationKind>& measures;
    // The same measures as a set, for the engine. The vector keeps the order in which they are
    // printed.
    MeasureSet asked;
    std::FILE* out;
    std::FILE* err;
};

// A row under the file's: its label in the File column; a label too wide
// for the column has its scores on the next line, under their headings.
void printPassageRow(const PassageRun& run, const std::string& label, const Results& results) {
    std::string line = label;
    if (columnsOf(label) > run.table.fileWidth) {
        line += '\n';
        // This takes the place of the File column, so that the scores land under their headings
        // although the label filled the line above.
        line.append(run.table.fileWidth, ' ');
    } else {
        line.append(run.table.fileWidth - columnsOf(label), ' ');
    }
    line += gap;
    line += cellsOf(run.table, run.measures, results);
    while (line.back() == ' ') line.pop_back();
    line += '\n';
    put(run.out, line);
}

// A file that could not be read: its line on err, and its row or objects.
bool refused(const PassageRun& run, const std::string& file, const std::string& reason) {
    std::fprintf(run.err, "verbomat: %s: %s\n", printableName(file).c_str(), reason.c_str());
    const Results results = failedWith(reason);
    if (run.request.json) {
        // With passage null, the object can be told from those of the passages that were read.
        for (const EvaluationKind m : run.measures)
            printJson(run.out, file, m, results[indexOf(m)], ",\"passage\":null");
    } else {
        printRow(run.out, run.table, file, run.measures, results, false);
    }
    // The result is always false, so that passagesOfFile can return this call as the file's
    // failure.
    return false;
}

std::string passageKeys(const Passage& p) {
    // Starts with a comma and has none at the end, because printJson puts it between the file and
    // measure keys.
    return ",\"passage\":" + std::to_string(p.number) + ",\"start_line\":" + std::to_string(p.startLine) +
           ",\"end_line\":" + std::to_string(p.endLine) + ",\"start_byte\":" + std::to_string(p.startByte) +
           ",\"end_byte\":" + std::to_string(p.endByte);
}

// A complete passage below a minimum, as compilers report an error, so that
// editors jump to its first line.
bool meetsMinimums(const PassageRun& run, const std::string& shown, const Passage& p, const Results& results) {
    bool good = true;
    // All the minimums are gone through, so a passage that misses two of them gets two lines.
    for (const Minimum& minimum : run.request.minimums) {
        const Evaluation& e = results[indexOf(minimum.measure)].evaluation;
        const MeasureScore& m = e.scores[minimum.measure];
        // Reaching the minimum is enough: with a minimum of 60, a score of 60 passes and 59 is
        // reported.
        if (m.score >= minimum.score) continue;
        good = false;
        std::fprintf(run.err, "%s:%lld: %s %d %s below %d (passage %d, lines %lld-%lld, %d words)\n", shown.c_str(),
                     static_cast<long long>(p.startLine), std::string(rowOf(minimum.measure).label).c_str(), m.score,
                     std::string(m.rating).c_str(), minimum.score, p.number, static_cast<long long>(p.startLine),
                     static_cast<long long>(p.endLine), e.counts.words);
    }
    return good;
}

using Summary = std::array<PassageScores, measureCount>;

// The summary's row of the lowest or the median scores.
Results summaryRow(const PassageRun& run, const Summary& summary, bool lowest) {
    // Dresses the summary's scores as ordinary results, so that printPassageRow can lay them out
    // like a passage. It needs at least one complete passage, which printSummary makes sure of.
    Results results;
    for (const EvaluationKind m : run.measures) {
        Result& r = results[indexOf(m)];
        const PassageScores& scores = summary[indexOf(m)];
        const int16_t score = lowest ? scores.lowest : medianOf(scores);
        // cellsOf prints a score only for this outcome.
        r.outcome = "complete";
        // The rating and category are looked up from the score itself and not copied from a
        // passage.
        r.evaluation.scores[m] = {score, ratingFor(m, score), categoryFor(m, score)};
    }
    return results;
}

void printSummary(const PassageRun& run, const std::string& file, const Summary& summary) {
    // Every passage is added to the summary of each measure asked for, so the text output takes
    // its counts from the first of them.
    const PassageScores& any = summary[indexOf(run.measures.front())];
    if (run.request.json) {
        for (const EvaluationKind m : run.measures) {
            const PassageScores& scores = summary[indexOf(m)];
            std::string line = "{\"file\":" + jsonString(file) + ",\"passage\":null,\"measure\":\"" +
                               std::string(rowOf(m).name) + "\",\"passages\":" + std::to_string(scores.passages) +
                               ",\"complete_passages\":" + std::to_string(scores.complete);
            // The keys are the same as in the other branch but hold null, so a reader finds one
            // shape of summary whatever the passages were.
            if (scores.complete == 0) {
                line +=
                    ",\"lowest\":null,\"lowest_rating\":null,\"median\":null,\"median_rating\":null,"
                    "\"lowest_passage\":null}\n";
            } else {
                const int16_t median = medianOf(scores);
                line += ",\"lowest\":" + std::to_string(scores.lowest) +
                        ",\"lowest_rating\":" + jsonString(ratingFor(m, scores.lowest)) +
                        ",\"median\":" + std::to_string(median) +
                        ",\"median_rating\":" + jsonString(ratingFor(m, median)) +
                        ",\"lowest_passage\":" + std::to_string(scores.lowestPassage) + "}\n";
            }
            put(run.out, line);
        }
        return;
    }
    std::string count =
        std::string(wrapIndent) + std::to_string(any.passages) + (any.passages == 1 ? " passage" : " passages");
    if (any.complete == 0) {
        // Of 5 passages with 3 complete, the line says "5 passages, 3 complete". When all are
        // complete, the number of passages stands alone.
        count += ", none complete";
    } else if (any.complete < any.passages) {
        count += ", " + std::to_string(any.complete) + " complete";
    }
    put(run.out, count + "\n");
    // Without a complete passage there is neither a lowest score nor a median to show.
    if (any.complete == 0) return;
    printPassageRow(run, std::string(wrapIndent) + "lowest", summaryRow(run, summary, true));
    printPassageRow(run, std::string(wrapIndent) + "median", summaryRow(run, summary, false));
}

// The file's passages, each printed as it is read, then its summary. False
// when the file fails the run: a failed read, a passage below a minimum, or
// no complete passage.
bool reportPassages(const PassageRun& run, const std::string& file, TextReader& reader,
                    const std::function<std::string()>& readFailure) {
    const std::string shown = printableName(file);
    // The name goes out before the first read, as the passage rows below it carry only line
    // numbers.
    if (!run.request.json) put(run.out, shown + "\n");
    PassageSampler passages;
    startPassages(passages, reader, run.asked);
    Summary summary{};
    bool good = true;
    Passage p;
    while (nextPassage(passages, p)) {
        const bool failed = p.evaluations[0].outcome == SampleOutcome::ReadFailed;
        Results results;
        if (failed) {
            // Asked for at once, while the error is still pending. For a document the call also
            // takes the error, so it is made once and its text is used twice.
            const std::string reason = readFailure();
            std::fprintf(run.err, "verbomat: %s: %s\n", shown.c_str(), reason.c_str());
            results = failedWith(reason);
        } else {
            results = resultsOf(p.evaluations, run.asked);
        }
        if (run.request.json) {
            // A passage cut off by a failed read still gets its rows or objects, with its position
            // and the reason.
            const std::string keys = passageKeys(p);
            for (const EvaluationKind m : run.measures) printJson(run.out, file, m, results[indexOf(m)], keys);
        } else {
            printPassageRow(run, linesLabel(p.startLine, p.endLine), results);
            if (run.request.comment) printComments(run.out, run.measures, results);
        }
        // A document not read to its end has no summary.
        if (failed) return false;
        for (const EvaluationKind m : run.measures) addPassage(summary[indexOf(m)], p, m);
        // One passage below a minimum fails the file, but the rest are still read and printed.
        // Incomplete passages are not held to the minimums.
        if (p.evaluations[0].outcome == SampleOutcome::Complete && !meetsMinimums(run, shown, p, results)) good = false;
    }
    printSummary(run, file, summary);
    // A document without a single complete passage fails, and so does an empty one that gives no
    // passages at all.
    return good && summary[indexOf(run.measures.front())].complete > 0;
}

bool passagesOfFile(const PassageRun& run, const std::string& file, bool standardInputClosed) {
    TextReader reader;
    if (file == "-") {
        if (standardInputClosed) return refused(run, file, std::strerror(EBADF));
        // Both the reader and the lambda below refer to this object, so it must stay in scope
        // until reportPassages has returned.
        StandardInput input;
        attachReader(reader, {readStandardInput, &input});
        return reportPassages(run, file, reader, [&input] { return std::string(std::strerror(input.errnoValue)); });
    }
    std::string reason;
    pc::dos::Handle document = openDocument(file, reason);
    if (document == pc::dos::noHandle) return refused(run, file, reason);
    attachReader(reader, dosSource(document));
    // The lambda takes the pending DOS error from inside the loop, before the close below can
    // replace it.
    const bool good = reportPassages(run, file, reader, [&file] { return pendingReason(pc::dos::nameOf(file)); });
    pc::dos::close(document);
    pc::dos::takeError();
    return good;
}

}  // namespace

std::optional<EvaluationKind> measureNamed(std::string_view name) {
    for (const MeasureRow& row : measureTable) {
        // The comparison is exact, so case matters and a shortened name is not found.
        if (row.name == name) return row.kind;
    }
    return std::nullopt;
}

std::optional<Minimum> minimumNamed(std::string_view text) {
    // Takes the form name=score, split at the first equals sign.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::optional<EvaluationKind> measure = measureNamed(text.substr(0, equals));
    const std::string_view digits = text.substr(equals + 1);
    int32_t score = 0;
    // from_chars stops at the first character that is no digit, so "60x" leaves end short of the
    // text and is refused below. It also refuses a leading plus or blank, and reports a number too
    // large for 32 bits as an error.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), score);
    if (!measure || digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || score < 0) {
        return std::nullopt;
    }
    return Minimum{*measure, score};
}

// The result includes its quotation marks. Bytes that are not UTF-8 and characters that do not
// show are escaped, and other text beyond ASCII is kept in UTF-8.
std::string jsonString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    const auto escape = [&](uint32_t value) {
        out += "\\u";
        appendHex(out, value, 4);
    };
    for (size_t i = 0; i < bytes.size();) {
        // Plain ASCII as it stands, a run at a time.
        size_t plain = i;
        // Bytes from 0x80 up fail these tests whether char is signed or not, so they go on to the
        // decoder.
        while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F && bytes[plain] != '"' &&
               bytes[plain] != '\\')
            ++plain;
        if (plain > i) {
            out += bytes.substr(i, plain - i);
            i = plain;
            continue;
        }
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
    // The name's own backslashes are doubled before any escape is added, so that a backslash in
    // the name cannot be read as the start of one. Done after escapeControls, it would double the
    // escapes too.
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
    // Plain ASCII takes one column a byte, which spares most names the locale work below.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text.size();
    // Widths as a UTF-8 terminal gives them, whatever the locale of the run.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // uselocale changes the locale of the calling thread only, and the value it returns is needed
    // to put the old one back at the end.
    const locale_t before = utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        const Sequence s = sequenceAt(text, i);
        // Malformed bytes come here with code 0 and count one column each. If the locale could not
        // be made, every sequence counts one.
        if (s.code < 0x80 || utf8 == static_cast<locale_t>(nullptr)) {
            ++columns;
        } else {
            // wcwidth gives 2 for wide East Asian characters, 0 for combining marks and -1 for
            // what cannot be printed, which is counted as 0.
            columns += static_cast<size_t>(std::max(0, wcwidth(static_cast<wchar_t>(s.code))));
        }
        i += s.length;
    }
    if (before != static_cast<locale_t>(nullptr)) uselocale(before);
    return columns;
}

// Returns 0 when every file was read, complete and up to its minimums, and otherwise 1. A failing
// file does not stop the ones after it.
int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err) {
    std::vector<EvaluationKind> measures = request.measures;
    // An empty list stands for all measures, in the order of the table.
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
    // Asking for the descriptor's flags reads nothing and fails if the descriptor is not open.
    const bool standardInputClosed = fcntl(STDIN_FILENO, F_GETFD) < 0;
    const PassageRun passageRun{request, table, measures, asked, out, err};
    for (const std::string& file : request.files) {
        if (request.passages) {
            if (!passagesOfFile(passageRun, file, standardInputClosed)) allGood = false;
            // Flushed after each file, so that results show up while later files are still being
            // read.
            std::fflush(out);
            continue;
        }
        Results results;
        if (file == "-") {
            if (!standardInput) standardInput = evaluateStandardInput(asked, standardInputClosed);
            results = *standardInput;
        } else {
            results = evaluateFile(file, asked);
        }
        const std::string shown = printableName(file);
        // A failed read fills the slot of every measure with the same reason, so the first one
        // reported speaks for all.
        bool reported = false;
        for (const EvaluationKind measure : measures) {
            const Result& r = results[indexOf(measure)];
            // Samples that are rejected or too short fail the run as well, but get no line on err,
            // since their row or object shows the outcome.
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
                // A score equal to the minimum passes. Several minimums for one measure are each
                // checked and reported.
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
        // This failure decides the status by itself, even when all the files were good.
        std::fprintf(err, "verbomat: cannot write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return allGood ? 0 : 1;
}

}  // namespace verbomat
