#include "verbomat/shell/report.hpp"

#include "pc/dos.hpp"
#include "pc/keys.hpp"
#include "verbomat/shell/errors.hpp"
#include "verbomat/shell/help.hpp"
#include "verbomat/shell/screen.hpp"
#include "verbomat/shell/state.hpp"

#include <string_view>

namespace verbomat {

ReportState report;

namespace {

constexpr size_t pieceLength = 85;
constexpr int previewRows = 19;
constexpr size_t previewLineLength = 76;
constexpr int32_t previewWords = 200;
// The preview looks at the keyboard every so many bytes, so that a huge file
// of bytes it does not show still reads at full speed and Esc ends it at once.
constexpr int previewPollInterval = 4096;

std::string number(int value) { return std::to_string(value); }
std::string plural(int count, const char* one, const char* many) { return count == 1 ? one : many; }

std::string_view headingFor(EvaluationKind kind) {
    switch (kind) {
        case EvaluationKind::ReadingEase: return " Flesch Reading Ease";
        case EvaluationKind::HumanInterest: return " Flesch Human Interest";
        case EvaluationKind::Negativity: return " Approximate Negativity";
    }
    return {};
}

// The score, rating and category of the measure the report is about.
struct Measure {
    int16_t score = 0;
    std::string_view rating;
    std::string_view category;
};

Measure measureOf(EvaluationKind kind) {
    const Scores& s = report.scores;
    switch (kind) {
        case EvaluationKind::ReadingEase: return {s.readingEaseScore, s.readingEaseRating, s.readingEaseCategory};
        case EvaluationKind::HumanInterest:
            return {s.humanInterestScore, s.humanInterestRating, s.humanInterestCategory};
        case EvaluationKind::Negativity: return {s.negativityScore, s.negativityRating, s.negativityCategory};
    }
    return {};
}

std::string scaleRuler() {
    std::string ruler(1, static_cast<char>(192));
    for (int group = 0; group < 10; ++group) {
        ruler.append(4, static_cast<char>(193));
        ruler.push_back(static_cast<char>(group == 9 ? 217 : 197));
    }
    return ruler;
}

}  // namespace

std::vector<std::string> commentPieces(EvaluationKind kind) {
    const SampleCounts& n = report.counts;
    const DerivedValues& d = report.derived;
    const Measure measure = measureOf(kind);
    const std::string rating(measure.rating);
    const std::string category(measure.category);
    std::vector<std::string> pieces;
    switch (kind) {
        case EvaluationKind::ReadingEase:
            pieces = {"   The selected sample contained " + number(n.sentences) + " sentences and " +
                          number(d.adjustedSyllables) + " syllables, ",
                      "averaging " + number(d.averageSentenceLength) + " words per sentence.  It is rated " + rating +
                          " in an eight ",
                      "element range from Very Easy to Ultra Difficult.  It falls into the ",
                      "category of material written at the " + category + "."};
            break;
        case EvaluationKind::HumanInterest:
            pieces = {"  The selected sample contained " + number(n.personalWords) + " personal " +
                          plural(n.personalWords, "word", "words") + " and ",
                      number(n.personalSentences) + " personal " + plural(n.personalSentences, "sentence", "sentences") +
                          ".  It is rated " + rating + " in a five ",
                      "element range from Dull to Dramatic.  It falls into the category of ",
                      "material written at the " + category + "."};
            break;
        case EvaluationKind::Negativity:
            pieces = {"  The selected sample contained " + number(n.negativeWords) + " negative " +
                          plural(n.negativeWords, "word", "words") + " and " + number(n.negativeSentences),
                      " negative " + plural(n.negativeSentences, "sentence", "sentences") + ".  " + "It is rated " +
                          rating + " in a five element ",
                      "range from Negative to Affirmative.  It would probably be ",
                      "viewed as " + category + " by an average audience.  "};
            break;
    }
    const Advice advice = adviceFor(kind, report.scores);
    for (int16_t i = 0; i < advice.count; ++i) pieces.emplace_back(advice.pieces[static_cast<size_t>(i)]);
    if (pieces.size() < 7) pieces.emplace_back();
    for (std::string& piece : pieces) {
        if (piece.size() > pieceLength) piece.resize(pieceLength);
    }
    return pieces;
}

std::vector<std::string> breakLines(const std::vector<std::string>& pieces, size_t width) {
    std::vector<std::string> lines;
    std::string buffer;
    for (const std::string& piece : pieces) {
        buffer += piece;
        while (buffer.size() >= width) {
            size_t take = width;
            if (buffer.size() > width) {
                const size_t space = buffer.rfind(' ', width - 2);
                if (space != std::string::npos) {
                    take = space + 1;
                    // Two spaces at the edge: the line takes the second as well.
                    if (space == width - 2 && buffer[width - 1] == ' ') take = width;
                }
            }
            lines.push_back(buffer.substr(0, take));
            buffer.erase(0, take);
        }
    }
    if (!buffer.empty()) lines.push_back(buffer);
    return lines;
}

std::vector<std::string> composeComment(EvaluationKind kind) { return breakLines(commentPieces(kind), commentWidth); }

void showReport(EvaluationKind kind) {
    const SavedArea whole = screenSave(1, 1, 25, 80);
    escLegend("Evaluate Menu  ");
    const uint8_t menu = colours().menu;
    drawFrame(5, 5, 18, 72, menu, doubleFrame);
    screenFill(6, 6, 16, 70, menu, ' ');
    screenWrite(6, 15, menu, "Evaluation  :");
    screenWrite(7, 15, menu, "Remarks     :");
    screenWrite(8, 15, menu, "0    10   20   30   40   50   60   70   80   90   100");
    screenWrite(9, 15, menu, scaleRuler());
    screenWriteCentred(13, 1, 80, menu, "VERBOMAT Comment");

    // The name is cut so that it and the heading stay inside the box.
    const std::string_view heading = headingFor(kind);
    const std::string name = shownName(pc::dos::nameOf(shell.fileSpec), 47 - heading.size());
    screenWrite(6, 29, labelAttr, name + std::string(heading));
    const Measure measure = measureOf(kind);
    screenWrite(7, 29, labelAttr, std::string(measure.rating) + "..." + std::string(measure.category));

    const std::vector<std::string> lines = composeComment(kind);
    for (size_t k = 0; k < lines.size() && k < 7; ++k) screenWrite(15 + static_cast<int>(k), 7, labelAttr, lines[k]);

    const int barLength = measure.score / 2 + 1;
    screenFill(10, 15, 1, barLength, colours().workArea, screen.monochrome ? 178 : 219);

    waitForKey(pc::key::Esc, "Evaluation     ", 3);
    screenRestore(whole);
}

void evaluate(EvaluationKind kind) {
    if (!shell.fileSelected) {
        messageLine("File not selected.");
        return;
    }
    const pc::dos::Handle document = pc::dos::open(shell.fileSpec, pc::dos::OpenMode::Read);
    if (reportIoError()) return;

    const SavedArea rows = screenSave(10, 1, 7, 80);
    const char* const waiting = "Please wait while evaluating document...";
    messageBox(11, colours().progress, colours().progressText, waiting, doubleFrame, true);
    screenWrite(13, 57, static_cast<uint8_t>(colours().progressText | blinkBit), "...");

    static TextReader reader;
    attachReader(reader, document);
    report.counts = SampleCounts{};
    SampleOutcome outcome = sampleDocument(reader, kind, report.counts);
    screenRestore(rows);

    // With no sentence of three words there is no sentence length to rate.
    if (outcome == SampleOutcome::Complete && report.counts.sentences == 0) outcome = SampleOutcome::Rejected;
    switch (outcome) {
        case SampleOutcome::Rejected:
            messageLine("No Punctuation or not an ASCII file suitable for evaluation.");
            break;
        case SampleOutcome::TooShort:
            messageLine("File sample less than 100 words.  Cannot Evaluate.");
            break;
        case SampleOutcome::Complete:
            computeScores(report.counts, report.derived, report.scores);
            showReport(kind);
            break;
    }
    pc::dos::close(document);
    reportIoError();
}

void showSamplePreview() {
    clearWorkArea();
    const std::string_view heading = "Evaluation Sample of ";
    screenWrite(3, 3, headingAttr, std::string(heading) + shownName(shell.fileSpec, 76 - heading.size()));
    if (shell.document == pc::dos::noHandle) {
        // The open already failed and was reported: there is nothing to show
        // or close, and no document to evaluate.
        shell.fileSelected = false;
        return;
    }
    static TextReader reader;
    attachReader(reader, shell.document);
    int lineCount = 0;
    int32_t words = 0;
    int pollCountdown = 0;
    bool done = false;
    std::string line;
    while (!done) {
        line.clear();
        bool ended = false;
        for (;;) {
            if (atTextEnd(reader)) {
                ended = true;
                break;
            }
            const int32_t skipped = skipControlBytes(reader);
            pollCountdown -= skipped;
            if (--pollCountdown <= 0) {
                pollCountdown = previewPollInterval;
                if (pollKey() == 27) {
                    done = true;
                    break;
                }
            }
            // The skipped bytes may have led to the end, or to a Ctrl-Z.
            if (skipped > 0 && atTextEnd(reader)) {
                ended = true;
                break;
            }
            const uint8_t byte = readTextByte(reader);
            if (reportReadError(reader)) {
                done = true;
                break;
            }
            if (byte == 13) break;
            if (byte >= 32) {
                line.push_back(static_cast<char>(byte));
                if (line.size() >= previewLineLength) break;
            }
        }
        if (done) break;
        ++lineCount;
        if (lineCount <= previewRows) screenWrite(4 + lineCount, 3, colours().preview, line);
        words += countWords(line);
        if (ended || words >= previewWords) done = true;
    }
    pc::dos::close(shell.document);
    shell.document = pc::dos::noHandle;
    if (reportIoError()) shell.fileSelected = false;
}

}  // namespace verbomat
