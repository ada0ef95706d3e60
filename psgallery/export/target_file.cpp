/*
 * Writes a file under a temporary name and gives it its final name only once it is complete, so a
 * failed write leaves an existing file untouched. The order is openTarget, any number of
 * writeTarget calls, then finishTarget, which closes and renames or discards. The first error is
 * kept in the TargetFile and makes later writes do nothing, so callers may check once at the end.
 */
#include "psgallery/export/target_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace psgallery {

namespace dos = pc::dos;

bool openTarget(TargetFile& target, const std::string& finalPath) {
    target = TargetFile{};
    target.finalPath = finalPath;
    const std::string directory = dos::directoryOf(finalPath);
    // The temporary file lies in the final directory, so the rename stays within one file system.
    // For "out/A.png" in process 42 the names tried are "out/.A.png.42.tmp", then
    // "out/.A.png.42-1.tmp" and so on.
    const std::string stem = directory + "." + dos::nameOf(finalPath) + "." + std::to_string(getpid());
    // A temporary name left by another run is never reused or replaced.
    for (int attempt = 0; attempt < 100 && target.handle == dos::noHandle; ++attempt) {
        target.temporaryPath = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
        target.handle = dos::createNew(target.temporaryPath);
        const int16_t code = dos::takeError();
        // Only a denied access where the name turns out to exist leads to another attempt; other
        // errors end the search at once.
        if (target.handle == dos::noHandle && (code != dos::errAccessDenied || !dos::findExact(target.temporaryPath))) {
            dos::takeError();
            target.errorCode = code;
            target.temporaryPath.clear();
            return false;
        }
        dos::takeError();
    }
    return target.handle != dos::noHandle;
}

void writeTarget(TargetFile& target, const void* bytes, size_t count) {
    if (target.failed || target.handle == dos::noHandle) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // Chunks of at most 1 MiB keep the count within 32 bits. A short write is no error: the
        // loop goes on after the bytes written.
        const auto chunk = static_cast<int32_t>(std::min<size_t>(count, 1 << 20));
        const int32_t written = dos::write(target.handle, p, chunk);
        const int16_t code = dos::takeError();
        if (written <= 0) {
            target.failed = true;
            target.errorCode = code != 0 ? code : dos::errWriteFault;
            return;
        }
        p += written;
        count -= static_cast<size_t>(written);
    }
}

void discardTarget(TargetFile& target) {
    if (target.handle != dos::noHandle) dos::close(target.handle);
    target.handle = dos::noHandle;
    if (!target.temporaryPath.empty()) dos::removeFile(target.temporaryPath);
    target.temporaryPath.clear();
    dos::takeError();
}

TargetResult finishTarget(TargetFile& target, bool replace) {
    if (target.handle == dos::noHandle) return TargetResult::Failed;
    const bool closed = dos::close(target.handle);
    // Cleared at once so that discardTarget does not close the handle a second time.
    target.handle = dos::noHandle;
    const int16_t closeCode = dos::takeError();
    if (target.failed || !closed) {
        if (target.errorCode == 0) target.errorCode = closeCode != 0 ? closeCode : dos::errWriteFault;
        discardTarget(target);
        return TargetResult::Failed;
    }
    if (dos::rename(target.temporaryPath, target.finalPath, replace)) {
        target.temporaryPath.clear();
        return TargetResult::Written;
    }
    target.errorCode = dos::takeError();
    // Denied access can have other causes, so the target counts as existing only if it is really
    // found.
    const bool exists = !replace && target.errorCode == dos::errAccessDenied && dos::findExact(target.finalPath);
    dos::takeError();
    discardTarget(target);
    return exists ? TargetResult::Exists : TargetResult::Failed;
}

std::string reasonOf(int16_t code, const std::string& path) {
    int errnoValue = dos::errnoOf(code);
    // Code 5 stands for a directory in the way too.
    uint8_t attr = 0;
    // The final slash is removed so that the directory entry itself is looked up.
    const std::string entry = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (code == dos::errAccessDenied && !entry.empty() && dos::attributesOf(entry, attr) &&
        (attr & dos::attrDirectory) != 0)
        errnoValue = EISDIR;
    dos::takeError();
    // A code without an errno match is shown by its number.
    if (errnoValue == 0) return "error " + std::to_string(code);
    return std::strerror(errnoValue);
}

}  // namespace psgallery
