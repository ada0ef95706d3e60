// The main screens as a terminal of 24 rows shows them: one row of the 25
// left out, never one that holds text, except on the review, whose list is a
// row shorter there and scrolls a row earlier.
#include "dealright/program.hpp"
#include "dealright/rules/rules.hpp"
#include "dealright/shell/shell.hpp"
#include "dealright/toolkit/toolkit.hpp"
#include "pc/headless/headless.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/testing/rows_kept.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dealright {
namespace {

namespace hl = pc::headless;
using namespace pc::key;

uint16_t ch(char c) { return forChar(static_cast<uint8_t>(c)); }

// Low cards for seat 4 (spades 2 and 3, then hearts), the others and the
// dealer on tens: seat 4 plays a hand of several cards.
std::vector<int16_t> lowDeck() {
    auto card = [](int rank, int suit) { return static_cast<int16_t>((suit - 3) * 13 + rank - 1); };
    std::vector<int16_t> deck{card(10, 6), card(10, 5), card(10, 4), card(2, 6), card(10, 3), card(9, 5),
                              card(8, 5),  card(3, 6),  card(10, 6), card(7, 4), card(4, 3),  card(5, 3)};
    return deck;
}

// The whole program from its start, the script's keys, until it waits.
void runProgramAt24(const std::string& golden, const std::function<void()>& script) {
    pc::testing::expectAllTextAt24(
        DEALRIGHT_GOLDEN_DIR, golden,
        [&] {
            hl::install();
            hl::setIdleLimit(0);
            stackShoe(lowDeck());
            script();
        },
        [] { runProgram(); });
}

// A shell screen of its own over the table's pattern: the toolkit, the
// table and the pages it reads, the script.
void prepareShell(const std::function<void()>& script) {
    hl::install();
    setupToolkit();
    resetTable();
    buildInstructionPages();
    for (auto& row : pc::textScreen().cells) row.fill(pc::Cell{176, 0x20});
    hl::setIdleLimit(0);
    script();
}

TEST(Rows24, MainScreensKeepEveryRowOfText) {
    runProgramAt24("title_24.txt", [] {});
    runProgramAt24("main_menu_24.txt", [] { hl::key(Enter); });
    runProgramAt24("menu_help_24.txt", [] { hl::keys({Enter, F1}); });
    runProgramAt24("betting_24.txt", [] { hl::keys({Enter, Enter, Up}); });
    runProgramAt24("table_in_play_24.txt", [] {
        hl::keys({Enter, Enter, Up, Up, Up, Enter});
        hl::wait(60000);  // the deal's animations read and drop keys
        hl::key(Space);
    });
    runProgramAt24("bank_24.txt", [] { hl::keys({Enter, ch('6')}); });
    runProgramAt24("player_types_24.txt", [] { hl::keys({Enter, ch('4')}); });
}

TEST(Rows24, InstructionPages) {
    const std::vector<uint16_t> pages[] = {{}, {PgDn}, {PgDn, PgDn}, {PgDn, PgDn, PgDn}};
    for (size_t page = 0; page < std::size(pages); ++page) {
        pc::testing::expectAllTextAt24(
            DEALRIGHT_GOLDEN_DIR, "instructions_" + std::to_string(page + 1) + "_24.txt",
            [&] {
                prepareShell([&] {
                    for (const uint16_t k : pages[page]) hl::key(k);
                });
            },
            [] {
                showInstructions();
                pc::exitProgram(0);
            });
    }
}

// Thirty finished hands: at 25 rows hands 8..30 are listed; at 24 the list
// ends a row higher and starts at hand 9, and Up brings hand 8 into view.
TEST(Rows24, ReviewScrollsTheLastRowIntoView) {
    auto thirtyHands = [](const std::vector<uint16_t>& keys) {
        return [keys] {
            prepareShell([&] {
                TableState& t = table();
                t.handSlot = 31;
                t.firstHandNumber = 1;
                for (int slot = 1; slot <= 30; ++slot) {
                    KeptCards dealer, seat;
                    keepCard(dealer, Card{10, 6});
                    keepCard(dealer, Card{static_cast<uint8_t>(2 + slot % 8), 5});
                    keepCard(seat, Card{9, 3});
                    keepCard(seat, Card{1, 4});
                    historyHand(0, slot) = dealer;
                    historyHand(1, slot) = seat;
                    historyChips(1, slot) = 300;
                }
                for (const uint16_t k : keys) hl::key(k);
            });
        };
    };
    auto review = [] {
        reviewScreen();
        pc::exitProgram(0);
    };
    const auto missing = pc::testing::runAt24(DEALRIGHT_GOLDEN_DIR, "review_24.txt", thirtyHands({}), review);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text.substr(0, 2), "8 ");
    EXPECT_EQ(hl::rowLeftOut(), 23) << "the review names the list's last row";
    EXPECT_EQ(hl::rowText(22).substr(0, 3), "30 ") << "the newest hand on the last row shown";

    thirtyHands({Up})();
    hl::showRows(24);
    ASSERT_TRUE(hl::run(review).scriptRanDry);
    EXPECT_EQ(hl::rowText(1), missing[0].text);
    EXPECT_EQ(hl::rowAttributes(1), missing[0].attributes);

    // The terminal loses a row while the review is open: the next key lays
    // the list out again, the newest hand on the last row shown.
    thirtyHands({})();
    hl::step([] { hl::showRows(24); });
    hl::key(ch('x'));
    ASSERT_TRUE(hl::run(review).scriptRanDry);
    EXPECT_EQ(hl::rowText(22).substr(0, 3), "30 ");
    EXPECT_EQ(hl::rowText(1).substr(0, 2), "9 ");
    EXPECT_EQ(pc::cellAt(0, 23), (pc::Cell{' ', 0x70})) << "the row left out holds no hand";
}

}  // namespace
}  // namespace dealright
