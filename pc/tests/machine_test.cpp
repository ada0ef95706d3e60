/*
 * Scripts keys, mouse reports and waits into the headless backend, then runs small programs
 * against them on a simulated clock. A script is queued after install and consumed while hl::run
 * executes the program, which ends through exitProgram or when the script has nothing more to
 * give. The checks then read the run's result, the text rows and the clock. Machine and script are
 * shared state, so each test begins with install.
 */
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

namespace hl = pc::headless;

TEST(Cga, RowsInterlaceOverTwoBanks) {
    // Even rows lie in the bank at 0, odd rows in the one at 0x2000, 0x50 bytes apart within a
    // bank. Row 199 is the 100th odd row: 0x2000 + 99 * 0x50 = 0x3EF0.
    EXPECT_EQ(pc::cgaRowStart(0), 0x0000);
    EXPECT_EQ(pc::cgaRowStart(1), 0x2000);
    EXPECT_EQ(pc::cgaRowStart(2), 0x0050);
    EXPECT_EQ(pc::cgaRowStart(199), 0x3EF0);

    hl::install();
    pc::setVideoMode(4);
    pc::cgaScreen().memory[0x2000] = 0xC0;  // leftmost pixel in the top bits
    // Two bits a pixel, four pixels a byte: byte 79 holds pixels 316 to 319, and its lowest bits
    // are pixel 319.
    pc::cgaScreen().memory[0x0050 + 79] = 0x01;
    EXPECT_EQ(pc::cgaPixel(0, 1), 3);
    EXPECT_EQ(pc::cgaPixel(1, 1), 0);
    EXPECT_EQ(pc::cgaPixel(319, 2), 1);
}

void write(int column, int row, const std::string& text) {
    for (char c : text) pc::cellAt(column++, row).ch = static_cast<uint8_t>(c);
}

// Shows each key it reads, times the waits, and ends on Esc.
void echoProgram() {
    pc::clearTextScreen();
    write(0, 0, "READY");
    int row = 1;
    for (;;) {
        const uint32_t before = pc::millis();
        const bool input = pc::waitForInput(500);
        char line[48];
        std::snprintf(line, sizeof line, "WAIT %s %u", input ? "key" : "none", pc::millis() - before);
        write(0, row++, line);
        // A wait that timed out uses a row too, which the row numbers checked in the script test
        // count on.
        if (!input) continue;
        const uint16_t word = pc::readKeyWord();
        if (word == pc::key::Esc) {
            pc::pause(250);
            // The only way out of the loop; the pause before it must still show up on the clock.
            pc::exitProgram(3);
        }
        std::snprintf(line, sizeof line, "KEY %04X", word);
        write(0, row++, line);
    }
}

// Driver function 0: counters cleared and nothing taken from the backend,
// a held button still held.
TEST(Mouse, ResetClearsTheCountersAndTakesNoInput) {
    hl::install();
    hl::setMouse(true);
    hl::mouse(1, 20, 0);
    hl::mouse(1, 12, 0);
    pc::MouseReset reset;
    size_t leftAtReset = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    const hl::RunResult r = hl::run([&] {
        pc::mouseButtons();  // takes the first report: held, 20 mickeys not yet read
        reset = pc::resetMouse();
        leftAtReset = hl::eventsLeft();
        // Takes the second report, still queued at the reset. A reset that kept the old counter
        // would give 20 + 12 = 32.
        pc::mouseMotion(dx, dy);
        pc::exitProgram(0);
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_TRUE(reset.present);
    EXPECT_EQ(reset.buttons, 1);
    EXPECT_EQ(leftAtReset, 1u);
    EXPECT_EQ(dx, 12);  // only the motion after the reset

    // A fresh install without setMouse: no mouse is present. The variable still holds true from
    // the first run, so the reset must overwrite it.
    hl::install();
    const hl::RunResult none = hl::run([&] {
        reset = pc::resetMouse();
        pc::exitProgram(0);
    });
    EXPECT_TRUE(none.exited) << none.failure;
    EXPECT_FALSE(reset.present);
}

TEST(Headless, ScriptedKeysWaitsAndExit) {
    hl::install();
    hl::keys({pc::key::F1});
    hl::type("a");
    hl::wait(700);
    hl::key(pc::key::Esc);
    const hl::RunResult r = hl::run(echoProgram);
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(r.exitCode, 3);
    // Rows 1 to 4 are a wait and a key for F1, then for the letter; both were ready at time 0.
    EXPECT_EQ(hl::rowText(1).substr(0, 10), "WAIT key 0");
    EXPECT_EQ(hl::rowText(2).substr(0, 8), "KEY 3B00");
    EXPECT_EQ(hl::rowText(4).substr(0, 8), "KEY 1E61");
    // The Esc came 700 ms later: one wait ran out after 500 ms.
    EXPECT_EQ(hl::rowText(5).substr(0, 13), "WAIT none 500");
    EXPECT_EQ(hl::rowText(6).substr(0, 12), "WAIT key 200");
    // The clock ends at 950: 500 + 200 ms of waiting and the 250 ms pause before the exit.
    EXPECT_EQ(hl::now(), 700u + 250u);
}

TEST(Headless, ScriptRunningDryFailsWithTheScreen) {
    hl::install();
    hl::key(pc::key::Enter);
    const hl::RunResult r = hl::run([] {
        pc::clearTextScreen();
        write(10, 3, "WAITING FOR MORE");
        // Never exits by itself: after Enter the next read finds the script empty, and that must
        // end the run instead of hanging it.
        for (;;) pc::readKeyWord();
    });
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(r.scriptRanDry);
    EXPECT_NE(r.failure.find("WAITING FOR MORE"), std::string::npos) << r.failure;
}

TEST(Headless, WaitAfterAKeyHoldsBackTheNext) {
    hl::install();
    hl::key(pc::key::Enter);
    hl::wait(1000);
    hl::key(pc::key::Esc);
    uint32_t secondAt = 0;
    const hl::RunResult r = hl::run([&secondAt] {
        pc::readKeyWord();
        pc::readKeyWord();
        secondAt = pc::millis();
        pc::exitProgram(0);
    });
    EXPECT_TRUE(r.exited) << r.failure;
    EXPECT_EQ(secondAt, 1000u);
}

TEST(Headless, ClearingTheScriptForgetsAWaitAlreadyStarted) {
    hl::install();
    hl::key(pc::key::Enter);
    hl::wait(5000);
    hl::key(pc::key::Esc);
    uint32_t escAt = 0;
    const hl::RunResult r = hl::run([&escAt] {
        pc::readKeyWord();
        pc::pause(1000);
        pc::waitForInput(100);  // the 5 s wait starts here
        hl::clearScript();
        hl::wait(2000);
        hl::key(pc::key::Esc);
        pc::readKeyWord();
        escAt = pc::millis();
        pc::exitProgram(0);
    });
    EXPECT_TRUE(r.exited) << r.failure;
    // The clock stood at 1100 (pause 1000, wait 100) when the script was cleared, so the new wait
    // of 2000 ends at 3100.
    EXPECT_EQ(escAt, 1100u + 2000u);
}

}  // namespace
