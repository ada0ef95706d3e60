// The program's entry: start-up, then deals until the user quits or no seat
// is left. Reinitialises all program-wide state, so tests can run it again.
#pragma once

#include <cstdint>

namespace dealright {

void runProgram();

// Installs the hook through which the table's key reads open the main menu
// and the help boxes; runProgram does it, tests that drive the table alone
// call it first.
void connectShell();

// The upkeep after a deal; when the last seat has run out, the GAME OVER
// screen for three seconds and the end of the program.
void upkeepOrGameOver();

// Test hook: called at these points of every deal (nullptr: none).
enum class DealPoint : uint8_t { DealStart, BetsPlaced, BeforeSettlement, AfterSettlement, AfterUpkeep };
using DealHook = void (*)(DealPoint point);
void setDealHook(DealHook hook);

}  // namespace dealright
