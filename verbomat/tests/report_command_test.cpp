// verbomat --report against the full-screen program, file by file and
// measure by measure, and its outcomes, minimums, standard input and JSON.
#include "verbomat/batch/report_command.hpp"
#include "pc/command_line.hpp"
#include "test_support.hpp"
#include "verbomat/engine/evaluation.hpp"
#include "verbomat/engine/passages.hpp"
#include "verbomat/shell/shell.hpp"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace verbomat {
namespace {

using namespace pc::key;
using pc::headless::key;
using pc::headless::keys;
using testing::shows;
using testing::TempFolder;
using testing::text;

// One JSON Lines object of flat values: numbers and strings as their text,
// an array of strings as its items joined by newlines.
using JsonObject = std::map<std::string, std::string>;

// Reads a JSON string at i (on its opening quote); only the escapes the
// report writes.
std::string readString(const std::string& line, size_t& i) {
    // On return i is one past the closing quote, so the caller goes straight on to the colon,
    // comma or bracket behind the string.
    std::string out;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        // An escape takes the character after the backslash with it, so an escaped quote does not
        // end the loop.
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        const char e = line[++i];
        if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == 'u') {
            out += "\\u" + line.substr(i + 1, 4);
            i += 4;
        } else out += e;
    }
    ++i;
    return out;
}

// Walks the line once with a single index: from 1, past the opening brace, each turn takes a key,
// a colon, a value and perhaps a comma. Its checks are EXPECTs, so a malformed line fails the
// calling test without stopping the parse.
JsonObject parseObject(const std::string& line) {
    JsonObject object;
    size_t i = 1;
    while (i < line.size() && line[i] == '"') {
        const std::string keyName = readString(line, i);
        EXPECT_EQ(line[i], ':') << line;
        ++i;
        std::string value;
        // String values lose their quotes here, so the map cannot tell the string "5" from the
        // number 5, nor a JSON null from the string "null".
        if (line[i] == '"') {
            value = readString(line, i);
        } else if (line[i] == '[') {
            // Array items must be strings, and the loop ends on the closing bracket. An empty
            // array gives an empty value. The newline goes between items only once some text is
            // there.
            for (++i; line[i] == '"';) {
                if (!value.empty()) value += '\n';
                value += readString(line, i);
                if (line[i] == ',') ++i;
            }
            ++i;
        } else {
            while (line[i] != ',' && line[i] != '}') value += line[i++];
        }
        // Checked before the assignment, which would silently replace the first value of a
        // repeated key.
        EXPECT_FALSE(object.contains(keyName)) << keyName;
        object[keyName] = value;
        if (line[i] == ',') ++i;
    }
    // What remains must be the closing brace alone, so trailing text or a second object on the
    // line fails.
    EXPECT_EQ(line.substr(i), "}") << line;
    return object;
}

// What one call of runReport gave back: its return value and everything it wrote to its two
// streams.
struct ReportRun {
    int status = 0;
    std::string out;
    std::string err;
    // Only lines that end in a newline are parsed. An object written without one is dropped, and
    // shows up as a wrong count in the tests that check the size.
    std::vector<JsonObject> objects() const {
        std::vector<JsonObject> all;
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            all.push_back(parseObject(out.substr(start, end - start)));
        return all;
    }
};

// Rewinds first because the report left the position at the end of what it wrote. It also closes
// the stream, which deletes a tmpfile, so each stream can be read this way once.
std::string contentsOf(std::FILE* f) {
    std::rewind(f);
    std::string all;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, n);
    std::fclose(f);
    return all;
}

// Runs the report inside the test process with temporary files in place of stdout and stderr. The
// request is taken by value, so a test can change its own copy and call again.
ReportRun report(ReportRequest request) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ReportRun run;
    run.status = runReport(request, out, err);
    run.out = contentsOf(out);
    run.err = contentsOf(err);
    return run;
}

// In the order of the Evaluate menu and of the report's objects when no measures are requested:
// index k stands for both the k-th menu item and the k-th object of a file.
constexpr EvaluationKind measures[] = {EvaluationKind::ReadingEase, EvaluationKind::HumanInterest,
                                       EvaluationKind::Negativity};

// The report screen's figures for a document evaluated from the menu.
struct Screen {
    // False when the report's heading is not on the screen; the other fields then keep their
    // defaults.
    bool report = false;
    std::string remarks;  // "rating...category"
    // Filled cells of the score bar, counted from its left end and capped at 60.
    int barCells = 0;
    std::string comment;  // its lines, trailing blanks removed, joined by newlines
};

std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Queues the whole key script first, then runs the program, which plays it. item is the number of
// Down presses in the Evaluate menu, 0 for its first entry. The screen stays as the program left
// it, so the caller can still look for a message on it.
Screen evaluatedOnScreen(const std::string& folder, const std::string& name, int item) {
    pc::headless::install();
    key(Enter);
    // Time for the document's preview to finish; the second pair of waits, after the menu choice,
    // does the same for the evaluation.
    pc::headless::wait(10);
    pc::headless::wait(10);
    keys({Right, Enter});
    for (int i = 0; i < item; ++i) key(Down);
    key(Enter);
    pc::headless::wait(10);
    pc::headless::wait(10);
    pc::headless::run([&] { runProgram({folder, name}); });
    Screen s;
    s.report = shows("VERBOMAT Comment");
    if (!s.report) return s;
    s.remarks = trimmed(text(7, 29, 46));
    while (s.barCells < 60 && text(10, 15 + s.barCells, 1) == "█") ++s.barCells;
    // Blank rows are skipped, so the result has the same form as a comment array joined by
    // parseObject and the two compare directly.
    for (int row = 15; row <= 21; ++row) {
        const std::string line = trimmed(text(row, 7, 68));
        if (line.empty()) continue;
        if (!s.comment.empty()) s.comment += '\n';
        s.comment += line;
    }
    return s;
}

TEST(Report, FiguresAreThoseOfTheReportScreen) {
    const std::string samples = VERBOMAT_SAMPLES_DIR;
    const char* const files[] = {"story.txt",  "manual.txt",   "dialogue.txt", "complain.txt",
                                 "notice.txt", "rejected.txt", "short.txt"};
    // Counts the objects that had figures to compare, so the test cannot pass with every text
    // refused.
    int complete = 0;
    for (const char* file : files) {
        ReportRequest request;
        request.json = true;
        request.files = {samples + file};
        const std::vector<JsonObject> objects = report(request).objects();
        // No measures are set in the request, which asks for all three, so each file gives three
        // objects.
        ASSERT_EQ(objects.size(), 3u) << file;
        for (int k = 0; k < 3; ++k) {
            const JsonObject& o = objects[static_cast<size_t>(k)];
            EXPECT_EQ(o.at("file"), samples + file);
            EXPECT_EQ(o.at("measure"), rowOf(measures[k]).name);
            // Every measure gets a fresh session of the program, so no screen holds anything from
            // the evaluation before it.
            const Screen screen = evaluatedOnScreen(samples, file, k);
            SCOPED_TRACE(std::string(file) + " " + o.at("measure"));
            // Without a complete sample the object holds just file, measure, outcome and message,
            // and the screen must show that same message instead of a report.
            if (o.at("outcome") != "complete") {
                EXPECT_FALSE(screen.report);
                EXPECT_TRUE(shows(o.at("message")));
                EXPECT_EQ(o.size(), 4u);
                continue;
            }
            ++complete;
            ASSERT_TRUE(screen.report);
            EXPECT_FALSE(o.contains("message"));
            EXPECT_EQ(screen.remarks, o.at("rating") + "..." + o.at("category"));
            // The bar has one cell for a score of 0 and one more for every two points, by integer
            // division: 89 gives 44 + 1 = 45 cells, and 100 would give 51, inside the 60 that are
            // counted.
            EXPECT_EQ(screen.barCells, std::stoi(o.at("score")) / 2 + 1);
            EXPECT_EQ(screen.comment, o.at("comment"));
            // The comment states the figures it was composed from (compared
            // without blanks, which the line breaks move).
            const auto solid = [](std::string t) {
                // Both the comment and the phrase looked for go through this, so "10 sentences and
                // 110 syllables" is found as "10sentencesand110syllables" even where the screen
                // breaks the line inside it.
                std::erase_if(t, [](char ch) { return ch == ' ' || ch == '\n'; });
                return t;
            };
            const std::string c = solid(o.at("comment"));
            const auto states = [&](const std::string& figure) {
                EXPECT_NE(c.find(solid(figure)), std::string::npos) << figure;
            };
            // Each measure's comment quotes its own figures, so the keys to look up depend on k.
            if (k == 0) {
                states(o.at("sentences") + " sentences and " + o.at("adjusted_syllables") + " syllables");
                states("averaging " + o.at("words_per_sentence") + " words");
            } else if (k == 1) {
                states(o.at("personal_words") + " personal");
                states(o.at("personal_sentences") + " personal");
            } else {
                states(o.at("negative_words") + " negative");
                states(o.at("negative_sentences") + " negative sentence");
            }
            // A complete object has the same number of keys whichever measure it is for, so a key
            // added or lost for one of them fails here.
            EXPECT_EQ(o.size(), 16u);
        }
    }
    EXPECT_EQ(complete, 15);  // five texts rated by all three measures
}

TEST(Report, OutcomesMinimumsAndExitStatus) {
    TempFolder folder;
    testing::write(folder, "good.txt", testing::tenWordSentences(12) + "\n");
    testing::write(folder, "short.txt", "Only a few words here. Nothing more.\n");
    // One unbroken run of letters with no sentence end, which the sampler rejects; this differs
    // from a text that is merely too short.
    testing::write(folder, "noise.txt", std::string(600, 'x') + "\n");
    const std::string good = folder.dir() + "good.txt";
    const std::string missing = folder.dir() + "missing.txt";

    ReportRequest request;
    request.files = {good};
    request.json = true;
    ReportRun run = report(request);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    // A missing file among good ones: its error objects, one line on stderr
    // naming it, and the files after it still scored.
    request.files = {good, missing, folder.dir() + "short.txt", folder.dir() + "noise.txt", "/proc/self/mem", good};
    // Six files by three measures make the 18 objects below. Opening /proc/self/mem succeeds but
    // reading it from the start fails, so it covers a failed read where the missing file covers a
    // failed open.
    run = report(request);
    EXPECT_EQ(run.status, 1);
    const std::vector<JsonObject> objects = run.objects();
    ASSERT_EQ(objects.size(), 18u);
    // One entry per file, not per object: i / 3 sends objects 0 to 2 to the first file, 3 to 5 to
    // the missing one, and 15 to 17 to the good file named again at the end.
    const std::pair<std::string, std::string> expected[] = {
        {"complete", ""},
        {"error", "No such file or directory"},
        {"too-short", "File sample less than 100 words.  Cannot Evaluate."},
        {"rejected", "No Punctuation or not an ASCII file suitable for evaluation."},
        {"error", "Input/output error"},
        {"complete", ""}};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].at("outcome"), expected[i / 3].first) << i;
        if (!expected[i / 3].second.empty()) {
            EXPECT_EQ(objects[i].at("message"), expected[i / 3].second) << i;
        }
    }
    // A file that cannot be read gets one line here although it gave three error objects. The
    // too-short and rejected files are told only in the output.
    EXPECT_EQ(run.err, "verbomat: " + missing +
                           ": No such file or directory\n"
                           "verbomat: /proc/self/mem: Input/output error\n");

    // Minimums: met, then missed by one.
    request = ReportRequest{};
    // Starting from a fresh request also turns JSON off, so the output checked below is the table.
    request.files = {good};
    request.measures = {EvaluationKind::ReadingEase};
    // The sample scores 89. A minimum equal to the score is met; only a score below it fails the
    // run.
    request.minimums = {{EvaluationKind::ReadingEase, 89}};
    run = report(request);
    EXPECT_EQ(run.status, 0);
    request.minimums = {{EvaluationKind::ReadingEase, 90}};
    run = report(request);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "verbomat: " + good + ": Reading Ease 89 is below the minimum of 90\n");
    // The table is written in full even when a minimum is missed. The heading is padded to the
    // name's width, and the score is set right in three columns after one blank, which puts two
    // blanks before 89.
    EXPECT_EQ(run.out, "File" + std::string(good.size() - 4, ' ') + " Reading Ease\n" + good + "  89 Easy\n");
}

TEST(Report, StandardInput) {
    TempFolder folder;
    testing::write(folder, "input.txt", testing::tenWordSentences(12) + "\n");
    // Descriptor 0 belongs to the whole test process, so it is saved here and put back before
    // anything is checked; later tests would otherwise read this file.
    const int saved = dup(STDIN_FILENO);
    std::FILE* input = std::fopen((folder.dir() + "input.txt").c_str(), "rb");
    ASSERT_NE(input, nullptr);
    dup2(fileno(input), STDIN_FILENO);
    ReportRequest request;
    request.files = {"-", "-"};  // read once, scored for each
    request.json = true;
    request.measures = {EvaluationKind::Negativity, EvaluationKind::ReadingEase};
    const ReportRun run = report(request);
    dup2(saved, STDIN_FILENO);
    close(saved);
    std::fclose(input);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<JsonObject> objects = run.objects();
    ASSERT_EQ(objects.size(), 4u);
    for (const JsonObject& o : objects) {
        EXPECT_EQ(o.at("file"), "-");
        EXPECT_EQ(o.at("outcome"), "complete");
    }
    // Objects follow the order of the request's measures, negativity first here, not the order of
    // the menu. The second object is therefore the Reading Ease of the first "-".
    EXPECT_EQ(objects[0].at("measure"), "negativity");
    EXPECT_EQ(objects[1].at("score"), "89");
}

// Splits as ReportRun::objects does: text after the last newline is left out.
std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

TEST(Report, TableWithCommentsAndCraftedNames) {
    TempFolder folder;
    // The name begins with the terminal sequence that clears the screen; printed raw, it would act
    // on the terminal instead of showing.
    const std::string crafted = "\x1b[2Jcleared-the-screen-with-a-very-long-name.txt";
    testing::write(folder, crafted, testing::tenWordSentences(12) + "\n");
    ReportRequest request;
    request.files = {crafted};
    request.comment = true;
    testing::InFolder in(folder.dir());
    const std::vector<std::string> lines = linesOf(report(request).out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "File       Reading Ease            Human Interest         Negativity");
    // The name escaped and whole; too long for its column, so the scores go
    // below it.
    EXPECT_EQ(lines[1], "\\x1b[2Jcleared-the-screen-with-a-very-long-name.txt");
    // Scores moved below a file name start near the left margin, not under their headings.
    EXPECT_EQ(lines[2], "   89 Easy                 10 Dull                90 Affirmative");
    EXPECT_EQ(lines[3], "  Reading Ease:");
    EXPECT_EQ(lines[4], "       The selected sample contained 10 sentences and 110 syllables,");
}

// The file column takes the longest name's width within the table's, in
// terminal columns; a name that does not fit has its scores on the next
// line; no two names look alike.
TEST(Report, NamesWholeAndDistinct) {
    TempFolder folder;
    const std::string body = testing::tenWordSentences(12) + "\n";
    for (const char* name : {"report-2024-01.txt", "report-2025-01.txt", "文書.txt", "a\\x41.txt", "aA.txt"})
        testing::write(folder, name, body);
    testing::write(folder, std::string("a\x1b") + ".txt", body);
    testing::InFolder in(folder.dir());
    ReportRequest request;
    request.measures = {EvaluationKind::ReadingEase};
    request.files = {"report-2024-01.txt", "report-2025-01.txt", "文書.txt"};
    // The longest name sets the column at 18. The two wide characters take two terminal columns
    // each, so the last name counts as 8 and gets 10 blanks of padding; counting its bytes would
    // give 10 and shift its score left.
    EXPECT_EQ(report(request).out,
              "File               Reading Ease\n"
              "report-2024-01.txt  89 Easy\n"
              "report-2025-01.txt  89 Easy\n"
              "文書.txt            89 Easy\n");

    // A backslash in a name is doubled, so a name cannot pass for another
    // one's escape.
    request.files = {"a\\x41.txt", std::string("a\x1b") + ".txt", "aA.txt"};
    // The first name holds a real backslash and prints with two, ten columns in all, the widest
    // here. The second holds an escape character and prints with one backslash, so the two kinds
    // stay apart.
    EXPECT_EQ(report(request).out,
              "File       Reading Ease\n"
              "a\\\\x41.txt  89 Easy\n"
              "a\\x1b.txt   89 Easy\n"
              "aA.txt      89 Easy\n");

    // All three measures leave 10 columns of 80 for names.
    request.measures = {};
    request.files = {"aA.txt", "report-2024-01.txt"};
    EXPECT_EQ(report(request).out,
              "File       Reading Ease            Human Interest         Negativity\n"
              "aA.txt      89 Easy                 10 Dull                90 Affirmative\n"
              "report-2024-01.txt\n"
              "   89 Easy                 10 Dull                90 Affirmative\n");
    // Twenty more columns let the 18-column name fit beside its scores, and the file column grows
    // only to those 18.
    request.width_columns = 100;
    EXPECT_EQ(report(request).out,
              "File               Reading Ease            Human Interest         Negativity\n"
              "aA.txt              89 Easy                 10 Dull                90 Affirmative\n"
              "report-2024-01.txt  89 Easy                 10 Dull                90 Affirmative\n");
}

// Failures as Linux tools give them, on stderr and in the JSON message; a
// special file is refused unopened (a FIFO would wait for a writer).
TEST(Report, LinuxReasons) {
    TempFolder folder;
    testing::write(folder, "locked.txt", testing::tenWordSentences(12) + "\n");
    // With no permission bits the file cannot be opened by an ordinary user. It also serves as the
    // path component that is not a directory.
    chmod((folder.dir() + "locked.txt").c_str(), 0);
    ASSERT_EQ(mkfifo((folder.dir() + "pipe").c_str(), 0600), 0);
    // The descriptor is kept open until the cases have run.
    const int socketFd = testing::boundSocket(folder.dir() + "socket");
    ASSERT_GE(socketFd, 0);
    testing::InFolder in(folder.dir());
    std::vector<std::pair<std::string, std::string>> cases = {{"missing.txt", "No such file or directory"},
                                                              {".", "Is a directory"},
                                                              {"missing/a.txt", "No such file or directory"},
                                                              {"locked.txt/a", "Not a directory"},
                                                              {"pipe", "not a regular file"},
                                                              {"socket", "not a regular file"},
                                                              {"/dev/zero", "not a regular file"}};
    // Permissions do not hold for root.
    if (geteuid() != 0) cases.emplace_back("locked.txt", "Permission denied");
    for (const auto& [file, reason] : cases) {
        ReportRequest request;
        request.files = {file};
        request.json = true;
        // One measure, so each failing file gives exactly one object.
        request.measures = {EvaluationKind::Negativity};
        const ReportRun run = report(request);
        EXPECT_EQ(run.status, 1) << file;
        EXPECT_EQ(run.err, "verbomat: " + file + ": " + reason + "\n");
        const std::vector<JsonObject> objects = run.objects();
        ASSERT_EQ(objects.size(), 1u) << file;
        EXPECT_EQ(objects[0].at("outcome"), "error");
        // The JSON message is the bare reason; the program name and the file are added only on
        // stderr.
        EXPECT_EQ(objects[0].at("message"), reason);
    }
    close(socketFd);
}

// Standard input is a stream: read as far as the sample needs, never to its
// end, so an endless writer does not keep the report waiting.
TEST(Report, StandardInputReadAsFarAsTheSampleNeeds) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The child must drop its own reading end. While it held one, the pipe would still have a
        // reader after the report stopped, and a write to the full pipe would block for good
        // instead of failing.
        close(pipeFds[0]);
        // With SIGPIPE ignored, a write to a pipe without readers returns an error, so the child
        // can end with status 1 instead of being killed by the signal.
        signal(SIGPIPE, SIG_IGN);
        const std::string line = "The cat sat.\n";
        // 64 MiB, far more than a pipe holds: the writer ends early only if
        // the reader stops reading.
        for (int i = 0; i < (64 << 20) / 13; ++i) {
            if (write(pipeFds[1], line.data(), line.size()) < 0) _exit(1);
        }
        // Reached only when every line was taken, so status 0 means the reader went on to the end.
        // _exit leaves without running the exit handlers and stdio buffers copied from the test
        // process.
        _exit(0);
    }
    // The parent's writing end must go too, or a report that did read everything would wait for an
    // end of file that could not come.
    close(pipeFds[1]);
    const int saved = dup(STDIN_FILENO);
    dup2(pipeFds[0], STDIN_FILENO);
    // Descriptor 0 is now the only reading end, so restoring standard input below is what closes
    // the pipe to the writer.
    close(pipeFds[0]);
    ReportRequest request;
    request.files = {"-"};
    request.json = true;
    const ReportRun run = report(request);
    dup2(saved, STDIN_FILENO);  // the pipe's last reader gone: the writer fails
    close(saved);
    int status = 0;
    // Waited for only after standard input is restored; before that the writer could still be
    // blocked on a full pipe.
    waitpid(writer, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "standard input was read to its end";
    const std::vector<JsonObject> objects = run.objects();
    ASSERT_EQ(objects.size(), 3u);
    for (const JsonObject& o : objects) EXPECT_EQ(o.at("outcome"), "complete");
}

TEST(Report, ClosedStandardInputIsAnError) {
    // Both temporary files are opened before standard input is closed, which is why report() is
    // not used: opened afterwards, one of them would take the free descriptor 0.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TempFolder folder;
    testing::write(folder, "good.txt", testing::tenWordSentences(12) + "\n");
    const int saved = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    ReportRequest request;
    // The file opened first must not pass for standard input.
    request.files = {folder.dir() + "good.txt", "-"};
    request.json = true;
    request.measures = {EvaluationKind::ReadingEase};
    ReportRun run;
    run.status = runReport(request, out, err);
    // Standard input is put back before the results are read and checked.
    dup2(saved, STDIN_FILENO);
    close(saved);
    run.out = contentsOf(out);
    run.err = contentsOf(err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "verbomat: -: Bad file descriptor\n");
    const std::vector<JsonObject> objects = run.objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].at("outcome"), "complete");
    EXPECT_EQ(objects[1].at("outcome"), "error");
    EXPECT_EQ(objects[1].at("message"), "Bad file descriptor");
}

TEST(Report, JsonStrings) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "\"plain\""},
        {"quote \" and \\ backslash", "\"quote \\\" and \\\\ backslash\""},
        {"tab\tline\nend", "\"tab\\tline\\nend\""},
        {std::string_view("\x1b[0m\x7f", 5), "\"\\u001b[0m\\u007f\""},
        {"été ☃ 😀", "\"été ☃ 😀\""},
        {"\xc2\x85", "\"\\u0085\""},                    // a C1 control
        {"bad \xff byte", "\"bad \\udcff byte\""},      // not UTF-8
        {"\xc0\xaf", "\"\\udcc0\\udcaf\""},             // overlong
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},  // a surrogate
        {"cut \xe2\x98", "\"cut \\udce2\\udc98\""},     // cut short
        // Bidirectional controls and other format characters, which would
        // reorder or hide text when the JSON is read raw.
        {"a\u202eb\u2066c\u200bd\ufeffe", "\"a\\u202eb\\u2066c\\u200bd\\ufeffe\""},
        {"tag\U000e0041", "\"tag\\udb40\\udc41\""},
    };
    for (const auto& [bytes, json] : cases) EXPECT_EQ(jsonString(bytes), json) << bytes;
}

TEST(Report, MeasureAndMinimumNames) {
    EXPECT_EQ(measureNamed("human-interest"), EvaluationKind::HumanInterest);
    // Measures are named as the JSON spells them, in lower case with a hyphen; the display name is
    // not accepted.
    EXPECT_FALSE(measureNamed("Human Interest"));
    const auto minimum = minimumNamed("negativity=40");
    ASSERT_TRUE(minimum);
    EXPECT_EQ(minimum->measure, EvaluationKind::Negativity);
    EXPECT_EQ(minimum->score, 40);
    // In turn: no equals sign, no number, text after the number, a sign, an unknown measure, and
    // no measure at all.
    for (const char* bad : {"negativity", "negativity=", "negativity=4x", "negativity=-1", "mood=40", "=40"})
        EXPECT_FALSE(minimumNamed(bad)) << bad;
}

// ------------------------------------------------------------ passages
// Passage 1 of every sample text is what --report gives it, key for key.
TEST(ReportPassages, TheFirstIsTheReport) {
    const std::string samples = VERBOMAT_SAMPLES_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        ReportRequest request;
        request.json = true;
        request.files = {entry.path().string()};
        const std::vector<JsonObject> sample = report(request).objects();
        // Only this flag differs between the two runs, so any other difference in the objects
        // comes from scoring by passages.
        request.passages = true;
        const std::vector<JsonObject> passages = report(request).objects();
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_EQ(sample.size(), 3u);
        ASSERT_GE(passages.size(), 6u);  // passage 1 and the summary, for each measure
        // Objects are grouped by passage, with the measures in order inside each, so the first
        // three are passage 1 and line up with the plain report's three.
        for (size_t k = 0; k < 3; ++k) {
            JsonObject first = passages[k];
            EXPECT_EQ(first.at("passage"), "1");
            EXPECT_EQ(first.at("start_line"), "1");
            EXPECT_EQ(first.at("start_byte"), "0");
            for (const char* added : {"passage", "start_line", "end_line", "start_byte", "end_byte"})
                first.erase(added);
            // The whole maps are compared once the position keys are gone, so a key present on one
            // side only also fails.
            EXPECT_EQ(first, sample[k]);
        }
    }
}

// A document of four passages: easy, hard, rejected (a word too long to
// count), easy; then a tail too short to score.
std::string fourPassages() {
    std::string text;
    // Ten words and 42 bytes a line with its newline: ten lines fill a sample of 100 words and end
    // at byte 420, where the second passage begins.
    for (int i = 0; i < 10; ++i) text += "The cat sat on the mat and then it slept.\n";
    // Also ten words to the sentence, so only the length of the words makes this passage score
    // lower.
    for (int i = 0; i < 10; ++i)
        text +=
            "Institutional organizations necessitate comprehensive evaluations, "
            "considering administrative responsibilities unavoidably continuously.\n";
    text += "An " + std::string(40, 'o') + " word.\n";
    for (int i = 0; i < 10; ++i) text += "The cat sat on the mat and then it slept.\n";
    return text + "A short tail.\n";
}

TEST(ReportPassages, TableSummaryAndEditorDiagnostics) {
    TempFolder folder;
    // The newline in the name must print as an escape, or the table row and the diagnostic line
    // would each break in two.
    const std::string crafted = "four\npassages.txt";
    testing::write(folder, crafted, fourPassages());
    testing::InFolder in(folder.dir());
    ReportRequest request;
    request.passages = true;
    request.measures = {EvaluationKind::ReadingEase};
    request.files = {crafted};
    // Rejected and too-short passages do not fail the run; minimums are met
    // or not passage by passage, each miss a line an editor jumps to.
    ReportRun run = report(request);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The summary counts only complete passages: of 5, 89 and 89 the lowest is 5 and the median
    // 89. The escaped name is 18 columns wide and sets the column that the labels are padded to.
    EXPECT_EQ(run.out,
              "File               Reading Ease\n"
              "four\\npassages.txt\n"
              "  lines 1-10        89 Easy\n"
              "  lines 11-20        5 Ultra Difficult\n"
              "  lines 21-21      rejected\n"
              "  lines 22-31       89 Easy\n"
              "  lines 32-32      too-short\n"
              "  5 passages, 3 complete\n"
              "  lowest             5 Ultra Difficult\n"
              "  median            89 Easy\n");
    // The hard passage scores exactly 5, which meets the minimum; the rejected and too-short
    // passages have no score to hold against it.
    request.minimums = {{EvaluationKind::ReadingEase, 5}};
    EXPECT_EQ(report(request).status, 0);
    request.minimums = {{EvaluationKind::ReadingEase, 50}};
    run = report(request);
    EXPECT_EQ(run.status, 1);
    // Passage 2 alone is under 50. The number after the name is the passage's first line, in the
    // file:line: form that editors read.
    EXPECT_EQ(run.err,
              "four\\npassages.txt:11: Reading Ease 5 Ultra Difficult below 50 "
              "(passage 2, lines 11-20, 100 words)\n");

    // All three measures: labels too wide for the 10 columns left have their
    // scores below them, under the headings.
    request.measures = {};
    request.minimums = {};
    const std::vector<std::string> lines = linesOf(report(request).out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "  lines 1-10");
    EXPECT_EQ(lines[3], "            89 Easy                 10 Dull                90 Affirmative");

    // JSON Lines: each passage where it is, then the file's summary.
    request.json = true;
    request.measures = {EvaluationKind::ReadingEase, EvaluationKind::Negativity};
    const std::vector<JsonObject> objects = report(request).objects();
    // Five passages by two measures make ten objects, and one summary per measure makes twelve.
    // Passage n starts at index 2 * (n - 1), so index 4 is passage 3 and index 9 is the second
    // measure of passage 5.
    ASSERT_EQ(objects.size(), 12u);
    EXPECT_EQ(objects[2].at("passage"), "2");
    EXPECT_EQ(objects[2].at("measure"), "reading-ease");
    EXPECT_EQ(objects[2].at("start_line"), "11");
    EXPECT_EQ(objects[2].at("end_line"), "20");
    EXPECT_EQ(objects[2].at("start_byte"), "420");
    // The length of one hard line with its newline, taken from the text itself: the first newline
    // at or after byte 420, plus one, less 420.
    const size_t hardLine = fourPassages().find('\n', 420) + 1 - 420;
    // end_byte is one past the last byte kept. The newline after the tenth sentence is the
    // discarded character, hence the 1 taken off; the next passage starts after it.
    EXPECT_EQ(objects[2].at("end_byte"), std::to_string(420 + 10 * hardLine - 1));
    EXPECT_EQ(objects[4].at("outcome"), "rejected");
    EXPECT_EQ(objects[9].at("outcome"), "too-short");
    const JsonObject summary = objects[10];
    // A null passage marks the summary among the passage objects. The file is compared with the
    // raw name because readString turns the report's \n escape back into a newline.
    EXPECT_EQ(summary, (JsonObject{{"file", crafted},
                                   {"passage", "null"},
                                   {"measure", "reading-ease"},
                                   {"passages", "5"},
                                   {"complete_passages", "3"},
                                   {"lowest", "5"},
                                   {"lowest_rating", "Ultra Difficult"},
                                   {"median", "89"},
                                   {"median_rating", "Easy"},
                                   {"lowest_passage", "2"}}));
    EXPECT_EQ(objects[11].at("measure"), "negativity");
}

// Only a file with no complete passage, a failed read or a minimum fails
// the run; a file that cannot be read is one line on stderr, as without
// passages.
TEST(ReportPassages, FilesThatFailTheRun) {
    TempFolder folder;
    testing::write(folder, "short.txt", "Only a few words here. Nothing more.\n");
    testing::InFolder in(folder.dir());
    ReportRequest request;
    request.passages = true;
    request.measures = {EvaluationKind::HumanInterest};
    request.files = {"short.txt", "missing.txt", "/proc/self/mem"};
    const ReportRun run = report(request);
    EXPECT_EQ(run.status, 1);
    // short.txt has no complete passage and so counts against the run, but it is not an error and
    // puts nothing on stderr.
    EXPECT_EQ(run.err,
              "verbomat: missing.txt: No such file or directory\n"
              "verbomat: /proc/self/mem: Input/output error\n");
    // A file that does not open has no passages, so its error stands in its own row. One that
    // opens and then fails to read still gets a passage line, with the error in it. With no
    // passage complete there are no lowest and median lines.
    EXPECT_EQ(run.out,
              "File           Human Interest\n"
              "short.txt\n"
              "  lines 1-1    too-short\n"
              "  1 passage, none complete\n"
              "missing.txt    error\n"
              "/proc/self/mem\n"
              "  lines 1-1    error\n");
}

}  // namespace
}  // namespace verbomat
