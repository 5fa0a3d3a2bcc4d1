// The C boundary of the library. Every export runs its body through `Guarded`: a C++ exception must
// never unwind into a C host, so it is caught here, its message recorded for CV3GetLastError(), and the
// export returns its failure value. This is the only place that catches exceptions for the exports.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace cv3 {

// Starts an export call: clears the calling thread's last error.
void BeginExportCall();

// Records `message` as the calling thread's last error.
void SetLastError(std::string_view message);

// The calling thread's last error ("" after a call that succeeded).
const std::string& LastError();

// A text argument from the host: a null pointer is a failure naming the argument.
std::string RequireText(const char* text, std::string_view argument);

// The step every guarded export takes before its body. The shared library installs one when it is
// loaded (switching over to windows when the host has a display); the core alone has none. A
// failure inside it fails the export like a failure of the body.
void SetExportPrologue(void (*prologue)());
void RunExportPrologue();

template <typename R, typename Body>
R Guarded(R failure, Body&& body) noexcept {
    BeginExportCall();
    try {
        RunExportPrologue();
        return body();
    } catch (const std::exception& e) {
        SetLastError(e.what());
    } catch (...) {
        SetLastError("unknown failure");
    }
    return failure;
}

template <typename Body>
void Guarded(Body&& body) noexcept {
    Guarded(0, [&] {
        body();
        return 0;
    });
}

}  // namespace cv3
