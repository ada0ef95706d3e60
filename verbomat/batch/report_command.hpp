// verbomat --report: documents evaluated without screens, by the same engine
// as the full-screen program, printed as an aligned table or as JSON Lines.
#pragma once

#include "verbomat/engine/sampler.hpp"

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
};

// "reading-ease", "human-interest", "negativity".
std::string_view measureName(EvaluationKind measure);
std::optional<EvaluationKind> measureNamed(std::string_view name);
// "M=N" with a measure name and a whole number.
std::optional<Minimum> minimumNamed(std::string_view text);

// A JSON string: quotes and backslashes escaped, control characters as \u
// escapes, UTF-8 kept; a byte that is not part of valid UTF-8 becomes the
// lone surrogate \udcXX (XX the byte), so the bytes can be recovered.
std::string jsonString(std::string_view bytes);

// Evaluates every file by every measure asked (all three when none) and
// prints the results on out, a line per unreadable file on err. Returns 0
// when every file was scored and met every minimum, else 1.
int runReport(const ReportRequest& request, std::FILE* out, std::FILE* err);

}  // namespace verbomat
