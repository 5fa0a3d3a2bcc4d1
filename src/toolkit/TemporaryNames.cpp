/*
 * Keeps the listed names in a fixed table of atomic pointers: a constructor claims the first null
 * slot for its own copy of the path, Release empties it, and RemoveTemporaryNames walks the table
 * without a lock.
 */
#include "toolkit/TemporaryNames.h"

#include <array>
#include <atomic>
#include <cstring>

namespace cv3 {
namespace {

// Each slot holds a name allocated by the lister; the handler only reads it.
std::array<std::atomic<char*>, kMaxTemporaryNames> g_names{};

}  // namespace

TemporaryName::TemporaryName(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(file, ec).string();
    char* copy = new char[absolute.size() + 1];
    std::memcpy(copy, absolute.c_str(), absolute.size() + 1);
    for (std::size_t i = 0; i < g_names.size(); ++i) {
        char* expected = nullptr;
        if (g_names[i].compare_exchange_strong(expected, copy)) {
            slot_ = static_cast<int>(i);
            return;
        }
    }
    // Every slot was taken: slot_ stays -1, so Release has nothing to undo.
    delete[] copy;
}

void TemporaryName::Release() noexcept {
    if (slot_ < 0) return;
    delete[] g_names[static_cast<std::size_t>(slot_)].exchange(nullptr);
    slot_ = -1;
}

void RemoveTemporaryNames() noexcept {
    for (auto& slot : g_names)
        if (const char* name = slot.load()) RemoveListedFile(name);
}

}  // namespace cv3
