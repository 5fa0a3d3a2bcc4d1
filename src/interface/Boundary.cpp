#include "interface/Boundary.h"

#include <stdexcept>

namespace cv3 {

namespace {
thread_local std::string t_lastError;
}

void BeginExportCall() { t_lastError.clear(); }

void SetLastError(std::string_view message) {
    t_lastError.assign(message);
    if (t_lastError.empty()) t_lastError = "unknown failure";
}

const std::string& LastError() { return t_lastError; }

std::string RequireText(const char* text, std::string_view argument) {
    if (!text) throw std::invalid_argument(std::string(argument) + " is a null pointer");
    return text;
}

}  // namespace cv3
