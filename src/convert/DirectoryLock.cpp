/*
 * Supplies the portable half of the directory lock: a polling loop that leaves each attempt to the
 * caller's callback, and the directory's name for messages.
 */
#include "convert/DirectoryLock.h"

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace cv3 {
namespace {

constexpr std::chrono::milliseconds kLockPoll{20};

}  // namespace

std::string CurrentDirectoryName() {
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string(kCurrentDirectory) : kCurrentDirectory + (" " + current.string());
}

void WaitForDirectoryLock(std::chrono::milliseconds wait, const std::function<bool()>& tryLock) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The attempt comes before the deadline check, so a zero wait still tries once; an exception
    // from tryLock ends the wait at once.
    while (!tryLock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(CurrentDirectoryName() + " is locked by another conversion (waited " +
                                     std::to_string(wait.count()) + " ms); try again when it has finished");
        std::this_thread::sleep_for(kLockPoll);
    }
}

}  // namespace cv3
