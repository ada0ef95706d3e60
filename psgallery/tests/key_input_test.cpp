// Keys and mouse turned into key codes.
#include <gtest/gtest.h>

#include <vector>

#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "psgallery/key_input.hpp"

namespace psgallery {
namespace {

namespace hl = pc::headless;

// Scripts keys and mouse events into the headless machine, then take draws a fixed number of key
// codes from waitForKey and returns them with the mouse motion left over. Each case installs the
// machine afresh, switches the mouse on if it needs one and queues its events before calling take,
// which detects the mouse inside the run. The results pass through the shared keyInput.
struct Taken {
    std::vector<uint16_t> keys;
    int16_t restX = 0;
    int16_t restY = 0;
};

// Takes count keys through waitForKey after the script has been set up.
Taken take(int count) {
    Taken taken;
    const hl::RunResult r = hl::run([&] {
        detectMouse();
        for (int i = 0; i < count; ++i) {
            waitForKey();
            taken.keys.push_back(keyInput.lastKey);
        }
        // Copied inside the run, since exitProgram on the next line ends it.
        taken.restX = keyInput.restX;
        taken.restY = keyInput.restY;
        pc::exitProgram(0);
    });
    // If the script holds too few events for count keys, the run never reaches exitProgram and
    // this fails.
    EXPECT_TRUE(r.exited) << r.failure;
    return taken;
}

TEST(KeyInput, MouseMotionBecomesArrowKeys) {
    // A key costs 32 units across or 16 down, and the remainder keeps its sign: -40 gives Left and
    // leaves -8. With 40 and 20 together Down wins, yet the step across is used up too. A motion
    // of 64 gives one Right and leaves 32.
    const struct {
        int16_t dx;
        int16_t dy;
        uint16_t key;
        int16_t restX;
        int16_t restY;
    } cases[] = {
        {40, 0, pc::key::Right, 8, 0}, {-40, 0, pc::key::Left, -8, 0}, {0, 20, pc::key::Down, 0, 4},
        {0, -16, pc::key::Up, 0, 0},   {40, 20, pc::key::Down, 8, 4},  {64, 0, pc::key::Right, 32, 0},
    };
    for (const auto& c : cases) {
        hl::install();
        hl::setMouse(true);
        hl::mouse(0, c.dx, c.dy);
        const Taken taken = take(1);
        ASSERT_EQ(taken.keys.size(), 1u);
        EXPECT_EQ(taken.keys[0], c.key) << c.dx << "," << c.dy;
        EXPECT_EQ(taken.restX, c.restX) << c.dx << "," << c.dy;
        EXPECT_EQ(taken.restY, c.restY) << c.dx << "," << c.dy;
    }
}

TEST(KeyInput, SmallMotionWaitsAndAHeldButtonGivesOneKey) {
    struct Step {
        bool isKey;
        uint16_t key;
        uint8_t buttons;
        int16_t dx;
    };
    // Motion of 31 is one short of a key and is kept. A button reported down three times gives a
    // single Enter, and both buttons together give Enter, not Esc.
    const struct {
        std::vector<Step> script;
        std::vector<uint16_t> keys;
        int16_t restX;
    } cases[] = {
        {{{false, 0, 0, 31}, {true, 'x', 0, 0}}, {'x'}, 31},
        {{{false, 0, 1, 0}, {false, 0, 1, 0}, {false, 0, 1, 0}, {false, 0, 0, 0}, {true, 'y', 0, 0}},
         {pc::key::Enter, 'y'},
         0},
        {{{false, 0, 2, 0}, {false, 0, 0, 0}, {true, 'z', 0, 0}}, {pc::key::Esc, 'z'}, 0},
        {{{false, 0, 3, 0}, {false, 0, 0, 0}}, {pc::key::Enter}, 0},
    };
    for (const auto& c : cases) {
        hl::install();
        hl::setMouse(true);
        for (const Step& step : c.script) {
            if (step.isKey) hl::key(pc::key::forChar(static_cast<uint8_t>(step.key)));
            else hl::mouse(step.buttons, step.dx, 0);
        }
        std::vector<uint16_t> expected;
        // Values below 0x100 are plain characters and become full key codes; the others are codes
        // already.
        for (const uint16_t k : c.keys) expected.push_back(k < 0x100 ? pc::key::forChar(static_cast<uint8_t>(k)) : k);
        const Taken taken = take(static_cast<int>(expected.size()));
        EXPECT_EQ(taken.keys, expected);
        EXPECT_EQ(taken.restX, c.restX);
        // The last script ends with a release after its only key, so that event has to be consumed
        // as well.
        EXPECT_EQ(hl::eventsLeft(), 0u);
    }
}

TEST(KeyInput, ScanCodesAbove39hLoseTheirCharacter) {
    // The high byte is the scan code. Keypad 2 arrives as 50h with the character '2' and must
    // become plain Down, while 0x0332 lies below the limit and keeps its character. Space has scan
    // code 39h itself, so the limit is exclusive.
    const struct {
        uint16_t typed;
        uint16_t taken;
    } cases[] = {
        {pc::key::keypadDigit(2), pc::key::Down},
        {pc::key::keypadDigit(8), pc::key::Up},
        {pc::key::keypadDigit(4), pc::key::Left},
        {pc::key::keypadDigit(6), pc::key::Right},
        {pc::key::keypadDigit(9), pc::key::PgUp},
        {pc::key::keypadDigit(3), pc::key::PgDn},
        {pc::key::keypadDigit(7), pc::key::Home},
        {pc::key::keypadDigit(1), pc::key::End},
        {0x0332, 0x0332},
        {pc::key::Space, pc::key::Space},
        {pc::key::Enter, pc::key::Enter},
        {pc::key::Esc, pc::key::Esc},
    };
    for (const auto& c : cases) {
        hl::install();
        hl::key(c.typed);
        const Taken taken = take(1);
        ASSERT_EQ(taken.keys.size(), 1u);
        EXPECT_EQ(taken.keys[0], c.taken) << std::hex << c.typed;
    }
}

}  // namespace
}  // namespace psgallery
