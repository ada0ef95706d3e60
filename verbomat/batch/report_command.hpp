// verbomat --report: documents evaluated without screens, by the same engine
// as the full-screen program, printed as an aligned table or as JSON Lines.
#pragma once

#include "verbomat/engine/measures.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbomat {

struct Minimum {
    EvaluationKind measure = EvaluationKind::ReadingEase;
    int32_t score = 0;
};

struct ReportRequest {
    std::vector<EvaluationKind> measures;  // in the order asked, each once
    std::vector<Minimum> minimums;
    bool json = false;
    bool comment = false;
    std::vector<std::string> files;  // as given; "-" is standard input
    // Of the table, in terminal columns; 0: the terminal's when the output
    // is one, else 80.
    int16_t width_columns = 0;
};

// The measure of a command-line name ("reading-ease", ...).
std::optional<EvaluationKind> measureNamed(std::string_view name);
// "M=N" with a measure name and a whole number.
std::optional<Minimum> minimumNamed(std::string_view text);

// A JSON string: quotes and backslashes escaped, control and format
// characters (bidirectional controls among them) as \u escapes, other UTF-8
// kept; a byte that is not part of valid UTF-8 becomes the lone surrogate
// \udcXX (XX the byte), so the bytes can be recovered.
std::string jsonString(std::string_view bytes);

// A name as the table and stderr show it: control and format characters and
// bytes of no UTF-8 as escapes, a backslash doubled, so no two names look
// alike and none can move the terminal's cursor or reorder its line.
std::string printableName(std::string_view name);
// Terminal columns of UTF-8 text (wide characters take two, combining ones
// none).
size_t columnsOf(std::string_view text);

// Evaluates every file by every measure asked (all when none) and prints
// the results on out, a line per unreadable file on err. Returns 0 when
// every file was scored and met every minimum, else 1.
int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace verbomat
