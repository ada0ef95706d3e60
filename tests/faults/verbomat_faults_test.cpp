// verbomat's sessions with every file call failed in turn: the picker, the
// preview and each of the three evaluations. Whatever fails, the program
// says so with its own message or shows the right result, goes on to a
// next evaluation that works, quits cleanly, leaks no handle and changes no
// file. verbomat --report names a failed file and ends with status 1.
#include "campaign.hpp"

#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/testing/temp_folder.hpp"
#include "verbomat/batch/report_command.hpp"
#include "verbomat/shell/shell.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <unistd.h>

namespace {

using namespace faults_test;
namespace hl = pc::headless;
using namespace pc::key;

// The screen a script step expects to find.
enum class Expect : uint8_t { MenuBar, FileMenu, Picker, EvaluateMenu, Preview, Report, ReportClosed, Done, QuitMenu };

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = 0;
    while (start < s.size() && s[start] == ' ') ++start;
    return s.substr(start);
}

// The report's box, without the preview around it.
std::string reportBox() {
    std::string out;
    for (int r = 5; r <= 22; ++r) out += hl::textAt(4, r - 1, 72) + "\n";
    return out;
}

bool atMenuBar() { return hl::rowText(0).rfind("    ESC=Quit", 0) == 0; }
bool fileHighlighted() { return hl::attributeAt(3, 1) == 11; }
bool messageShowing() { return hl::attributeAt(0, 23) == 79; }

// Follows the program through one evaluation, whatever it shows on the way.
struct Driver {
    int item = 0;         // 0 Reading Ease, 1 Human Interest, 2 Negativity
    bool second = false;  // the second document in the picker
    std::vector<std::string> messages;
    std::vector<std::string> reports;
    std::string stuck;
    int restarts = 0;
    int escapes = 0;

    void expect(Expect e) {
        hl::step([this, e] { look(e); });
    }

    void select() {
        hl::key(Enter);
        expect(Expect::FileMenu);
    }

    // Down until the item of a menu whose first item is first is lit (11;
    // the others are 112).
    void choose(const char* first, int index, Expect then) {
        int column = 0;
        int row = 0;
        hl::find(first, &column, &row);
        if (hl::attributeAt(column, row + index) == 11) {
            hl::key(Enter);
            hl::wait(10);
            hl::wait(10);
            expect(then);
        } else {
            hl::key(Down);
            expect(then == Expect::Picker ? Expect::FileMenu : Expect::EvaluateMenu);
        }
    }

    void quit() {
        hl::key(Esc);
        expect(Expect::QuitMenu);
    }

    bool found(Expect e) const {
        switch (e) {
        case Expect::MenuBar: return atMenuBar();
        case Expect::FileMenu: return hl::find(" Select Document ") && !hl::find("File 001 of");
        case Expect::Picker: return hl::find("File 001 of");
        case Expect::EvaluateMenu: return hl::find(" Reading Ease ") && !hl::find("VERBOMAT Comment");
        case Expect::Preview: return atMenuBar() && hl::rowText(2).rfind("  Evaluation Sample of ", 0) == 0;
        case Expect::Report: return hl::find("VERBOMAT Comment");
        case Expect::ReportClosed:
            return !hl::find("VERBOMAT Comment") && hl::rowText(0).rfind("    ESC=Main Menu", 0) == 0;
        case Expect::Done: return atMenuBar();
        case Expect::QuitMenu: return hl::find("Quit VERBOMAT");
        }
        return false;
    }

    void look(Expect e) {
        if (messageShowing()) {
            messages.push_back(trimmed(hl::rowText(23)));
            hl::key(Esc);
            expect(e);
            return;
        }
        if (!found(e)) {
            recover();
            return;
        }
        if (e != Expect::FileMenu && e != Expect::EvaluateMenu) escapes = 0;
        switch (e) {
        case Expect::MenuBar: select(); break;
        case Expect::FileMenu:
            if (++escapes > 30) break;
            choose(" Change Directory ", 1, Expect::Picker);
            break;
        case Expect::EvaluateMenu:
            if (++escapes > 30) break;
            choose(" Reading Ease ", item, Expect::Report);
            break;
        case Expect::Picker:
            if (second) hl::key(Right);
            hl::key(Enter);
            hl::wait(10);
            hl::wait(10);
            expect(Expect::Preview);
            break;
        case Expect::Preview:
            hl::keys({Right, Enter});
            expect(Expect::EvaluateMenu);
            break;
        case Expect::Report:
            reports.push_back(reportBox());
            hl::key(Esc);
            expect(Expect::ReportClosed);
            break;
        case Expect::ReportClosed:
            hl::key(Esc);
            expect(Expect::Done);
            break;
        case Expect::Done: quit(); break;
        case Expect::QuitMenu: hl::key(Enter); break;
        }
    }

    // Back to the menu bar with File lit, and the evaluation once more.
    void recover() {
        if (++escapes > 30) {
            stuck = "no way back to the menu bar from:\n" + hl::screenText();
            return;
        }
        if (messageShowing()) {
            messages.push_back(trimmed(hl::rowText(23)));
            hl::key(Esc);
            hl::step([this] { recover(); });
            return;
        }
        if (!atMenuBar()) {
            hl::key(Esc);
            hl::step([this] { recover(); });
            return;
        }
        if (!fileHighlighted()) {
            hl::key(Left);
            hl::step([this] { recover(); });
            return;
        }
        if (++restarts > 3) {
            quit();
            return;
        }
        select();
    }
};

struct Documents {
    pc::testing::TempFolder folder{"verbomat-faults"};
    std::string drive;

    Documents() {
        std::string cats;
        for (int i = 0; i < 14; ++i) cats += "The cat sat on the mat and then it slept. ";
        // More than one read's worth, so that a read fails in the middle too.
        std::string people;
        for (int i = 0; i < 2000; ++i)
            people += "\"I told you so,\" she said to my brother. He never agreed with her, did he? No. ";
        std::ofstream(folder.path / "cats.txt") << cats << "\n";
        std::ofstream(folder.path / "people.txt") << people << "\n";
        std::ofstream(folder.path / "tool.exe") << "MZ";
        drive = pc::dos::mountPointOf(folder.dir());
    }
};

struct Outcome {
    hl::RunResult run;
    Driver driver;
};

// The session's own moves go around the DOS services, so that only the
// program's calls are counted and failed.
Outcome runSession(const Documents& docs, int item, bool second = false) {
    char before[PATH_MAX] = {};
    if (getcwd(before, sizeof before) == nullptr || chdir(docs.folder.path.c_str()) != 0) return {};
    hl::install();
    Outcome out;
    out.driver.item = item;
    out.driver.second = second;
    hl::key(Enter);
    out.driver.expect(Expect::MenuBar);
    out.run = hl::run([] { verbomat::runProgram(); });
    hl::clearScript();
    if (chdir(before) != 0) out.driver.stuck = "cannot go back to " + std::string(before);
    return out;
}

// What may follow the failure's own message: an evaluation of a document
// whose open failed, or whose sample the failed read cut short.
bool consequence(const std::string& message) {
    return message == "File not selected." || message == "File sample less than 100 words.  Cannot Evaluate.";
}

// The message an errno gives, naming the document or the search.
bool allowed(const std::string& message, int errnoValue, const std::string& drive) {
    for (const std::string name : {"*.*", "cats.txt", "people.txt"}) {
        const std::string expected[] = {
            errnoValue == EIO ? drive + " Drive Disk Read Error." : "",
            errnoValue == EACCES ? "Access denied to File " + name + "." : "",
            errnoValue == ENOENT ? "File " + name + " Not Found." : "",
            errnoValue == ENOENT ? "Invalid Path." : "",
            errnoValue == EMFILE ? "File " + name + " Not Open." : "",
            errnoValue == ENOSPC ? drive + " Disk Write Error." : "",
            errnoValue == EXDEV ? "Unknown DOS Error Number : " + std::to_string(EXDEV) + "." : "",
        };
        for (const std::string& e : expected)
            if (!e.empty() && message == e) return true;
    }
    return false;
}

std::string verdict(const Outcome& o, const Outcome& clean, const Outcome& other, const Documents& docs,
                    const std::string& fingerprintBefore, Call kind, const Failure& failure);

// What went wrong, with the messages the session showed.
std::string judge(const Outcome& o, const Outcome& clean, const Outcome& other, const Documents& docs,
                  const std::string& fingerprintBefore, Call kind, const Failure& failure) {
    std::string problem = verdict(o, clean, other, docs, fingerprintBefore, kind, failure);
    if (problem.empty()) return problem;
    problem += "\n  messages shown:";
    for (const std::string& m : o.driver.messages) problem += " \"" + m + "\"";
    return problem;
}

std::string verdict(const Outcome& o, const Outcome& clean, const Outcome& other, const Documents& docs,
                    const std::string& fingerprintBefore, Call kind, const Failure& failure) {
    if (!o.run.exited || o.run.exitCode != 0) return "did not quit cleanly: " + o.run.failure;
    if (!o.driver.stuck.empty()) return o.driver.stuck;
    if (pc::dos::openHandleCount() != 0) return std::to_string(pc::dos::openHandleCount()) + " handles left open";
    if (fingerprint(docs.folder.path) != fingerprintBefore) return "the folder changed";
    if (faults::injectedCount() == 0) return "the call was never made: the session is not repeatable";
    // The start-up directory read wrong puts the session elsewhere ("/"),
    // where its messages and reports are those of other files.
    const bool silent = failure.errnoValue == EINTR || failure.errnoValue == 0;
    if (kind == Call::Directory && !silent) return "";
    bool told = false;
    for (const std::string& m : o.driver.messages) {
        if (silent) return "a message for a failure that must not show: " + m;
        if (told && consequence(m)) continue;
        if (!allowed(m, failure.errnoValue, docs.drive)) return "message \"" + m + "\"";
        told = true;
    }
    // A wrong result is never shown: every report is the one a clean run
    // gives, or the other document's where the first one vanished from the
    // listing.
    const bool vanished = kind == Call::Stat && failure.errnoValue == ENOENT;
    for (const std::string& r : o.driver.reports) {
        if (r != clean.driver.reports.front() && !(vanished && r == other.driver.reports.front()))
            return "a report unlike the clean one:\n" + r;
    }
    if (!failure.lasting && o.driver.reports.empty()) return "no evaluation worked after the failure";
    if (silent && o.driver.reports.size() != 1) return "the evaluation was not the first one's";
    return "";
}

// Every failed call of an evaluation session is reported or harmless.
void evaluationSession(int item, const char* name) {
    Documents docs;
    const std::string before = fingerprint(docs.folder.path);
    faults::reset();
    const Outcome clean = runSession(docs, item);
    ASSERT_TRUE(clean.run.exited) << clean.run.failure;
    ASSERT_EQ(clean.driver.stuck, "");
    ASSERT_EQ(clean.driver.reports.size(), 1u) << hl::screenText();
    ASSERT_TRUE(clean.driver.messages.empty()) << clean.driver.messages.front();
    const Outcome other = runSession(docs, item, true);
    ASSERT_EQ(other.driver.reports.size(), 1u) << hl::screenText();

    std::vector<std::string> problems;
    const Figures figures = campaign(
        std::string("verbomat ") + name, [&] { runSession(docs, item); },
        [&](Call kind, int64_t, const Failure& failure) {
            const Outcome o = runSession(docs, item);
            return judge(o, clean, other, docs, before, kind, failure);
        },
        problems);
    figures.print();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(Faults, ReadingEase) { evaluationSession(0, "Reading Ease"); }
TEST(Faults, HumanInterest) { evaluationSession(1, "Human Interest"); }
TEST(Faults, Negativity) { evaluationSession(2, "Negativity"); }

// verbomat --report over both documents: a file the disk fails is named on
// standard error and the status is 1; the others' results stand as a clean
// run gives them.
struct Printed {
    int status = -1;
    std::string out;
    std::string err;
};

Printed report(const Documents& docs) {
    verbomat::ReportRequest request;
    request.files = {docs.folder.dir() + "cats.txt", docs.folder.dir() + "people.txt"};
    request.comment = true;
    Printed printed;
    char* outBytes = nullptr;
    char* errBytes = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    std::FILE* out = open_memstream(&outBytes, &outSize);
    std::FILE* err = open_memstream(&errBytes, &errSize);
    printed.status = verbomat::runReport(request, out, err);
    std::fclose(out);
    std::fclose(err);
    printed.out.assign(outBytes, outSize);
    printed.err.assign(errBytes, errSize);
    std::free(outBytes);
    std::free(errBytes);
    return printed;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs of blanks as one, none at the ends.
std::string squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string reportVerdict(const Printed& p, const Printed& clean, const Documents& docs,
                          const std::string& fingerprintBefore, const Failure& failure) {
    if (pc::dos::openHandleCount() != 0) return std::to_string(pc::dos::openHandleCount()) + " handles left open";
    if (fingerprint(docs.folder.path) != fingerprintBefore) return "the folder changed";
    if (faults::injectedCount() == 0) return "the call was never made: the run is not repeatable";
    const bool silent = failure.errnoValue == EINTR || failure.errnoValue == 0;
    if (silent || p.status == 0) {
        if (p.status != 0 || p.out != clean.out || !p.err.empty())
            return (silent ? "a failure that must not show showed" : "status 0 with other results") +
                   std::string(":\n") + p.out + p.err;
        return "";
    }
    if (p.status != 1) return "status " + std::to_string(p.status);
    const bool named = p.err.find("cats.txt") != std::string::npos || p.err.find("people.txt") != std::string::npos;
    if (!named) return "no file named on standard error: " + p.err;
    // What was printed is what a clean run prints, but for "error" where a
    // score could not be had.
    const std::vector<std::string> cleanLines = linesOf(clean.out);
    for (const std::string& line : linesOf(p.out)) {
        if (std::find(cleanLines.begin(), cleanLines.end(), line) != cleanLines.end()) continue;
        const std::string file = line.substr(0, line.find(' '));
        const auto row = std::find_if(cleanLines.begin(), cleanLines.end(),
                                      [&](const std::string& l) { return l.rfind(file + " ", 0) == 0; });
        bool scoresStand = line.find("error") != std::string::npos && row != cleanLines.end();
        for (size_t at = 0; scoresStand && at < line.size();) {
            const size_t cut = std::min(line.find("error", at), line.size());
            const std::string part = squeezed(line.substr(at, cut - at));
            scoresStand = part.empty() || squeezed(*row).find(part) != std::string::npos;
            at = cut + 5;
        }
        if (!scoresStand) return "a line unlike the clean run's: " + line;
    }
    return "";
}

TEST(Faults, Report) {
    Documents docs;
    const std::string before = fingerprint(docs.folder.path);
    faults::reset();
    const Printed clean = report(docs);
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_TRUE(clean.err.empty());

    std::vector<std::string> problems;
    const Figures figures = campaign(
        "verbomat --report", [&] { report(docs); },
        [&](Call, int64_t, const Failure& failure) {
            return reportVerdict(report(docs), clean, docs, before, failure);
        },
        problems);
    figures.print();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
