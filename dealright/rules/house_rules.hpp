// The house rules of the table in one value: the dealer's rule on a soft 17,
// what a natural pays, how many decks the shoe may hold and the largest bet.
// The rules, the coach, the help pages and the soak all read it; the texts
// that put a rule in words are built from it too.
#pragma once

#include <cstdint>

namespace dealright {

struct HouseRules {
    // false: the dealer stands on every 17, soft ones included.
    bool dealerHitsSoft17 = false;
    // A natural wins the bet times numerator / denominator, rounded down.
    int16_t naturalNumerator = 3;
    int16_t naturalDenominator = 2;
    uint8_t fewestDecks = 1;
    uint8_t mostDecks = 6;
    // The most a bet may be, and what F5 fills the square to.
    int16_t betCap = 80;
};

// What the program plays by.
constexpr HouseRules shippedRules{};

// A natural's winnings on a bet, the stake not included.
constexpr int naturalWinnings(const HouseRules& rules, int bet) {
    return rules.naturalNumerator * bet / rules.naturalDenominator;
}

}  // namespace dealright
