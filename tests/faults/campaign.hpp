// What the fault sessions share: which calls to fail with which errno, a
// fingerprint of a folder to see that nothing in it changed, and the table
// of figures a campaign prints.
#pragma once

#include "pc/dos.hpp"
#include "pc/dos_faults.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace faults_test {

namespace faults = pc::dos::faults;
using faults::Call;

// FAULTS=full fails every call number with every errno; the default is a
// sample that keeps a build's run within a minute.
inline bool fullCampaign() {
    const char* mode = std::getenv("FAULTS");
    return mode != nullptr && std::strcmp(mode, "full") == 0;
}

// One way of failing a call.
struct Failure {
    int errnoValue = 0;    // 0: a short read of one byte
    bool lasting = false;  // every call of the kind from the nth on fails: a disk gone bad
};

inline std::string describe(Call kind, int64_t nth, const Failure& f) {
    std::string out = std::string(faults::callName(kind)) + " #" + std::to_string(nth) + " ";
    out += f.errnoValue == 0 ? std::string("short read") : std::string(strerrorname_np(f.errnoValue));
    if (f.lasting) out += " from then on";
    return out;
}

// The failures worth trying: on every kind, or on one; some only in a full
// campaign.
struct FailureRow {
    bool everyKind;
    Call kind;
    Failure failure;
    bool fullOnly;
};
constexpr FailureRow failureTable[] = {
    {true, Call::Open, {EIO}, false},
    {true, Call::Open, {EINTR}, false},
    {true, Call::Open, {EACCES}, true},
    {true, Call::Open, {EXDEV}, true},
    {true, Call::Open, {EIO, true}, true},
    {false, Call::Open, {ENOENT}, false},  // deleted between the listing and the opening
    {false, Call::Open, {EACCES}, false},
    {false, Call::Open, {EMFILE}, false},
    {false, Call::Read, {0}, false},
    {false, Call::Read, {EIO, true}, false},
    {false, Call::Read, {EXDEV}, false},
    {false, Call::Write, {ENOSPC}, false},
    {false, Call::Write, {ENOSPC, true}, false},
    {false, Call::FindFirst, {EACCES}, false},
    {false, Call::FindFirst, {EXDEV}, false},
    {false, Call::Stat, {ENOENT}, false},
    {false, Call::Stat, {EACCES}, false},
    {false, Call::Rename, {EXDEV}, false},
    {true, Call::Open, {ENOENT}, true},
};

inline std::vector<Failure> failuresFor(Call kind) {
    std::vector<Failure> out;
    for (const FailureRow& row : failureTable) {
        if ((!row.everyKind && row.kind != kind) || (row.fullOnly && !fullCampaign())) continue;
        if (row.failure.errnoValue == 0 && kind != Call::Read) continue;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Failure& f) {
            return f.errnoValue == row.failure.errnoValue && f.lasting == row.failure.lasting;
        });
        if (!seen) out.push_back(row.failure);
    }
    return out;
}

// The call numbers to fail out of count: all of them in a full campaign,
// else the first few, the last and some spread between.
inline std::vector<int64_t> callNumbers(int64_t count) {
    std::vector<int64_t> out;
    if (fullCampaign() || count <= 12) {
        for (int64_t n = 1; n <= count; ++n) out.push_back(n);
        return out;
    }
    for (int64_t n = 1; n <= 6; ++n) out.push_back(n);
    for (int i = 1; i <= 5; ++i) out.push_back(6 + (count - 6) * i / 6);
    out.push_back(count);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Every entry under the folder: its name, type, mode and bytes.
inline std::string fingerprint(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        std::string line = fs::relative(it->path(), folder, ignored).string() + " " + std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(it->path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            line += " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes));
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Calls per kind that a clean run of a session made.
struct Profile {
    int64_t calls[faults::callKinds] = {};
};

inline Profile profileOf(const std::function<void()>& session) {
    faults::reset();
    session();
    Profile p;
    for (int k = 0; k < faults::callKinds; ++k) p.calls[k] = faults::callCount(static_cast<Call>(k));
    faults::reset();
    return p;
}

// The figures of a campaign over one session, printed as a table.
struct Figures {
    std::string session;
    Profile profile;
    std::map<Call, int64_t> runs;
    std::map<Call, int64_t> injected;
    std::map<Call, int64_t> found;
    int64_t findings = 0;

    void print() const {
        std::printf("fault session %s%s\n", session.c_str(), fullCampaign() ? " (full)" : " (sample)");
        std::printf("  %-15s %8s %8s %10s %9s\n", "kind", "calls", "runs", "injected", "findings");
        for (int k = 0; k < faults::callKinds; ++k) {
            const Call kind = static_cast<Call>(k);
            if (profile.calls[k] == 0) continue;
            const auto r = runs.find(kind);
            const auto i = injected.find(kind);
            const auto f = found.find(kind);
            std::printf("  %-15s %8lld %8lld %10lld %9lld\n", std::string(faults::callName(kind)).c_str(),
                        static_cast<long long>(profile.calls[k]),
                        static_cast<long long>(r == runs.end() ? 0 : r->second),
                        static_cast<long long>(i == injected.end() ? 0 : i->second),
                        static_cast<long long>(f == found.end() ? 0 : f->second));
        }
        std::printf("  findings: %lld\n", static_cast<long long>(findings));
        std::fflush(stdout);
    }
};

// Runs a session once for each call number and failure of each kind that a
// clean run of profiled made; check runs the session and returns what went
// wrong ("" when nothing did). only, when given, names the kinds to fail.
inline Figures campaign(const std::string& name, const std::function<void()>& profiled,
                        const std::function<std::string(Call, int64_t, const Failure&)>& check,
                        std::vector<std::string>& problems, const std::vector<Call>& only = {}) {
    Figures figures;
    figures.session = name;
    figures.profile = profileOf(profiled);
    for (int k = 0; k < faults::callKinds; ++k) {
        const Call kind = static_cast<Call>(k);
        const int64_t count = figures.profile.calls[k];
        if (count == 0 || (!only.empty() && std::find(only.begin(), only.end(), kind) == only.end())) continue;
        for (const Failure& failure : failuresFor(kind)) {
            for (const int64_t nth : callNumbers(count)) {
                faults::reset();
                if (failure.errnoValue == 0) faults::shortRead(nth, 1);
                else faults::failCall(kind, nth, failure.errnoValue, failure.lasting ? -1 : 1);
                const std::string problem = check(kind, nth, failure);
                ++figures.runs[kind];
                figures.injected[kind] += faults::injectedCount();
                if (!problem.empty()) {
                    ++figures.findings;
                    // The first few of each kind tell the story.
                    if (++figures.found[kind] <= 12) problems.push_back(describe(kind, nth, failure) + ": " + problem);
                }
                faults::reset();
            }
        }
    }
    return figures;
}

}  // namespace faults_test
