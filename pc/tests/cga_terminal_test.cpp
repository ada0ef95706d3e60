// The CGA screen in a terminal, driven through a pseudo-terminal that plays
// each kind of terminal: one that answers the kitty graphics query, one
// whose device attributes list sixel, one with neither, one that never
// answers at all. What the backend writes is decoded (libsixel for sixel,
// base64 and zlib for kitty, the glyphs and colours for blocks) and compared
// pixel for pixel with the CGA screen at the scale it drew.
#include "pc/cga_terminal/cga_terminal.hpp"
#include "pc/cga_terminal/blocks.hpp"
#include "pc/cga_terminal/images.hpp"
#include "pc/cga_terminal/probe.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "pc/terminal/colours.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <sixel.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <zlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace pc::cga_terminal;

// Every pixel value somewhere, fine lines and blocks; the second page
// changes one band only.
uint8_t pattern(int x, int y, bool secondPage) {
    // Bars 8 pixels wide in falling order: x = 0 gives 3, x = 8 gives 2, x = 24 gives 0. This
    // comes before the line tests, so on the second page the bars also cover the horizontal line
    // at y = 107.
    if (secondPage && y >= 96 && y < 112) return static_cast<uint8_t>(3 - ((x / 8) % 4));
    // The order of the tests settles the crossings: at x = 3, y = 7 the row line wins and the
    // value is 2, not 1. Elsewhere the blocks are 16 x 10 pixels; x = 20, y = 10 gives (1 + 1) % 4
    // = 2.
    if (y % 50 == 7) return 2;
    if (x % 40 == 3) return 1;
    return static_cast<uint8_t>(((x / 16) + (y / 10)) % 4);
}

void drawPattern(bool secondPage) {
    pc::CgaScreen& cga = pc::cgaScreen();
    for (int y = 0; y < pc::cgaHeight; ++y)
        for (int x = 0; x < pc::cgaWidth; ++x) {
            // Four pixels share a byte, the leftmost in the top two bits. For x = 5 that is byte 1
            // of the row and a shift of 4. The old two bits are cleared before the new ones go in,
            // so the byte's other three pixels stay as they were.
            uint8_t& byte = cga.memory[pc::cgaRowStart(y) + x / 4];
            const int shift = 6 - 2 * (x % 4);
            byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (pattern(x, y, secondPage) << shift));
        }
}

// Decides what settle replies to the backend's queries: Kitty confirms the graphics query, Sixel
// lists 4 among its device attributes, Plain gives its attributes without either, and Silent sends
// nothing, so the backend has to go on without an answer.
enum class Kind { Kitty, Sixel, Plain, Silent };

// One terminal to play. With xpixel and ypixel at 0 the pseudo-terminal carries no pixel size, and
// the cell size can come only from a reply. A blocks name asks for block drawing even where the
// terminal offers sixel.
struct Case {
    const char* name;
    Kind kind;
    unsigned short columns, rows, xpixel, ypixel;
    const char* blocks;  // PSGALLERY_BLOCKS-style choice, or nullptr
    bool mouse = true;
};

// The child tells the mouse's counters here on the key 'm'.
int mouseReport[2] = {-1, -1};

// The child: the backend in the pseudo-terminal, the pattern, a key to turn
// the page, Esc to end.
[[noreturn]] void runChild(const Case& c) {
    // The child inherits the environment of the test run, so these variables are fixed here,
    // before start, to keep the result the same whatever shell runs the tests.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    Options options;
    if (c.blocks != nullptr) options.blocks = blockKindNamed(c.blocks);
    options.mouse = c.mouse;
    std::string error;
    // The child's failures have exit codes of their own, 3 here and 4 for the pipe. _exit ends the
    // forked copy at once, without running the exit handlers it inherited from the test process.
    if (!start(options, &error)) _exit(3);
    pc::setVideoMode(4);
    drawPattern(false);
    // Nothing in this loop asks for a frame: the child only writes to the CGA memory and waits for
    // a key, and the test expects the picture to appear during that wait.
    for (;;) {
        const uint16_t key = pc::readKeyWord();
        if (key == pc::key::Esc) pc::exitProgram(0);
        // The character is in the low byte of the key word, so the high byte is masked off before
        // the comparison.
        if ((key & 0xFF) == 'm') {
            int16_t dx = 0;
            int16_t dy = 0;
            pc::mouseMotion(dx, dy);
            // The counters go back as one text line, such as "80 32 1", through the pipe. Written
            // to the terminal they would mix with the frames the test decodes.
            const std::string told =
                std::to_string(dx) + ' ' + std::to_string(dy) + ' ' + std::to_string(pc::mouseButtons()) + '\n';
            if (write(mouseReport[1], told.data(), told.size()) < 0) _exit(4);
            continue;
        }
        drawPattern(true);
    }
}

// What a terminal keeps of the output: cells with glyph and colours, and
// the images placed (top-left cell, decoded pixels as RGB).
struct Screen {
    // A cell starts as a blank in light grey on black, which is also what an attribute reset
    // returns to in play. Cells are stored row by row, so the cell at column x of row y has index
    // y * columns + x.
    struct Cell {
        char32_t glyph = U' ';
        uint32_t fg = 0xAAAAAA, bg = 0;
    };
    int columns, rows;
    std::vector<Cell> cells;
    int cx = 0, cy = 0;
    uint32_t fg = 0xAAAAAA, bg = 0;
    struct Image {
        int column, row, width, height;
        std::vector<uint32_t> rgb;
    };
    std::vector<Image> sixels;
    std::vector<Image> kitty;
    // A kitty image can come in several chunks. The payload is gathered here and the control keys
    // of the first chunk are kept beside it, because the later chunks need not repeat the size and
    // format.
    std::string kittyData;
    std::string kittyControl;
    bool altScreen = false;
    size_t sixelBytes = 0;
};

// Turns an index of the 256-colour palette into RGB; n must be 16 or more. From 232 up it is a
// grey, 232 being 0x080808. Below that it is a 6 x 6 x 6 cube: 196 becomes 180, whose digits 5, 0,
// 0 give 0xFF0000.
uint32_t rgbOf256(int n) {
    if (n >= 232) return static_cast<uint32_t>(8 + 10 * (n - 232)) * 0x010101u;
    static constexpr uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return (levels[n / 36] << 16) | (levels[(n / 6) % 6] << 8) | levels[n % 6];
}

std::string unbase64(const std::string& text) {
    std::string out;
    // Each digit brings 6 bits, and a byte leaves as soon as 8 are there. "TW" gives 19 and 22, so
    // acc is 1238 with 12 bits; shifted right by 4 that is 77, the letter M, and 4 bits wait for
    // the next digit. Bits pushed out at the top were already written.
    uint32_t acc = 0;
    int bits = 0;
    for (const char ch : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(digits, ch);
        // The test for a zero character is needed because strchr finds the terminator of digits
        // too and would give it the value 64. Padding and line breaks are passed over, and
        // leftover bits at the end are dropped.
        if (ch == '=' || p == nullptr || ch == 0) continue;
        acc = (acc << 6) | static_cast<uint32_t>(p - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void decodeSixel(Screen& s, const std::string& dcs) {
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, ncolors = 0;
    // The decoder takes a pointer to non-const bytes, so it gets a copy. It returns one palette
    // index per pixel and a palette of three bytes per colour, in two buffers that it allocates
    // and this function frees.
    std::string copy = dcs;
    ASSERT_FALSE(
        SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()), static_cast<int>(copy.size()),
                                      &pixels, &width, &height, &palette, &ncolors, nullptr)));
    // The image lands on the cell where the cursor stands. The cursor is not moved by it, so the
    // backend's next position sequence decides where the following band goes.
    Screen::Image image{s.cx, s.cy, width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = palette + 3 * pixels[i];
        image.rgb[static_cast<size_t>(i)] = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
    free(pixels);
    free(palette);
    s.sixels.push_back(std::move(image));
    s.sixelBytes += dcs.size();
}

// Takes the text between the kitty introducer and the terminator. Everything before the first
// semicolon is control keys, the rest is base64 payload; a chunk without a semicolon is all
// control.
void kittyChunk(Screen& s, const std::string& body) {
    const size_t semi = body.find(';');
    const std::string control = body.substr(0, semi);
    // A delete command empties the whole list here, whichever image it names, so afterwards the
    // list holds just what was sent since.
    if (control.find("a=d") != std::string::npos) {
        s.kitty.clear();
        return;
    }
    // The probe's query carries a test image that must not be shown; the answer to it comes from
    // settle.
    if (control.find("a=q") != std::string::npos) return;
    // This starts a new image, so anything gathered for an earlier one is thrown away before the
    // payload is added below.
    if (control.find("a=T") != std::string::npos) {
        s.kittyControl = control;
        s.kittyData.clear();
    }
    if (semi != std::string::npos) s.kittyData += body.substr(semi + 1);
    // More chunks follow, so decoding waits. Joining the text first also means that a group of
    // base64 digits split between two chunks decodes correctly.
    if (control.find("m=1") != std::string::npos) return;
    // Reads a number from the saved control keys, not from the current chunk, which may be a last
    // one saying little more than m=0. A missing key gives -1.
    auto number = [&](const char* key) {
        const size_t at = s.kittyControl.find(key);
        return at == std::string::npos ? -1 : std::atoi(s.kittyControl.c_str() + at + std::strlen(key));
    };
    const int width = number("s=");
    const int height = number("v=");
    ASSERT_NE(s.kittyControl.find("f=24"), std::string::npos);
    ASSERT_NE(s.kittyControl.find("o=z"), std::string::npos);
    const std::string packed = unbase64(s.kittyData);
    std::vector<unsigned char> raw(static_cast<size_t>(width * height * 3));
    // uncompress reads length as the room available and writes back the bytes produced. An image
    // with too much data fails the call, and one with too little fails the comparison after it.
    uLongf length = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &length, reinterpret_cast<const Bytef*>(packed.data()),
                         static_cast<uLong>(packed.size())),
              Z_OK);
    ASSERT_EQ(length, raw.size());
    Screen::Image image{s.cx, s.cy, width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = (static_cast<uint32_t>(raw[i * 3]) << 16) | (raw[i * 3 + 1] << 8) | raw[i * 3 + 2];
    s.kitty.push_back(std::move(image));
}

// Plays the output into the screen; returns the replies to queries seen.
void play(Screen& s, const std::string& out) {
    // The cursor, the colours and a started kitty image stay in the Screen between calls, so a
    // test can play new output from where it stopped. The cut must fall between sequences, because
    // an unfinished one is not remembered.
    size_t i = 0;
    while (i < out.size()) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b == 0x1B && i + 1 < out.size()) {
            const char kind = out[i + 1];
            if (kind == '[') {
                // A control sequence ends at its first byte from 0x40 to 0x7E; the digits,
                // semicolons and question mark before it all lie below that range.
                size_t j = i + 2;
                while (j < out.size() &&
                       (static_cast<unsigned char>(out[j]) < 0x40 || static_cast<unsigned char>(out[j]) > 0x7E))
                    ++j;
                const std::string params = out.substr(i + 2, j - i - 2);
                const char final = out[j];
                std::vector<int> n;
                // k runs one past the end so that the last parameter is stored too. "10;20" gives
                // 10 and 20, and an empty string gives a single 0, which makes a bare colour
                // sequence a reset. A private mode such as "?1049" also reads as 0, so those are
                // compared as text below.
                for (size_t k = 0, start = 0; k <= params.size(); ++k)
                    if (k == params.size() || params[k] == ';') {
                        n.push_back(std::atoi(params.substr(start, k - start).c_str()));
                        start = k + 1;
                    }
                // Terminal positions count from 1 and the cells from 0: "5;10" sets row 4, column
                // 9. Missing or zero parameters mean the first row or column.
                if (final == 'H') {
                    s.cy = n.size() > 0 && n[0] > 0 ? n[0] - 1 : 0;
                    s.cx = n.size() > 1 && n[1] > 0 ? n[1] - 1 : 0;
                } else if (final == 'J' && !params.empty() && params == "2") {
                    // Erasing fills with the background now set, as terminals with background
                    // colour erase do. Sixel pictures go with the text, while kitty images stay
                    // until their own delete command.
                    s.cells.assign(s.cells.size(), Screen::Cell{U' ', 0xAAAAAA, s.bg});
                    s.sixels.clear();
                } else if (final == 'm' && params.find('?') == std::string::npos) {
                    // Handles the reset and the two extended colour forms; other attributes are
                    // passed over and leave the colours alone.
                    for (size_t k = 0; k < n.size(); ++k) {
                        if (n[k] == 0) {
                            s.fg = 0xAAAAAA;
                            s.bg = 0;
                        } else if ((n[k] == 38 || n[k] == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                            (n[k] == 38 ? s.fg : s.bg) = rgbOf256(n[k + 2]);
                            // The arguments have to be stepped over. In "38;5;0" the final 0 is a
                            // colour index, and read as a code of its own it would reset both
                            // colours.
                            k += 2;
                        } else if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                            (n[k] == 38 ? s.fg : s.bg) =
                                static_cast<uint32_t>((n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4]);
                            // Skips the 2 and the three colour components, for the same reason.
                            k += 4;
                        }
                    }
                } else if ((final == 'h' || final == 'l') && params == "?1049") {
                    // Only the fact is noted. There is one set of cells, so after the program
                    // leaves the alternate screen they still hold its last picture.
                    s.altScreen = final == 'h';
                }
                i = j + 1;
                continue;
            }
            if (kind == 'P' || kind == '_') {
                // Both kinds of string end with Esc and a backslash. The sixel decoder gets the
                // string whole, with introducer and terminator, while the kitty text has its three
                // leading bytes and the terminator cut off.
                const size_t end = out.find("\x1b\\", i + 2);
                if (end == std::string::npos) return;
                const std::string body = out.substr(i, end + 2 - i);
                if (kind == 'P') decodeSixel(s, body);
                else kittyChunk(s, out.substr(i + 3, end - i - 3));
                i = end + 2;
                continue;
            }
            i += 2;
            continue;
        }
        // Control bytes, carriage return and line feed included, do not move the cursor, so the
        // cells come out right only for output that places its text with position sequences.
        if (b < 0x20) {
            ++i;
            continue;
        }
        // The lead byte gives the length of the UTF-8 character, and the shifted mask keeps its
        // payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. The upper half block,
        // E2 96 80, goes from 2 to 0x96 to 0x2580.
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(out[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(length);
        // The cursor goes on past the right edge without wrapping, and glyphs out there are
        // dropped, so a row that is too long does not spill into the next. Each glyph counts as
        // one cell.
        if (s.cx < s.columns && s.cy < s.rows)
            s.cells[static_cast<size_t>(s.cy * s.columns + s.cx)] = Screen::Cell{cp, s.fg, s.bg};
        ++s.cx;
    }
}

// The offsets point into out, which is only ever added to. The tests move played forward after
// each play, and settle moves answered past a query so that the same one is not answered twice.
struct Session {
    pid_t pid = -1;
    int master = -1;
    std::string out;  // everything written so far
    size_t played = 0;
    size_t answered = 0;
};

// The terminal as the backend learns it: the pixel size of the pseudo-
// terminal, else the cell size the terminal answers (8 x 16 here).
TerminalGeometry geometryOf(const Case& c) {
    TerminalGeometry g{c.columns, c.rows, 0, 0};
    if (c.xpixel > 0) {
        g.cellWidth = c.xpixel / c.columns;
        g.cellHeight = c.ypixel / c.rows;
    } else if (c.kind != Kind::Silent) {
        g.cellWidth = 8;
        g.cellHeight = 16;
    }
    return g;
}

// Reads until the output has been quiet for a while after a frame ended,
// answering the queries as the kind of terminal does.
void settle(Session& session, const Case& c) {
    // The time limit is looked at only after 300 ms without output and without a finished frame,
    // so it catches a child that stays silent, not one that keeps writing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd fd{session.master, POLLIN, 0};
        const int ready = poll(&fd, 1, 300);
        if (ready > 0) {
            char buffer[65536];
            const ssize_t n = read(session.master, buffer, sizeof buffer);
            // On Linux, reading the master side fails once the child has closed its terminal. That
            // is how this returns when finish has told the child to end.
            if (n <= 0) return;
            session.out.append(buffer, static_cast<size_t>(n));
            // The search runs over all the output since the last answer, not over the bytes just
            // read, so a query split between two reads is still found.
            const size_t query = session.out.find("\x1b[c", session.answered);
            if (query != std::string::npos) {
                // The query is three bytes long. It is passed over even for a silent terminal,
                // which then gets no reply at all.
                session.answered = query + 3;
                std::string reply;
                if (c.kind == Kind::Kitty) reply += "\x1b_Gi=31;OK\x1b\\";
                if (c.kind != Kind::Silent) {
                    const TerminalGeometry g = geometryOf(c);
                    reply += "\x1b[6;" + std::to_string(g.cellHeight) + ";" + std::to_string(g.cellWidth) + "t";
                }
                // The device attributes go last because they complete the probe's answers: a kitty
                // or cell size reply after them would come too late. The 63 in front is the
                // terminal's class; the 4 further on is what announces sixel.
                if (c.kind == Kind::Sixel) reply += "\x1b[?63;1;2;4;6;9;15;22c";
                else if (c.kind != Kind::Silent) reply += "\x1b[?62;22c";
                if (!reply.empty()) {
                    ASSERT_EQ(write(session.master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
                }
            }
            continue;
        }
        // A frame ends with the 8-byte sequence that closes a synchronized update, and that has to
        // be the very last output. A pause elsewhere, such as while the backend waits for replies,
        // leaves the loop running.
        if (session.out.rfind("\x1b[?2026l") != std::string::npos &&
            session.out.rfind("\x1b[?2026l") + 8 == session.out.size())
            return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no frame came";
    }
}

// The pipe has to exist before the fork so that both processes hold it. winsize wants rows before
// columns, the reverse of Case. If the pipe or the fork fails, pid is -1, which the tests check
// first. The child never comes back from runChild, so it cannot run on into the test.
Session begin(const Case& c) {
    Session session;
    winsize size{c.rows, c.columns, c.xpixel, c.ypixel};
    if (pipe(mouseReport) != 0) return session;
    session.pid = forkpty(&session.master, nullptr, nullptr, &size);
    if (session.pid == 0) runChild(c);
    return session;
}

void send(Session& session, const char* keys) {
    ASSERT_EQ(write(session.master, keys, std::strlen(keys)), static_cast<ssize_t>(std::strlen(keys)));
}

// Whatever the child wrote before it ended.
void drain(Session& session) {
    // Ends at the first 100 ms without output or at a failed read, which follows once the child is
    // gone and its last bytes are taken.
    char buffer[4096];
    for (;;) {
        pollfd fd{session.master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) break;
        const ssize_t n = read(session.master, buffer, sizeof buffer);
        if (n <= 0) break;
        session.out.append(buffer, static_cast<size_t>(n));
    }
}

// The output is read while the child restores the terminal, so it cannot block on a full
// pseudo-terminal before waitpid. The status is given as a shell would: the exit code, or 128 plus
// the signal, 143 for SIGTERM.
int finish(Session& session, const Case& c) {
    send(session, "\x1b");
    settle(session, c);
    int status = 0;
    waitpid(session.pid, &status, 0);
    drain(session);
    close(session.master);
    close(mouseReport[0]);
    close(mouseReport[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Goes from pixel value to one of the 16 PC colours through the CGA palette of the test process,
// not of the child. The two agree because the machine is reset before the fork and the child keeps
// the power-on palette.
uint32_t rgbOfValue(uint8_t value) { return pc::pcPaletteRgb[pc::cgaScreen().palette[value & 3] & 15]; }

// Takes the nearest palette colour, since the way to the terminal can round colours. Sixel gives
// components in percent: 170 of 255 becomes 67, which reads back as about 171. Between equal
// distances the lower value wins.
uint8_t valueOfRgb(uint32_t rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int v = 0; v < 4; ++v) {
        const uint32_t c = rgbOfValue(static_cast<uint8_t>(v));
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const long delta = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((c >> shift) & 0xFF);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return static_cast<uint8_t>(best);
}

// The image shown (all sixel bands, or the kitty image) against the CGA
// screen scaled to it by nearest neighbour.
void expectImage(const Screen& s, const Case& c, bool secondPage) {
    const ImageLayout layout =
        imageLayout(c.kind == Kind::Kitty ? ImageProtocol::Kitty : ImageProtocol::Sixel, geometryOf(c));
    ASSERT_FALSE(layout.reduced);
    const int cellHeight = geometryOf(c).cellHeight;
    // No pixel value is -1, so any place that no image covered counts as wrong. The images are
    // laid down in the order they came, and a band sent for the second page therefore replaces
    // what the first page had there.
    std::vector<int> canvas(static_cast<size_t>(layout.width * layout.height), -1);
    const auto& images = c.kind == Kind::Kitty ? s.kitty : s.sixels;
    ASSERT_FALSE(images.empty());
    for (const Screen::Image& image : images) {
        EXPECT_EQ(image.column, layout.originColumn);
        EXPECT_EQ(image.width, layout.width);
        // Turns the band's cell row into a pixel row of the picture: with cells 16 high, two rows
        // below the origin is 32. The loop's bound on y lets the last band reach below the picture
        // without writing past the canvas.
        const int top = (image.row - layout.originRow) * cellHeight;
        for (int y = 0; y < image.height && top + y < layout.height; ++y)
            for (int x = 0; x < image.width; ++x)
                canvas[static_cast<size_t>((top + y) * layout.width + x)] =
                    valueOfRgb(image.rgb[static_cast<size_t>(y * image.width + x)]);
    }
    int wrong = 0;
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            // The same scaling the backend must use, rounding down: in a picture 640 wide, x = 121
            // shows CGA column 60.
            const int expected =
                pattern(x * pc::cgaWidth / layout.width, y * pc::cgaHeight / layout.height, secondPage);
            // Only the first five wrong pixels are named, so a shifted picture does not flood the
            // log; the count goes on for the check at the end.
            if (canvas[static_cast<size_t>(y * layout.width + x)] != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " shows "
                              << canvas[static_cast<size_t>(y * layout.width + x)] << " for " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// The block cells against the CGA screen: each sub-cell shows its CGA
// pixel; a cell whose pixels hold more than two colours shows two of them.
void expectBlocks(const Screen& s, const Case& c, bool secondPage) {
    const BlockLayout layout =
        c.blocks != nullptr ? blockLayout(*blockKindNamed(c.blocks), geometryOf(c)) : bestBlockLayout(geometryOf(c));
    ASSERT_FALSE(layout.reduced);
    // The sub-cells in one cell follow from the layout: 1 x 2 for half blocks, 2 x 2 for
    // quadrants, 2 x 3 for sextants.
    const int across = layout.gridWidth / layout.columns;
    const int down = layout.gridHeight / layout.rows;
    int wrong = 0;
    for (int row = 0; row < layout.rows; ++row)
        for (int column = 0; column < layout.columns; ++column) {
            const Screen::Cell& cell =
                s.cells[static_cast<size_t>((layout.originRow + row) * s.columns + layout.originColumn + column)];
            // A bit mask in which bit k says whether sub-cell k has the foreground colour, counted
            // left to right and then down. The expected values are gathered in that same order. A
            // negative result means the glyph does not belong to this kind of block.
            const int pattern_ = blockPattern(layout.kind, cell.glyph);
            ASSERT_GE(pattern_, 0) << "not a block glyph at cell " << column << "," << row;
            std::vector<uint8_t> expected;
            for (int j = 0; j < down; ++j)
                for (int i = 0; i < across; ++i) {
                    const int gx = column * across + i;
                    const int gy = row * down + j;
                    expected.push_back(pattern(gx * pc::cgaWidth / layout.gridWidth,
                                               gy * pc::cgaHeight / layout.gridHeight, secondPage));
                }
            int distinct = 0;
            for (int v = 0; v < 4; ++v) distinct += std::count(expected.begin(), expected.end(), v) > 0;
            // A cell has one foreground and one background, so with three or four values inside it
            // an exact match is impossible. Then each sub-cell need only show some value that
            // occurs in the cell.
            const bool fewColours = distinct <= 2;
            for (size_t k = 0; k < expected.size(); ++k) {
                const uint8_t shown = valueOfRgb((pattern_ >> k) & 1 ? cell.fg : cell.bg);
                if (fewColours ? shown != expected[k] : std::count(expected.begin(), expected.end(), shown) == 0) {
                    if (wrong++ < 5)
                        ADD_FAILURE() << "cell " << column << "," << row << " sub-cell " << k << " shows " << int(shown)
                                      << " for " << int(expected[k]);
                }
            }
        }
    EXPECT_EQ(wrong, 0);
}

class CgaTerminal : public testing::TestWithParam<Case> {};

TEST_P(CgaTerminal, DrawsChangesRestores) {
    const Case& c = GetParam();
    // The expected colours: the power-on palette of the models.
    pc::resetMachine();
    // The fork comes after the reset, so the child starts with the same machine state that the
    // expected colours are read from.
    Session session = begin(c);
    ASSERT_GT(session.pid, 0);
    settle(session, c);
    Screen screen{c.columns, c.rows, std::vector<Screen::Cell>(static_cast<size_t>(c.columns * c.rows))};
    play(screen, session.out);
    session.played = session.out.size();
    EXPECT_TRUE(screen.altScreen);
    // A named block kind wins over the terminal's abilities: the sextant case plays a sixel
    // terminal and must still get blocks.
    const bool image = (c.kind == Kind::Kitty || c.kind == Kind::Sixel) && c.blocks == nullptr;
    // One frame, the program's picture: no blank image or screen before it.
    size_t frames = 0;
    for (size_t at = session.out.find("\x1b[?2026h"); at != std::string::npos;
         at = session.out.find("\x1b[?2026h", at + 1))
        ++frames;
    EXPECT_EQ(frames, 1u);
    if (image) expectImage(screen, c, false);
    else expectBlocks(screen, c, false);
    // Marks the end of everything sent so far, setup and first frame together, so the bytes of the
    // page change can be counted alone.
    const size_t firstFrame = session.out.size();

    send(session, "n");
    settle(session, c);
    // The second page is played into the same screen as the first. A change sent only in part must
    // therefore leave a picture that is right as a whole.
    const size_t pageChange = session.out.size() - firstFrame;
    play(screen, session.out.substr(session.played));
    session.played = session.out.size();
    if (image) expectImage(screen, c, true);
    else expectBlocks(screen, c, true);
    // One band of 16 CGA rows changed: sixel and blocks send about that band.
    if (c.kind != Kind::Kitty) {
        EXPECT_LT(pageChange, firstFrame / 3);
    }

    // The left button goes down and the pointer moves 10 cells right and 2
    // down: 2 mickeys for each CGA pixel the cells cover.
    send(session, "\x1b[<0;11;11M\x1b[<32;21;13Mm");
    // The key 'm' follows the two mouse reports in the same write, so the child has read past both
    // before it asks for the counters. The buffer starts as zeros and the read leaves the last
    // byte alone, which keeps the text terminated.
    char told[64] = {};
    pollfd fd{mouseReport[0], POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 5000), 1);
    ASSERT_GT(read(mouseReport[0], told, sizeof told - 1), 0);
    double across = 0.0;
    double down = 0.0;
    if (image) {
        const ImageLayout layout =
            imageLayout(c.kind == Kind::Kitty ? ImageProtocol::Kitty : ImageProtocol::Sixel, geometryOf(c));
        // CGA pixels per terminal cell. If the picture were 640 pixels wide with cells of 8, this
        // would be 320 * 8 / 640 = 4, and 10 cells at 2 mickeys a pixel would make 80.
        across = 320.0 * geometryOf(c).cellWidth / layout.width;
        down = 200.0 * geometryOf(c).cellHeight / layout.height;
    } else {
        const BlockLayout layout = c.blocks != nullptr ? blockLayout(*blockKindNamed(c.blocks), geometryOf(c))
                                                       : bestBlockLayout(geometryOf(c));
        // A block picture is measured in cells already, so the cell size in pixels plays no part.
        across = 320.0 / layout.columns;
        down = 200.0 / layout.rows;
    }
    // Fractions are cut off once, after the whole distance is multiplied, so the backend may not
    // round each cell. The final 1 is the left button held down. Without the mouse the same bytes
    // must change nothing.
    const std::string expected = c.mouse ? std::to_string(static_cast<int>(10 * across * 2)) + ' ' +
                                               std::to_string(static_cast<int>(2 * down * 2)) + " 1\n"
                                         : "0 0 0\n";
    EXPECT_EQ(std::string(told), expected);
    EXPECT_EQ(session.out.find("\x1b[?1003h") != std::string::npos, c.mouse);

    // The restoring output arrives only while the child ends, so finish has to come before the
    // last play.
    EXPECT_EQ(finish(session, c), 0);
    play(screen, session.out.substr(session.played));
    EXPECT_FALSE(screen.altScreen) << "the shell's screen is back";
}

// Where a pixel size is given it makes cells of 8 x 16, as the reply does. The block cases use
// terminals large enough for a full-size picture, which expectBlocks insists on.
INSTANTIATE_TEST_SUITE_P(, CgaTerminal,
                         testing::Values(Case{"Kitty", Kind::Kitty, 100, 40, 800, 640, nullptr},
                                         Case{"Sixel", Kind::Sixel, 100, 40, 800, 640, nullptr},
                                         Case{"SixelCellSizeFromReply", Kind::Sixel, 120, 50, 0, 0, nullptr},
                                         Case{"Plain", Kind::Plain, 280, 110, 0, 0, nullptr},
                                         Case{"NeverAnswers", Kind::Silent, 280, 110, 0, 0, nullptr},
                                         Case{"SextantsWhenAsked", Kind::Sixel, 200, 110, 0, 0, "sextants"},
                                         Case{"HalfBlocksWhenAsked", Kind::Plain, 330, 125, 0, 0, "half"},
                                         Case{"NoMouse", Kind::Plain, 280, 110, 0, 0, nullptr, false}),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace

namespace {

TEST(CgaTerminalProbe, RepliesAreSortedFromTypedKeys) {
    // The expected result of one probe. The cell size reply names the height first, so "6;20;10"
    // is a cell 10 wide and 20 high.
    struct Row {
        const char* bytes;
        bool kitty, sixel, complete;
        int cellWidth, cellHeight;
        const char* other;
    };
    // An unfinished reply is expected back in other, along with the typed bytes, so that the
    // caller can put what comes next behind it and parse again.
    const Row rows[] = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;4;22c", true, true, true, 10, 20, ""},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", false, false, true, 0, 0, ""},
        // Keys typed before the replies stay for the key parser, in order.
        {"q\x1b[A\x1b[?1;2c", false, false, true, 0, 0, "q\x1b[A"},
        // rxvt's Shift keys end in '$', which other sequences use inside.
        {"\x1b[2$\x1b[?62;4c", false, true, true, 0, 0, "\x1b[2$"},
        // A sequence cut short by the next reply's Esc is typed bytes.
        {"\x1b[1;\x1b[?62;4c", false, true, true, 0, 0, "\x1b[1;"},
        // 4 among the attributes, not as the class that leads them.
        {"\x1b[?4;6c", false, false, true, 0, 0, ""},
        // A reply cut off waits for the rest.
        {"\x1b[?62;4", false, false, false, 0, 0, "\x1b[?62;4"},
        {"\x1b_Gi=31;O", false, false, false, 0, 0, "\x1b_Gi=31;O"},
    };
    for (const Row& row : rows) {
        const ProbeAnswers a = parseProbeReplies(row.bytes);
        // Leaves out the first byte, so that the trace of a row starting with Esc does not send a
        // live escape sequence to the terminal showing the test log.
        SCOPED_TRACE(row.bytes + 1);
        EXPECT_EQ(a.kitty, row.kitty);
        EXPECT_EQ(a.sixel, row.sixel);
        EXPECT_EQ(a.complete, row.complete);
        EXPECT_EQ(a.cellWidth, row.cellWidth);
        EXPECT_EQ(a.cellHeight, row.cellHeight);
        EXPECT_EQ(a.other, row.other);
    }
}

TEST(CgaTerminalLayout, EverySizeFrom80x24NamesTheFullSize) {
    // Half blocks, quadrants and sextants must all keep the same minimum size, though the size at
    // which they show every pixel differs with their sub-cells.
    for (const BlockKind kind : {BlockKind::Half, BlockKind::Quadrants, BlockKind::Sextants}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // 80 x 24 is drawn, reduced, with the last row for the caption.
        const BlockLayout small = blockLayout(kind, TerminalGeometry{80, 24, 0, 0});
        EXPECT_TRUE(small.drawn);
        EXPECT_TRUE(small.reduced);
        // Rows count from 0, so 23 is the last of 24. The picture has to end above it, which the
        // next check makes sure of.
        EXPECT_EQ(small.captionRow, 23);
        EXPECT_LE(small.originRow + small.rows, 23);
        EXPECT_FALSE(blockLayout(kind, TerminalGeometry{79, 24, 0, 0}).drawn);
        EXPECT_FALSE(blockLayout(kind, TerminalGeometry{80, 23, 0, 0}).drawn);
        // The size it names shows every pixel, on all the rows; one column less does not.
        const BlockLayout full = blockLayout(kind, TerminalGeometry{small.fullColumns, small.fullRows, 0, 0});
        // At the full size there is no caption, and its row is -1. Taking one column away must
        // bring the reduction back, which proves that the named width is the smallest one that
        // works.
        EXPECT_FALSE(full.reduced);
        EXPECT_EQ(full.captionRow, -1);
        EXPECT_TRUE(blockLayout(kind, TerminalGeometry{small.fullColumns - 1, small.fullRows, 0, 0}).reduced);
    }
    // Centred, 4:3 with cells twice as tall as wide.
    const BlockLayout wide = blockLayout(BlockKind::Quadrants, TerminalGeometry{300, 100, 0, 0});
    // 100 rows are as tall as 200 columns are wide, and 4:3 makes that 266.67 columns, cut to 266.
    // The 34 columns left over are halved, which puts the picture at column 17.
    EXPECT_EQ(wide.rows, 100);
    EXPECT_EQ(wide.columns, 266);
    EXPECT_EQ(wide.originColumn, 17);
    // An image shows every CGA pixel from 320 x 240 up (for sixel, a row below).
    const ImageLayout image = imageLayout(ImageProtocol::Sixel, TerminalGeometry{40, 16, 8, 16});
    // 40 x 16 cells of 8 x 16 are 320 x 256 pixels: 15 rows for the 240 lines and one more for
    // sixel. With one row less the picture no longer fits.
    EXPECT_TRUE(image.drawn);
    EXPECT_FALSE(image.reduced);
    EXPECT_EQ(image.width, 320);
    // Smaller and under 80 x 24: the notice. At 80 x 24, reduced, the free row takes the caption.
    EXPECT_FALSE(imageLayout(ImageProtocol::Sixel, TerminalGeometry{40, 15, 8, 16}).drawn);
    // Here the terminal has only 240 x 144 pixels, too few for the full picture but enough cells
    // to draw it reduced. At 3 pixels a cell, 320 pixels need 106.67 columns, so the full width is
    // given as 107.
    const ImageLayout tiny = imageLayout(ImageProtocol::Kitty, TerminalGeometry{80, 24, 3, 6});
    EXPECT_TRUE(tiny.drawn);
    EXPECT_TRUE(tiny.reduced);
    EXPECT_EQ(tiny.captionRow, 23);
    EXPECT_EQ(tiny.fullColumns, 107);
}

TEST(CgaTerminalReduction, OnePixelLinesStayAreasKeepColour) {
    // Cyan on black: a one-pixel frame, a one-pixel diagonal, and a red
    // block of 40 x 40.
    Picture picture;
    // The colours map pixel values to PC colours, so value 1 is cyan and value 2 is red. Pixels
    // not set below keep value 0, black.
    picture.colours = {0, 3, 4, 7};
    for (int x = 0; x < pc::cgaWidth; ++x) {
        picture.pixels[static_cast<size_t>(x)] = 1;
        picture.pixels[static_cast<size_t>(199 * pc::cgaWidth + x)] = 1;
    }
    for (int y = 0; y < pc::cgaHeight; ++y) {
        picture.pixels[static_cast<size_t>(y * pc::cgaWidth)] = 1;
        picture.pixels[static_cast<size_t>(y * pc::cgaWidth + 319)] = 1;
        // The diagonal steps one column right every two rows, from x = 60 to x = 159. It stays in
        // the left half, clear of the red block, and the row check below relies on that.
        picture.pixels[static_cast<size_t>(y * pc::cgaWidth + 60 + y / 2)] = 1;
    }
    for (int y = 100; y < 140; ++y)
        for (int x = 200; x < 240; ++x) picture.pixels[static_cast<size_t>(y * pc::cgaWidth + x)] = 2;
    // At 128 x 46 a grid point stands for 2.5 x 4.3 pixels, so a one-pixel line covers less than
    // half of it and picking the commonest value would lose the line. The other sizes shrink the
    // two directions by other ratios.
    for (const std::pair<int, int>& size : {std::pair{128, 46}, std::pair{61, 46}, std::pair{240, 90}}) {
        const int width = size.first;
        const int height = size.second;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::vector<uint8_t> grid = reducedPixels(picture, width, height);
        auto at = [&](int x, int y) { return grid[static_cast<size_t>(y * width + x)]; };
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(at(x, 0), 1) << "top line at " << x;
            EXPECT_EQ(at(x, height - 1), 1) << "bottom line at " << x;
        }
        // Every grid row the diagonal crosses shows it.
        for (int y = 1; y < height - 1; ++y) {
            int lit = 0;
            // Starts at 1 to leave out the frame's left edge and stops at the middle, so only the
            // diagonal is counted. At least one point keeps it unbroken, and at most three keep it
            // thin.
            for (int x = 1; x < width / 2; ++x) lit += at(x, y) == 1;
            EXPECT_GE(lit, 1) << "the diagonal at row " << y;
            EXPECT_LE(lit, 3) << "the diagonal at row " << y;
        }
        // The block's inside is red, the black beside it black.
        EXPECT_EQ(at(220 * width / 320, 120 * height / 200), 2);
        // Points are given in CGA pixels and scaled: on the 128 x 46 grid, (280, 120) becomes
        // (112, 27). Black here shows that keeping lines does not spread colour over empty ground.
        EXPECT_EQ(at(280 * width / 320, 120 * height / 200), 0);
    }
    // On a grid with a point for every pixel, nearest neighbour.
    EXPECT_EQ(reducedPixels(picture, 640, 400)[static_cast<size_t>(2 * 640 + 121)], picture.at(60, 1));
}

TEST(CgaTerminalReduction, NoColoursSplitKeepsTheLines) {
    // The browser's lists (cyan on black) and its highlight and panels
    // (red on white): cyan and white on, black and red off.
    Picture picture;
    picture.colours = {0, 3, 4, 7};
    for (int y = 0; y < pc::cgaHeight; ++y)
        for (int x = 0; x < pc::cgaWidth; ++x) {
            const bool panel = y >= 100;
            // Strokes one pixel wide, six rows of every eight, fill 3/16 of the area. The ground
            // is thus the commoner value in both halves, yet it must come out off above and on
            // below, so the split has to follow colour and not frequency.
            const bool stroke = x % 4 == 1 && y % 8 < 6;
            picture.pixels[static_cast<size_t>(y * pc::cgaWidth + x)] = panel ? (stroke ? 2 : 3) : (stroke ? 1 : 0);
        }
    const Picture two = twoLevelPicture(picture);
    EXPECT_EQ(two.at(0, 0), 0);    // black
    EXPECT_EQ(two.at(1, 0), 1);    // cyan
    EXPECT_EQ(two.at(1, 100), 0);  // red
    EXPECT_EQ(two.at(0, 100), 1);  // white
    // Two values one colour: nothing to keep apart, all off.
    Picture flat = picture;
    // The values still differ from pixel to pixel, but they all name black. Comparing with an
    // empty Picture checks that every pixel came out off.
    flat.colours = {0, 0, 0, 0};
    EXPECT_EQ(twoLevelPicture(flat).pixels, Picture{}.pixels);
}

}  // namespace

namespace {

// Ending signals leave the terminal as the shell had it, then end the
// process by the signal, so the shell reports 128 + n.
TEST(CgaTerminalSignals, EndingSignalRestoresTheTerminal) {
    // Each signal gets a child of its own, since the signal ends it.
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        pc::resetMachine();
        const Case c{"Plain", Kind::Plain, 280, 110, 0, 0, nullptr};
        Session session = begin(c);
        ASSERT_GT(session.pid, 0);
        termios before{};
        settle(session, c);
        Screen screen{c.columns, c.rows, std::vector<Screen::Cell>(static_cast<size_t>(c.columns * c.rows))};
        play(screen, session.out);
        ASSERT_TRUE(screen.altScreen);
        session.played = session.out.size();
        // On Linux the master side reports the modes of the terminal it is paired with, so the
        // test sees what the child has set without taking part in its session.
        ASSERT_EQ(tcgetattr(session.master, &before), 0);
        EXPECT_EQ(before.c_lflag & (ICANON | ECHO), 0u) << "the program's modes while it runs";
        // The signal is sent only after a whole frame was seen, so the program's modes and the
        // alternate screen are in place and there is something to restore.
        kill(session.pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(session.pid, &status, 0), session.pid);
        // The child has to die of the signal itself. Exiting with 128 + n would look alike in a
        // shell's status but fails here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        drain(session);
        play(screen, session.out.substr(session.played));
        EXPECT_FALSE(screen.altScreen);
        EXPECT_NE(session.out.rfind("\x1b[?25h"), std::string::npos) << "the cursor shown again";
        termios after{};
        ASSERT_EQ(tcgetattr(session.master, &after), 0);
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO), ICANON | ECHO) << "the shell's modes back";
        // finish is not used, because the child is already gone and reaped; the descriptors it
        // would have closed are closed here, so the next signal starts afresh.
        close(session.master);
        close(mouseReport[0]);
        close(mouseReport[1]);
    }
}

}  // namespace

namespace {

// psgallery's browser and a picture page, as the block drawings show them at
// the sizes terminals open with, against golden sub-cell images (PGM, one
// grey level per pixel value; UPDATE_GOLDEN=1 writes them anew, and a
// mismatch leaves the actual image in the temporary directory).
struct SizeCase {
    // The name serves as the test's name and also starts the golden file's name, so it has to be
    // unique and fit for both.
    const char* name;
    const char* blocks;
    unsigned short columns, rows;
    const char* term = "xterm-256color";
    bool noColour = false;
};

// Returns an empty vector when the file cannot be opened or its header read. The callers compare
// size as well as content, so a missing golden shows up as a difference.
std::vector<uint8_t> readPgm(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    int maximum = 0;
    // The fgetc takes the single white space that ends the header; left in place it would shift
    // every pixel by one.
    if (std::fscanf(f, "P5 %d %d %d", &width, &height, &maximum) == 3 && std::fgetc(f) != EOF) {
        out.resize(static_cast<size_t>(width * height));
        // Shrinks the result to the bytes really read, so a file cut short cannot match a full
        // picture.
        out.resize(std::fread(out.data(), 1, out.size(), f));
    }
    std::fclose(f);
    return out;
}

bool writePgm(const std::string& path, const std::vector<uint8_t>& grey, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", width, height);
    const bool ok = std::fwrite(grey.data(), 1, grey.size(), f) == grey.size();
    // fclose stands first so that the file is closed even after a failed write. It also reports
    // errors from data that was still buffered.
    return std::fclose(f) == 0 && ok;
}

// A screen of the PGM's grey levels 0, 85, 170, 255 as pixel values.
void loadScreen(const char* name) {
    int width = 0;
    int height = 0;
    // The directory and the name are joined as they are, so CGA_SCREENS_DIR must end with a slash.
    const std::vector<uint8_t> grey = readPgm(std::string(CGA_SCREENS_DIR) + name, width, height);
    // This runs only in the child, where a gtest failure would not reach the test's report; the
    // exit code 5 does.
    if (width != pc::cgaWidth || height != pc::cgaHeight || grey.size() != static_cast<size_t>(width * height))
        _exit(5);
    pc::CgaScreen& cga = pc::cgaScreen();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& byte = cga.memory[pc::cgaRowStart(y) + x / 4];
            const int shift = 6 - 2 * (x % 4);
            // Dividing by 85 turns the grey level back into a pixel value, 170 into 2, and the
            // shift packs it as drawPattern does.
            byte = static_cast<uint8_t>((byte & ~(3 << shift)) |
                                        ((grey[static_cast<size_t>(y * width + x)] / 85) << shift));
        }
}

// The child: a pause before anything is drawn, the browser with its
// highlighted entry as the caption, 'n' the picture page (a second 'n'
// changes nothing), Esc to end.
[[noreturn]] void runSizeChild(const SizeCase& c) {
    setenv("TERM", c.term, 1);
    unsetenv("COLORTERM");
    // NO_COLOR is set or removed in each case, so one in the tester's own environment cannot turn
    // a colour case into a monochrome one.
    if (c.noColour) setenv("NO_COLOR", "1", 1);
    else unsetenv("NO_COLOR");
    Options options;
    options.blocks = blockKindNamed(c.blocks);
    options.mouse = false;
    std::string error;
    if (!start(options, &error)) _exit(3);
    // Gives the backend time in which it could draw too early. The test counts the frames and
    // expects the browser's to be the first.
    pc::pause(200);
    pc::setVideoMode(4);
    loadScreen("browser.pgm");
    pc::cgaScreen().caption = "ANIMALS/";
    for (;;) {
        const uint16_t key = pc::readKeyWord();
        if (key == pc::key::Esc) pc::exitProgram(0);
        // The caption belongs to the browser only. It is cleared before the page is loaded, and on
        // a second 'n' both steps leave the screen as it was, so no new frame is due.
        pc::cgaScreen().caption.clear();
        loadScreen("picture_page.pgm");
    }
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Bytes that come within ms, for output that must not come.
std::string quiet(Session& session, int ms) {
    // Listens for the full time, unlike settle, which stops at the end of a frame. The bytes are
    // added to session.out as well, so the offsets kept by the test stay right.
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{session.master, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(session.master, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    session.out += out;
    return out;
}

std::string rowText(const Screen& s, int row) {
    std::string out;
    // One character for each cell, with '#' for anything beyond ASCII, so positions in the string
    // are columns. Blanks at the end are dropped, which makes the length the last used column plus
    // one.
    for (int x = 0; x < s.columns; ++x) {
        const char32_t g = s.cells[static_cast<size_t>(row * s.columns + x)].glyph;
        out += g < 0x80 ? static_cast<char>(g) : '#';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The whole frame: the picture's sub-cells against the golden, the caption
// row's text, and nothing anywhere else.
void expectFrame(const Screen& s, const SizeCase& c, const char* screen, const std::string& caption) {
    // 8 x 16 is the cell size settle reports for these terminals, so this layout is worked out
    // from the same numbers the child received.
    const BlockLayout layout = blockLayout(*blockKindNamed(c.blocks), TerminalGeometry{c.columns, c.rows, 8, 16});
    ASSERT_TRUE(layout.drawn);
    const int across = layout.gridWidth / layout.columns;
    const int down = layout.gridHeight / layout.rows;
    std::vector<uint8_t> grey(static_cast<size_t>(layout.gridWidth * layout.gridHeight));
    for (int row = 0; row < s.rows; ++row)
        for (int column = 0; column < s.columns; ++column) {
            const Screen::Cell& cell = s.cells[static_cast<size_t>(row * s.columns + column)];
            const int pr = row - layout.originRow;
            const int pcol = column - layout.originColumn;
            if (pr < 0 || pr >= layout.rows || pcol < 0 || pcol >= layout.columns) {
                // The caption row is checked on its own further down. When there is none its row
                // is -1, which matches no row, and every cell outside the picture must be blank.
                if (row != layout.captionRow) {
                    EXPECT_EQ(cell.glyph, U' ') << "outside the picture at " << column << "," << row;
                }
                continue;
            }
            const int bits = blockPattern(layout.kind, cell.glyph);
            ASSERT_GE(bits, 0) << "not a block glyph at " << column << "," << row;
            for (int k = 0; k < across * down; ++k) {
                const uint8_t value = valueOfRgb((bits >> k) & 1 ? cell.fg : cell.bg);
                // Places sub-cell k in the grid: k / across is its row within the cell and k %
                // across its column. With quadrants, k = 3 is the lower right one. Values are
                // stored as greys 85 apart, so the golden can be looked at as a picture.
                grey[static_cast<size_t>((pr * down + k / across) * layout.gridWidth + pcol * across + k % across)] =
                    static_cast<uint8_t>(value * 85);
            }
        }
    const std::string name = std::string(c.name) + "_" + screen + ".pgm";
    const std::string path = std::string(CGA_GOLDEN_DIR) + name;
    // Writing the golden does not end the check; the caption row is still compared afterwards.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        EXPECT_TRUE(writePgm(path, grey, layout.gridWidth, layout.gridHeight));
    } else {
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> expected = readPgm(path, width, height);
        // The sizes are compared too, because two pictures of different shape can have the same
        // bytes in a row.
        if (expected != grey || width != layout.gridWidth || height != layout.gridHeight) {
            const std::string kept = testing::TempDir() + "cga-actual-" + name;
            writePgm(kept, grey, layout.gridWidth, layout.gridHeight);
            ADD_FAILURE() << "the frame differs from " << path << "; actual written to " << kept;
        }
    }
    // The caption row: the highlighted entry and the size for every pixel.
    if (!layout.reduced) {
        EXPECT_EQ(layout.captionRow, -1);
        return;
    }
    ASSERT_EQ(layout.captionRow, c.rows - 1);
    // The size comes from the layout, so the text has to agree with what blockLayout works out for
    // this terminal.
    const std::string hint =
        "every pixel at " + std::to_string(layout.fullColumns) + "x" + std::to_string(layout.fullRows);
    const std::string line = rowText(s, layout.captionRow);
    EXPECT_EQ(line.substr(0, caption.size()), caption);
    EXPECT_EQ(line.substr(line.size() - hint.size()), hint);
    // The hint is set against the right edge with the last column free: on 80 columns the line is
    // 79 characters long.
    EXPECT_EQ(static_cast<int>(line.size()), c.columns - 1);
}

// The child of a size case in a pseudo-terminal of that size; the expected
// colours are the models' power-on palette, as the child's.
Session beginSized(const SizeCase& sc) {
    pc::resetMachine();
    Session session;
    winsize size{sc.rows, sc.columns, 0, 0};
    if (pipe(mouseReport) != 0) return session;
    session.pid = forkpty(&session.master, nullptr, nullptr, &size);
    if (session.pid == 0) runSizeChild(sc);
    return session;
}

class CgaTerminalSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(CgaTerminalSizes, DrawnWhole) {
    const SizeCase& sc = GetParam();
    // settle takes a Case, so one is built from the size case. Being Plain, the terminal offers no
    // image protocol, and its pixel size of 0 leaves the cell size to the reply.
    const Case c{sc.name, Kind::Plain, sc.columns, sc.rows, 0, 0, sc.blocks, false};
    Session session = beginSized(sc);
    ASSERT_GT(session.pid, 0);
    settle(session, c);
    // One frame, the program's first picture: no blank one before it.
    EXPECT_EQ(countOf(session.out, "\x1b[?2026h"), 1u);
    // Two separate ways to have no colours, a terminal type without them and the user's NO_COLOR,
    // must both lead to output without colour sequences.
    const bool monochrome = sc.noColour || std::string(sc.term) == "vt100";
    if (monochrome) {
        for (size_t at = session.out.find("\x1b["); at != std::string::npos; at = session.out.find("\x1b[", at + 1)) {
            // Skips the parameters to reach the final byte. An 'm' there sets colours or
            // attributes, which neither monochrome case may send.
            const size_t end = session.out.find_first_not_of("0123456789;?", at + 2);
            ASSERT_NE(end, std::string::npos);
            EXPECT_NE(session.out[end], 'm') << "a colour or attribute sequence without colours";
        }
    }
    // Terminfo strings can hold delays written like "$<5>", which have to be taken out or turned
    // into waiting before the string is sent.
    EXPECT_EQ(session.out.find("$<"), std::string::npos) << "terminfo padding written as text";
    Screen screen{sc.columns, sc.rows, std::vector<Screen::Cell>(static_cast<size_t>(sc.columns * sc.rows))};
    play(screen, session.out);
    session.played = session.out.size();
    expectFrame(screen, sc, "browser", "ANIMALS/");

    send(session, "n");
    settle(session, c);
    play(screen, session.out.substr(session.played));
    session.played = session.out.size();
    expectFrame(screen, sc, "picture", "");
    // The same page again is no new frame.
    send(session, "n");
    // The child loads the same picture again, and nothing at all may be written, not even an empty
    // frame.
    EXPECT_EQ(quiet(session, 400), "");
    EXPECT_EQ(finish(session, c), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , CgaTerminalSizes,
    testing::Values(SizeCase{"half_80x24", "half", 80, 24}, SizeCase{"quadrants_80x24", "quadrants", 80, 24},
                    SizeCase{"sextants_80x24", "sextants", 80, 24}, SizeCase{"half_120x50", "half", 120, 50},
                    SizeCase{"quadrants_120x50", "quadrants", 120, 50},
                    SizeCase{"sextants_120x50", "sextants", 120, 50}, SizeCase{"half_200x80", "half", 200, 80},
                    SizeCase{"quadrants_200x80", "quadrants", 200, 80},
                    SizeCase{"sextants_200x80", "sextants", 200, 80},
                    SizeCase{"vt100_half_120x50", "half", 120, 50, "vt100"},
                    SizeCase{"no_colour_quadrants_80x24", "quadrants", 80, 24, "xterm-256color", true}),
    [](const testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

// Below 80 x 24 the notice names the size and the keys that leave: q and
// Esc end the program with status 0 (Ctrl-C, as SIGINT, with 130 above).
TEST(CgaTerminalNotice, QAndEscEndTheProgram) {
    // A fresh child for each key, since either one ends it. The trace names Esc in words because
    // the raw byte would not show.
    for (const char* key : {"q", "\x1b"}) {
        SCOPED_TRACE(key[0] == 'q' ? "q" : "Esc");
        const SizeCase sc{"notice", "half", 79, 24};
        const Case c{sc.name, Kind::Plain, sc.columns, sc.rows, 0, 0, sc.blocks, false};
        Session session = beginSized(sc);
        ASSERT_GT(session.pid, 0);
        settle(session, c);
        Screen screen{sc.columns, sc.rows, std::vector<Screen::Cell>(static_cast<size_t>(sc.columns * sc.rows))};
        play(screen, session.out);
        std::string text;
        // Rows are joined with one space after their trailing blanks are dropped, so a phrase that
        // goes on at the start of the next row is still found.
        for (int row = 0; row < sc.rows; ++row) text += rowText(screen, row) + " ";
        EXPECT_NE(text.find("80 columns and 24 rows"), std::string::npos) << text;
        EXPECT_NE(text.find("Ctrl-C"), std::string::npos) << text;
        send(session, key);
        int status = 0;
        // The notice leaves the program by itself: the child's own loop would take 'q' for a page
        // turn and never end, so the wait succeeds only if the backend handles the key.
        ASSERT_EQ(waitpid(session.pid, &status, 0), session.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        drain(session);
        close(session.master);
        close(mouseReport[0]);
        close(mouseReport[1]);
    }
}

}  // namespace
