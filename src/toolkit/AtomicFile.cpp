/*
 * Holds the process-wide sets of kept and backed-up targets, makes the names used beside a target,
 * and wraps AtomicFile for whole buffers. AtomicFile's constructor looks its target up in both
 * sets once, so a target must be registered before its AtomicFile is constructed.
 */
#include "toolkit/AtomicFile.h"

#include "toolkit/AtomicFileNames.h"

#include <mutex>
#include <random>
#include <set>
#include <string>

namespace cv3 {
namespace {

// Targets named by absolute, normal path.
class TargetSet {
public:
    void Insert(const std::filesystem::path& target) {
        const std::lock_guard lock(mutex_);
        targets_.insert(Key(target));
    }
    bool Contains(const std::filesystem::path& target) {
        const std::lock_guard lock(mutex_);
        return targets_.contains(Key(target));
    }

private:
    // Makes "out/../a.bin" and "a.bin" the same entry. The work is on the text alone: links are
    // not resolved, and a relative path depends on the current directory at the time of the call.
    static std::string Key(const std::filesystem::path& target) {
        std::error_code ec;
        return std::filesystem::absolute(target, ec).lexically_normal().string();
    }
    std::mutex mutex_;
    std::set<std::string> targets_;
};

TargetSet g_kept;
TargetSet g_backedUp;

}  // namespace

bool IsKept(const std::filesystem::path& target) { return g_kept.Contains(target); }
void KeepExisting(const std::filesystem::path& target) { g_kept.Insert(target); }
bool IsBackedUp(const std::filesystem::path& target) { return g_backedUp.Contains(target); }
void BackUpExisting(const std::filesystem::path& target) { g_backedUp.Insert(target); }

std::string BackupNameFor(const std::string& name) { return name + "~"; }

std::string TemporaryNameFor(const std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so names can be made concurrently without a lock.
    thread_local std::mt19937 random{std::random_device{}()};
    // The array has 62 characters and a terminating null, so sizeof is 63 and the last index
    // picked is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string temp = "." + name + ".";
    for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
    return temp;
}

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFile file(target);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view text) {
    WriteFileAtomically(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void WriteFilesAtomically(std::span<const FileContent> files) {
    // If a later file fails to open or write, unwinding destroys these objects and so removes
    // their temporary files.
    std::vector<std::unique_ptr<AtomicFile>> written;
    for (const auto& [target, bytes] : files) {
        written.push_back(std::make_unique<AtomicFile>(target));
        written.back()->Write(bytes.data(), bytes.size());
    }
    for (const auto& file : written) file->Commit();
}

}  // namespace cv3
