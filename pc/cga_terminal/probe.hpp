// Asking the terminal what it draws: the kitty graphics query, the cell
// size in pixels and the primary device attributes, which every terminal
// answers and which come last, so their reply ends the wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::cga_terminal {

// The queries, in the order they are sent.
constexpr std::string_view probeQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
    "\x1b[16t"                                    // cell size in pixels
    "\x1b[c";                                     // primary device attributes

struct ProbeAnswers {
    bool kitty = false;  // the graphics query was answered OK
    bool sixel = false;  // the device attributes list 4
    int cellWidth = 0;   // pixels, 0 when not told
    int cellHeight = 0;
    bool complete = false;  // the device attributes came
    std::string other;      // bytes that were no reply: typed keys
};

// Sorts the bytes read so far into replies and the rest. A reply cut off at
// the end is held back until more comes.
ProbeAnswers parseProbeReplies(std::string_view bytes);

// Sends the queries and reads the replies from standard input until the
// device attributes come or time_out_ms passes.
ProbeAnswers probeTerminal(int32_t timeout_ms);

}  // namespace pc::cga_terminal
