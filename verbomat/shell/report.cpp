/*
 * Runs an evaluation and shows its result, and previews a newly selected document. evaluate opens
 * the file named in the shell state, passes it through a reader and a sampler into the global
 * report, and calls showReport once the sample is complete; a rejected, short or unreadable file
 * gives a message instead. showSamplePreview works on the handle already open in the shell state
 * and closes it when done, which is why evaluate opens a handle of its own.
 */
#include "verbomat/shell/report.hpp"

#include "pc/box_drawing.hpp"
#include "pc/dos.hpp"
#include "pc/keys.hpp"
#include "verbomat/engine/comment.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/errors.hpp"
#include "verbomat/shell/help.hpp"
#include "verbomat/shell/state.hpp"

#include <string_view>

namespace verbomat {

Evaluation report;

namespace {

constexpr int previewRows = 19;
constexpr size_t previewLineLength = 76;
constexpr int32_t previewWords = 200;
// The preview looks at the keyboard every so many bytes, so that a huge file
// of bytes it does not show still reads at full speed and Esc ends it at once.
constexpr int previewPollInterval = 4096;

// Builds 51 cells, one for every two points from 0 to 100. After the corner come ten groups of
// five, so a cross falls on cell 5, 10 and so on, under the labels 10, 20 and onward that
// showReport prints in the row above.
std::string scaleRuler() {
    namespace box = pc::box;
    std::string ruler(1, static_cast<char>(box::SingleBottomLeft));
    for (int group = 0; group < 10; ++group) {
        ruler.append(4, static_cast<char>(box::SingleTeeUp));
        ruler.push_back(static_cast<char>(group == 9 ? box::SingleBottomRight : box::SingleCross));
    }
    return ruler;
}

}  // namespace

// Draws from the global report, so evaluate must have filled it with a complete result for the
// same kind first.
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
    const std::string_view heading = rowOf(kind).heading;
    // The value starts at column 29, and 47 cells end it at column 75, just before the frame's
    // right edge at 76. The subtraction is unsigned, so a heading must not be longer than 47
    // characters.
    const std::string name = shownName(pc::dos::nameOf(shell.fileSpec), 47 - heading.size());
    screenWrite(6, 29, labelAttr, name + std::string(heading));
    const MeasureScore& measure = report.scores[kind];
    screenWrite(7, 29, labelAttr, std::string(measure.rating) + "..." + std::string(measure.category));

    const std::vector<std::string> lines = composeComment(kind, report);
    for (size_t k = 0; k < lines.size() && k < commentRows; ++k)
        screenWrite(15 + static_cast<int>(k), 7, labelAttr, lines[k]);

    // Matches the two points per cell of the ruler: a score of 0 still shows one cell, 50 gives
    // 26, and 100 gives 51, the full ruler.
    const int barLength = measure.score / 2 + 1;
    screenFill(10, 15, 1, barLength, colours().workArea, screen.monochrome ? pc::box::DarkShade : pc::box::FullBlock);

    waitForKey(pc::key::Esc, "Evaluation     ", 3);
    screenRestore(whole);
}

// Once the open has succeeded, every outcome runs through to the close at the end; the handle is
// local and does not touch shell.document.
void evaluate(EvaluationKind kind) {
    if (!shell.fileSelected) {
        messageLine("File not selected.");
        return;
    }
    pc::dos::Handle document = pc::dos::open(shell.fileSpec, pc::dos::OpenMode::Read);
    if (reportIoError()) return;

    const SavedArea rows = screenSave(10, 1, 7, 80);
    const char* const waiting = "Please wait while evaluating document...";
    messageBox(11, colours().progress, colours().progressText, waiting, doubleFrame, true);
    screenWrite(13, 57, static_cast<uint8_t>(colours().progressText | pc::colour::Blink), "...");

    TextReader reader;
    attachReader(reader, dosSource(document));
    Sampler sampler;
    report = evaluateDocument(sampler, reader, kind, escapeWaiting);
    // The progress box goes away before the outcome is handled, so a message or report is drawn,
    // and later restored, over the picture as it was without the box.
    screenRestore(rows);

    switch (report.outcome) {
    case SampleOutcome::Rejected:
    case SampleOutcome::TooShort: messageLine(outcomeMessage(report.outcome)); break;
    // The read error is reported here, ahead of the close, which has its own check below.
    case SampleOutcome::ReadFailed: reportIoError(); break;
    case SampleOutcome::Complete: showReport(kind); break;
    }
    pc::dos::close(document);
    reportIoError();
}

// Takes over the handle in shell.document and leaves it as noHandle on return. Esc merely cuts the
// preview short: the document stays selected.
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
    TextReader reader;
    attachReader(reader, dosSource(shell.document));
    int lineCount = 0;
    int32_t words = 0;
    int pollCountdown = 0;
    bool done = false;
    std::string line;
    // One pass collects one screen line, ended by a carriage return, 76 characters or the end of
    // the text. Lines beyond the 19 rows are no longer shown but still count towards the 200 words
    // that stop the loop.
    while (!done) {
        line.clear();
        bool ended = false;
        for (;;) {
            if (atTextEnd(reader)) {
                ended = true;
                break;
            }
            const int32_t skipped = skipControlBytes(reader);
            // Skipped bytes count as well as the one about to be read. The countdown starts at 0,
            // so the keyboard is checked on the first byte; a skip of 5000 bytes drives it below
            // zero and triggers a check at once.
            pollCountdown -= skipped;
            if (--pollCountdown <= 0) {
                pollCountdown = previewPollInterval;
                if (escapeWaiting()) {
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
            // Other bytes below 32 are dropped, so the line feed of a CR LF pair does not start a
            // second line.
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
    // Marks the handle as gone, so exitToSystem does not close it again.
    shell.document = pc::dos::noHandle;
    if (reportIoError()) shell.fileSelected = false;
}

}  // namespace verbomat
