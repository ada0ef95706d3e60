// The window backend's handling of a held key, run by window_test.sh under
// Xvfb: a press and the repeats that follow while it still waits give one
// key; a repeat once the queue is empty is a key again. Prints what it got;
// exit 0 when both hold, 1 when not, 77 when no window opens.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "pc/pc.hpp"
#include "pc/window/window.hpp"

namespace {

void pushRight(bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = SDLK_RIGHT;
    event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
    SDL_PushEvent(&event);
}

int keysWaiting() {
    int count = 0;
    while (pc::keyWaiting()) {
        pc::readKeyWord();
        ++count;
    }
    return count;
}

}  // namespace

int main() {
    std::string error;
    if (!pc::window::start("psgallery-repeats", &error)) {
        std::fprintf(stderr, "window_repeats: %s\n", error.c_str());
        return 77;
    }
    pushRight(false);
    for (int i = 0; i < 20; ++i) pushRight(true);
    const int held = keysWaiting();
    pushRight(true);
    const int again = keysWaiting();
    std::printf("a press and 20 repeats gave %d key(s); a repeat after them %d\n", held, again);
    pc::exitProgram(held == 1 && again == 1 ? 0 : 1);
}
