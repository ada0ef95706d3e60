// The walk every file soak shares: each regular file under some folders,
// linked folders not followed, each file timed and stopped by a watchdog
// when it takes too long, and a --short mode that ends after a few seconds.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace soak {

struct WalkLimits {
    bool brief = false;     // --short
    size_t briefFiles = 0;  // files visited before a brief walk ends
    std::chrono::seconds briefTime{3};
    unsigned fileLimitSeconds = 20;
    bool followFileLinks = true;  // a link to a file counts as that file
};

struct WalkResult {
    size_t visited = 0;
    double seconds = 0;
    double slowest = 0;
    std::string slowestFile;
};

namespace detail {

// The file in hand, for the watchdog's message (written from a signal handler).
inline char currentFile[4096];
inline unsigned currentLimit = 0;

inline void onTimeLimit(int) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "FAIL (no end after %u s): ", currentLimit);
    [[maybe_unused]] ssize_t w = write(STDERR_FILENO, line, static_cast<size_t>(n));
    w = write(STDERR_FILENO, currentFile, strnlen(currentFile, sizeof currentFile));
    w = write(STDERR_FILENO, "\n", 1);
    _exit(1);
}

}  // namespace detail

// Calls visit(path) for every regular file under the roots, in walk order.
template <typename Visit>
WalkResult walkFiles(const std::vector<std::string>& roots, const WalkLimits& limits, Visit visit) {
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    WalkResult result;
    detail::currentLimit = limits.fileLimitSeconds;
    signal(SIGALRM, detail::onTimeLimit);
    const Clock::time_point start = Clock::now();
    for (const std::string& root : roots) {
        std::error_code ec;
        auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
        if (ec) {
            std::fprintf(stderr, "note: %s cannot be read (%s)\n", root.c_str(), ec.message().c_str());
            continue;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (limits.brief && (result.visited >= limits.briefFiles || Clock::now() - start >= limits.briefTime))
                break;
            std::error_code statError;
            if (!limits.followFileLinks && it->is_symlink(statError)) continue;
            if (!it->is_regular_file(statError)) continue;
            const std::string path = it->path().string();
            std::snprintf(detail::currentFile, sizeof detail::currentFile, "%s", path.c_str());
            const Clock::time_point fileStart = Clock::now();
            alarm(limits.fileLimitSeconds);
            visit(path);
            alarm(0);
            const double seconds = std::chrono::duration<double>(Clock::now() - fileStart).count();
            if (seconds > result.slowest) {
                result.slowest = seconds;
                result.slowestFile = path;
            }
            ++result.visited;
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// The failure line every soak prints.
inline void reportFailure(size_t& failures, const std::string& path, const std::string& what) {
    ++failures;
    std::fprintf(stderr, "FAIL %s: %s\n", path.c_str(), what.c_str());
}

}  // namespace soak
