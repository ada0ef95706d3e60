#include "pc/window/window.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/backend.hpp"
#include "pc/command_line.hpp"
#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"

namespace pc::window {

namespace {

constexpr int defaultWidth = 960;
constexpr int defaultHeight = 720;
constexpr int toneVolume = 4000;

// The audio device is opened for a tone and closed again after a while
// without one: an open device wakes its thread many times a second.
constexpr Uint32 speakerLinger_ms = 3000;

// The signal that asked the program to end (SIGINT, SIGTERM), 0 for none.
// SDL turns both into a quit event; the status tells them from a close.
volatile std::sig_atomic_t endingSignal = 0;
using SignalHandler = void (*)(int);
SignalHandler sdlHandlers[NSIG] = {};

pthread_t mainThread;

void noteSignal(int signal) {
    // Taken by a library's thread, it would leave the main thread's wait
    // asleep: hand it on, so the wait wakes and sees the quit event.
    if (!pthread_equal(pthread_self(), mainThread)) {
        pthread_kill(mainThread, signal);
        return;
    }
    endingSignal = signal;
    if (signal > 0 && signal < NSIG && sdlHandlers[signal] != nullptr) sdlHandlers[signal](signal);
}

// In front of SDL's own handlers, which post the quit event.
void noteEndingSignals() {
    mainThread = pthread_self();
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN) continue;
        sdlHandlers[signal] = old.sa_handler;
        struct sigaction ours = old;
        ours.sa_handler = noteSignal;
        sigaction(signal, &ours, nullptr);
    }
}

// libasound reports a machine without a sound card in eight lines on stderr
// before SDL hears that no device opened. Its error handler is set in the
// library SDL loads later (the same copy, held open here), so it stays quiet.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}

struct Speaker {
    bool tried = false;      // the audio subsystem was started, or tried
    bool available = false;  // it started
    SDL_AudioDeviceID device = 0;
    Uint32 lastTone = 0;
    int sampleRate = 44100;
    std::atomic<int> frequency{0};
    double phase = 0.0;
};

void fillAudio(void* user, Uint8* stream, int length) {
    auto* speaker = static_cast<Speaker*>(user);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    const int frequency = speaker->frequency.load();
    for (int i = 0; i < count; ++i) {
        if (frequency <= 0) {
            samples[i] = 0;
            continue;
        }
        samples[i] = static_cast<Sint16>(speaker->phase < 0.5 ? toneVolume : -toneVolume);
        speaker->phase += static_cast<double>(frequency) / speaker->sampleRate;
        if (speaker->phase >= 1.0) speaker->phase -= 1.0;
    }
}

// Keypad keys without Num Lock give the editing keys, with it their digits.
// Enter and / come as the standard keyboard read gives them, the main
// keyboard's scan codes (1C0Dh, 352Fh), so the keypad's Enter selects.
uint16_t keypadKey(SDL_Keycode sym, bool numLock) {
    struct Pad {
        SDL_Keycode sym;
        int digit;
        uint16_t plain;
    };
    static constexpr Pad pads[] = {
        {SDLK_KP_0, 0, key::Ins},  {SDLK_KP_1, 1, key::End},    {SDLK_KP_2, 2, key::Down},  {SDLK_KP_3, 3, key::PgDn},
        {SDLK_KP_4, 4, key::Left}, {SDLK_KP_5, 5, key::Centre}, {SDLK_KP_6, 6, key::Right}, {SDLK_KP_7, 7, key::Home},
        {SDLK_KP_8, 8, key::Up},   {SDLK_KP_9, 9, key::PgUp},
    };
    for (const Pad& pad : pads)
        if (pad.sym == sym) return numLock ? key::keypadDigit(pad.digit) : pad.plain;
    switch (sym) {
    case SDLK_KP_PERIOD: return numLock ? key::KeypadDot : key::Del;
    case SDLK_KP_ENTER: return key::Enter;
    case SDLK_KP_PLUS: return key::KeypadPlus;
    case SDLK_KP_MINUS: return key::KeypadMinus;
    case SDLK_KP_MULTIPLY: return key::KeypadStar;
    case SDLK_KP_DIVIDE: return key::forChar('/');
    default: return 0;
    }
}

uint16_t editingKey(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
    case SDLK_UP: return key::Up;
    case SDLK_DOWN: return key::Down;
    case SDLK_LEFT: return key::Left;
    case SDLK_RIGHT: return key::Right;
    case SDLK_PAGEUP: return key::PgUp;
    case SDLK_PAGEDOWN: return key::PgDn;
    case SDLK_HOME: return key::Home;
    case SDLK_END: return key::End;
    case SDLK_INSERT: return key::Ins;
    case SDLK_DELETE: return key::Del;
    case SDLK_RETURN: return key::Enter;
    case SDLK_ESCAPE: return key::Esc;
    case SDLK_BACKSPACE: return key::Backspace;
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? key::ShiftTab : key::Tab;
    case SDLK_F1: return key::F1;
    case SDLK_F2: return key::F2;
    case SDLK_F3: return key::F3;
    case SDLK_F4: return key::F4;
    case SDLK_F5: return key::F5;
    case SDLK_F6: return key::F6;
    case SDLK_F7: return key::F7;
    case SDLK_F8: return key::F8;
    case SDLK_F9: return key::F9;
    case SDLK_F10: return key::F10;
    default: return 0;
    }
}

class WindowBackend final : public Backend {
public:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Speaker speaker;
    Uint32 startTicks = 0;
    bool dirty = true;      // the window must be drawn again
    bool shown = false;     // the window is on the screen (from the first frame)
    bool closing = false;   // the user closed the window
    bool dropText = false;  // the text event of a key already posted
    uint8_t buttons = 0;
    double restX = 0.0;  // mickeys not yet posted
    double restY = 0.0;
    std::array<uint8_t, cgaBytes> shownMemory{};
    std::array<uint8_t, 4> shownPalette{};
    uint8_t shownMode = 0xFF;
    SDL_Rect screenRect{0, 0, defaultWidth, defaultHeight};  // in output pixels
    double pixelsPerPoint = 1.0;                             // output pixels per window unit (high-DPI)

    void present() override {
        const CgaScreen& cga = cgaScreen();
        const bool graphics = cga.videoMode == 4 || cga.videoMode == 5;
        if (cga.videoMode != shownMode || (graphics && (cga.memory != shownMemory || cga.palette != shownPalette))) {
            shownMode = cga.videoMode;
            shownMemory = cga.memory;
            shownPalette = cga.palette;
            upload(graphics);
            dirty = true;
        }
        if (graphics) show();
        if (dirty) render();
    }

    // The window appears with the program's first frame, not blank before it.
    void show() {
        if (shown) return;
        shown = true;
        SDL_ShowWindow(window);
        // The exposure of the window just mapped is drawn by the frame that
        // follows, not a second time.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        dirty = true;
    }

    void pump(int32_t timeout_ms, bool /*wantInput*/) override {
        if (closing && keyQueueEmpty()) {
            postKey(key::Esc);
            return;
        }
        for (;;) {
            int32_t wait = timeout_ms;
            bool lingering = false;
            if (speaker.device != 0 && timeout_ms != 0) {
                const Uint32 idle = SDL_GetTicks() - speaker.lastTone;
                const auto left = static_cast<int32_t>(idle >= speakerLinger_ms ? 0 : speakerLinger_ms - idle);
                if (timeout_ms < 0 || left < timeout_ms) {
                    wait = left;
                    lingering = true;
                }
            }
            // Waits without taking the event: drain decides what to take.
            int got = 0;
            if (wait < 0) got = SDL_WaitEvent(nullptr);
            else if (wait == 0) {
                SDL_PumpEvents();
                got = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ? 1 : 0;
            } else {
                got = SDL_WaitEventTimeout(nullptr, wait);
            }
            if (got != 0 || !lingering) break;
            closeSpeaker();
            if (timeout_ms >= 0) break;
        }
        // A button event left for the program: a pause must not spin on it.
        if (!drain() && timeout_ms != 0) SDL_Delay(static_cast<Uint32>(timeout_ms < 0 ? 10 : std::min(timeout_ms, 10)));
        if (dirty) render();
    }

    static bool isButton(const SDL_Event& event) {
        return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    }

    // Handles the queued events. A button change ends the batch, and the next
    // button event stays queued until the program has read the mouse, so it
    // sees a click's press before its release. False when an event was left.
    bool drain() {
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (isButton(event) && mouseState().changed) return false;
            SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (handle(event)) break;
        }
        return true;
    }

    uint32_t millis() override { return SDL_GetTicks() - startTicks; }

    // Audio starts with the first tone, not with the window: a sound server
    // writes its files at connection, and viewing writes nothing.
    void openSpeaker() {
        if (!speaker.tried) {
            speaker.tried = true;
            silenceAlsa();
            speaker.available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        if (!speaker.available || speaker.device != 0) return;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = fillAudio;
        want.userdata = &speaker;
        speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (speaker.device != 0) speaker.sampleRate = have.freq > 0 ? have.freq : 44100;
        else speaker.available = false;  // no device: silent from now on
    }

    void closeSpeaker() {
        if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
        speaker.device = 0;
    }

    void tone(int16_t frequency_hz, int16_t duration_ms) override {
        openSpeaker();
        if (speaker.device != 0) {
            speaker.frequency = frequency_hz;
            SDL_PauseAudioDevice(speaker.device, 0);
        }
        // The tone takes its time, sound or not; input meanwhile is kept.
        const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(std::max<int16_t>(duration_ms, 0));
        for (Uint32 now = SDL_GetTicks(); static_cast<int32_t>(end - now) > 0; now = SDL_GetTicks()) {
            const int left = static_cast<int>(end - now);
            if (SDL_WaitEventTimeout(nullptr, left) != 0 && !drain())
                SDL_Delay(static_cast<Uint32>(std::min(left, 10)));
        }
        if (speaker.device != 0) {
            speaker.frequency = 0;
            SDL_PauseAudioDevice(speaker.device, 1);
            speaker.lastTone = SDL_GetTicks();
        }
        if (dirty) render();
    }

    [[noreturn]] void exit(int code) override {
        closeSpeaker();
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
        setBackend(nullptr);
        std::exit(code);
    }

    void videoModeChanged() override { dirty = true; }

    void upload(bool graphics) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
        const CgaScreen& cga = cgaScreen();
        std::array<Uint32, 4> colours{};
        for (int i = 0; i < 4; ++i) colours[i] = 0xFF000000u | pcPaletteRgb[cga.palette[i] & 15];
        for (int y = 0; y < cgaHeight; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < cgaWidth; ++x) row[x] = graphics ? colours[cgaPixel(x, y)] : 0xFF000000u;
        }
        SDL_UnlockTexture(texture);
    }

    void render() {
        if (!shown) return;
        dirty = false;
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int dw = w;
        int dh = w * 3 / 4;
        if (dh > h) {
            dh = h;
            dw = h * 4 / 3;
        }
        screenRect = SDL_Rect{(w - dw) / 2, (h - dh) / 2, std::max(dw, 1), std::max(dh, 1)};
        int ww = 0;
        int wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        pixelsPerPoint = ww > 0 ? static_cast<double>(w) / ww : 1.0;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &screenRect);
        SDL_RenderPresent(renderer);
    }

    void postKeyWord(uint16_t word, bool hasText) {
        if (word != 0) postKey(word);
        dropText = hasText;
    }

    // A button held while the window closes is never released by the
    // window system: release it here, or the program waits for it for ever.
    void close() {
        closing = true;
        if (buttons != 0) {
            buttons = 0;
            postMouse(0, 0, 0);
        }
        SDL_HideWindow(window);
    }

    // True when the batch must end here.
    bool handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            if (endingSignal != 0) exit(128 + endingSignal);
            close();
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                close();
                return true;
            }
            // Only what spoils the picture draws it again; focus, moves and
            // the pointer crossing the window do not.
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                dirty = true;
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const Uint16 mod = event.key.keysym.mod;
            dropText = false;
            // A held key repeats faster than a beep or a page takes: its
            // repeats are dropped while earlier keys still wait, so nothing
            // runs on after the key is let go.
            if (event.key.repeat != 0 && !keyQueueEmpty()) {
                dropText = true;
                return false;
            }
            if (const uint16_t pad = keypadKey(sym, (mod & KMOD_NUM) != 0)) {
                postKeyWord(pad, (pad & 0xFF) != 0 && pad != key::Enter);
            } else if (const uint16_t edit = editingKey(sym, mod)) {
                postKeyWord(edit, false);
            } else if (sym >= SDLK_a && sym <= SDLK_z && (mod & KMOD_CTRL)) {
                // Ctrl-C ends the program as it does in a terminal.
                if (sym == SDLK_c) exit(128 + SIGINT);
                postKeyWord(key::ctrlLetter(static_cast<char>('a' + (sym - SDLK_a))), true);
            } else if (sym >= SDLK_a && sym <= SDLK_z && (mod & KMOD_ALT)) {
                postKeyWord(key::altLetter(static_cast<char>('a' + (sym - SDLK_a))), true);
            }
            return false;
        }
        case SDL_TEXTINPUT: {
            if (dropText) {
                dropText = false;
                return false;
            }
            const char* p = event.text.text;
            while (*p != '\0') {
                char32_t cp = 0;
                const auto lead = static_cast<unsigned char>(*p);
                const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
                for (int i = 1; i < length && p[i] != '\0'; ++i)
                    cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
                p += std::min<size_t>(length, std::strlen(p));
                if (cp < 0x80) {
                    if (const uint16_t word = key::forChar(static_cast<uint8_t>(cp))) postKey(word);
                } else if (const uint8_t ch = cp437::fromUnicode(cp)) {
                    postKey(ch);
                }
            }
            return false;
        }
        case SDL_MOUSEMOTION: {
            restX += event.motion.xrel * pixelsPerPoint * mickeysPerPixel * cgaWidth / screenRect.w;
            restY += event.motion.yrel * pixelsPerPoint * mickeysPerPixel * cgaHeight / screenRect.h;
            const auto dx = static_cast<int16_t>(restX);
            const auto dy = static_cast<int16_t>(restY);
            restX -= dx;
            restY -= dy;
            if (dx != 0 || dy != 0) postMouse(buttons, dx, dy);
            return false;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const uint8_t bit = event.button.button == SDL_BUTTON_LEFT    ? leftButton
                                : event.button.button == SDL_BUTTON_RIGHT ? rightButton
                                                                          : 0;
            if (bit == 0) return false;
            const uint8_t before = buttons;
            buttons = event.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit);
            if (buttons == before) return false;
            postMouse(buttons, 0, 0);
            return true;
        }
        default: return false;
        }
    }
};

WindowBackend backendInstance;

}  // namespace

bool start(const char* title, std::string* error) {
    WindowBackend& b = backendInstance;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    // Without a display SDL would settle for a window nobody sees.
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        if (error != nullptr) *error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    // The display that was asked for, named in the message when it fails.
    std::string displays;
    if (set("DISPLAY")) displays = "display " + escapeControls(std::getenv("DISPLAY"));
    if (set("WAYLAND_DISPLAY"))
        displays += (displays.empty() ? "Wayland display " : " or Wayland display ") +
                    escapeControls(std::getenv("WAYLAND_DISPLAY"));
    // Only the drivers of the display that is set, so a failure is one line.
    if (!set("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, !set("WAYLAND_DISPLAY") ? "x11"
                                          : !set("DISPLAY")       ? "wayland"
                                                                  : "x11,wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error != nullptr)
            *error =
                set("SDL_VIDEODRIVER") || displays.empty() ? std::string(SDL_GetError()) : "cannot open " + displays;
        return false;
    }
    noteEndingSignals();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!set("SDL_VIDEODRIVER") && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        if (error != nullptr) *error = "cannot open " + (displays.empty() ? std::string("a display") : displays);
        SDL_Quit();
        return false;
    }
    b.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, defaultWidth, defaultHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    // One 320x200 texture scaled by whole pixels: the software renderer
    // does that at no cost worth a GPU driver, which may write a shader
    // cache into the user's home.
    // SDL would put even that window surface on a GPU texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (b.window != nullptr) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
    if (b.renderer != nullptr)
        b.texture =
            SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cgaWidth, cgaHeight);
    if (b.texture == nullptr) {
        if (error != nullptr) *error = SDL_GetError();
        if (b.renderer != nullptr) SDL_DestroyRenderer(b.renderer);
        if (b.window != nullptr) SDL_DestroyWindow(b.window);
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(b.window, cgaWidth, cgaHeight);
    b.startTicks = SDL_GetTicks();
    resetMachine();
    setMousePresent(true);
    setBackend(&b);
    SDL_StartTextInput();
    return true;
}

}  // namespace pc::window
