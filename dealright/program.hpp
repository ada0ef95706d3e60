// The program's entry: start-up, then deals until the user quits or no seat
// is left. Reinitialises all program-wide state, so tests can run it again.
#pragma once

namespace dealright {

void runProgram();

}  // namespace dealright
