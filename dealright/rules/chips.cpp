// Chips: the stacks' values, making change, the bet square's and the seat's
// rules, a chip moved either way, and the automatic seats' bets.
#include "dealright/rules/rules.hpp"

#include <algorithm>
#include <limits>

namespace dealright {

int stacksValue(const ChipStacks& stacks) {
    int value = 0;
    for (int k = white; k <= brown; ++k) value += stacks[k] * chipValue[k];
    return value;
}

// chipExchange[k] chips of colour k replace one of the next colour, so the value stays the same. A
// lone brown becomes 10 blues, then 9 blues and 2 reds, then 9 blues, 1 red and 5 whites.
void makeChange(ChipStacks& stacks) {
    // Breaking a chip can empty its own colour under a fuller one, so start over.
    for (int k = blue; k >= white;) {
        if (stacks[k] == 0 && stacks[k + 1] > 0) {
            --stacks[k + 1];
            stacks[k] = static_cast<uint8_t>(stacks[k] + chipExchange[k]);
            k = blue;
        } else {
            --k;
        }
    }
}

// Derives both sets of stacks from the amounts, taking a negative amount as 0. Before change is
// made, 387 chips give 3 browns, 8 blues, 1 red and 2 whites. Browns stop at 255, the most a
// uint8_t holds.
void rebuildStacks(int seat) {
    Seat& s = table().seats[seat];
    const int chips = std::max<int>(0, s.chips);
    s.stacks[brown] = static_cast<uint8_t>(std::min(chips / 100, 255));
    s.stacks[blue] = static_cast<uint8_t>(chips % 100 / 10);
    s.stacks[red] = static_cast<uint8_t>(chips % 10 / 5);
    s.stacks[white] = static_cast<uint8_t>(chips % 5);
    makeChange(s.stacks);
    const int bet = std::max<int>(0, s.bet);
    // Blue and red are capped and white takes the rest: with five chips a colour, a bet of 67
    // becomes 5 blues, 3 reds and 2 whites.
    const int blues = std::min(bet / 10, maxSquareChips);
    const int reds = std::min((bet - 10 * blues) / 5, maxSquareChips);
    s.betStacks[blue] = static_cast<uint8_t>(blues);
    s.betStacks[red] = static_cast<uint8_t>(reds);
    s.betStacks[white] = static_cast<uint8_t>(std::min(bet - 10 * blues - 5 * reds, 255));
    s.betStacks[brown] = 0;
}

void normaliseSquare(ChipStacks& square) {
    // Reds fold first, which makes room for the whites: 5 reds and 5 whites become 1 blue and 4
    // reds.
    if (square[red] > 4 && square[blue] < 5) {
        square[red] = static_cast<uint8_t>(square[red] - 2);
        ++square[blue];
    }
    if (square[white] >= 5 && square[red] < 5) {
        square[white] = static_cast<uint8_t>(square[white] - 5);
        ++square[red];
    }
}

void normaliseSeatStacks(ChipStacks& stacks) {
    // Goes from cheap to dear so that a carry can move on: 10 whites, 9 reds and 9 blues end as 5
    // whites, 8 reds, no blues and one more brown.
    if (stacks[white] > 9) {
        stacks[white] = static_cast<uint8_t>(stacks[white] - 5);
        ++stacks[red];
    }
    if (stacks[red] > 9) {
        stacks[red] = static_cast<uint8_t>(stacks[red] - 2);
        ++stacks[blue];
    }
    if (stacks[blue] > 9) {
        stacks[blue] = static_cast<uint8_t>(stacks[blue] - 10);
        ++stacks[brown];
    }
}

bool addChip(Seat& seat, int colour) {
    if (seat.betStacks[colour] >= maxSquareChips || seat.stacks[colour] == 0) return false;
    // Five chips a colour hold $80 at most; a lower cap stops a chip sooner.
    if (seat.bet + chipValue[colour] > table().house.betCap) return false;
    // The refusals are all behind us, so a false result leaves the seat untouched. Folding and
    // change keep the value, so bet and chips move by exactly one chip.
    --seat.stacks[colour];
    ++seat.betStacks[colour];
    normaliseSquare(seat.betStacks);
    makeChange(seat.stacks);
    seat.bet = static_cast<int16_t>(seat.bet + chipValue[colour]);
    seat.chips = static_cast<int16_t>(seat.chips - chipValue[colour]);
    return true;
}

// Only a colour lying in the square can be taken back: five whites may have been folded into a
// red, which then comes back as one chip.
bool takeBackChip(Seat& seat, int colour) {
    if (seat.betStacks[colour] == 0) return false;
    --seat.betStacks[colour];
    ++seat.stacks[colour];
    normaliseSeatStacks(seat.stacks);
    // Folding ten blues into a brown can empty blue under it.
    makeChange(seat.stacks);
    seat.bet = static_cast<int16_t>(seat.bet - chipValue[colour]);
    seat.chips = static_cast<int16_t>(seat.chips + chipValue[colour]);
    return true;
}

AutomaticBet takeUpAutomaticBet(int seat) {
    Seat& s = table().seats[seat];
    // A bet held over from a draw returns to the chips first, while s.bet still serves as the
    // lower limit for the new bet. The new amount is not deducted here.
    s.chips = static_cast<int16_t>(s.chips + s.bet);
    const AutomaticBet bet = automaticBetFor(s.chips, s.bet, drawAutomaticAmount());
    s.bet = 0;
    return bet;
}

bool turnInChips(Seat& seat) {
    // A seat holding exactly bankStep is refused too, so turning in chips cannot empty it.
    if (seat.chips <= bankStep || seat.empty || seat.balance > std::numeric_limits<int16_t>::max() - bankStep)
        return false;
    seat.balance = static_cast<int16_t>(seat.balance + bankStep);
    seat.chips = static_cast<int16_t>(seat.chips - bankStep);
    return true;
}

Credit buyChips(Seat& seat) {
    // The cap is tested before the purchase, so a seat one dollar below it ends up bankStep - 1
    // above.
    if (seat.bet + seat.chips >= chipCap || seat.balance < std::numeric_limits<int16_t>::min() + bankStep)
        return Credit::Denied;
    if (seat.empty) return Credit::NoSeat;
    seat.balance = static_cast<int16_t>(seat.balance - bankStep);
    seat.chips = static_cast<int16_t>(seat.chips + bankStep);
    return Credit::Given;
}

int drawAutomaticAmount() { return 10 + randomBelowOrEqual(29); }

AutomaticBet automaticBetFor(int chips, int oldBet, int drawn) {
    // The draw is cut to the chips, then raised to the old bet. The results are dollars, not chip
    // counts: 37 splits into 30, 5 and 2, and 80 into 50, 25 and 5.
    int a = std::max(std::min(drawn, chips), oldBet);
    AutomaticBet bet;
    bet.tens = static_cast<int16_t>(std::min(a / 10 * 10, 50));
    a -= bet.tens;
    bet.fives = static_cast<int16_t>(std::min(a / 5 * 5, 25));
    bet.ones = static_cast<int16_t>(a - bet.fives);
    return bet;
}

}  // namespace dealright
