#include "dealright/program.hpp"

#include "dealright/engine/engine.hpp"

namespace dealright {

void runProgram() {
    startUp();
    for (;;) playDeal();
}

}  // namespace dealright
