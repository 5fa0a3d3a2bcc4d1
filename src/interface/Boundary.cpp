/*
 * Keeps one error text per thread and one process-wide prologue pointer, both used by Guarded
 * around an export's body.
 */
#include "interface/Boundary.h"

#include <atomic>
#include <stdexcept>

namespace cv3 {

namespace {
thread_local std::string t_lastError;
std::atomic<void (*)()> g_prologue{nullptr};
}  // namespace

void BeginExportCall() { t_lastError.clear(); }

void SetLastError(std::string_view message) {
    t_lastError.assign(message);
    // An empty text means success to the host, so a failure without a message still needs some
    // words.
    if (t_lastError.empty()) t_lastError = "unknown failure";
}

const std::string& LastError() { return t_lastError; }

void SetExportPrologue(void (*prologue)()) { g_prologue.store(prologue); }

void RunExportPrologue() {
    if (auto* prologue = g_prologue.load()) prologue();
}

std::string RequireText(const char* text, std::string_view argument) {
    if (!text) throw std::invalid_argument(std::string(argument) + " is a null pointer");
    return text;
}

}  // namespace cv3
