#include "pc/pc.hpp"
#include "pc/terminal/terminal.hpp"
#include "dealright/program.hpp"

#include <cstdio>

int main() {
    if (!pc::terminal::start()) {
        std::fputs("dealright needs a terminal\n", stderr);
        return 1;
    }
    dealright::runProgram();
    pc::exitProgram(0);
}
