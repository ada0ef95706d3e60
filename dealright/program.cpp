#include "program.hpp"

#include "engine/table_state.hpp"
#include "pc/pc.hpp"

namespace dealright {

void runProgram() {
    resetTable();
    pc::exitProgram(0);
}

}  // namespace dealright
