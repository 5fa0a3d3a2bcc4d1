#include "gui/Win32MessageBoxes.h"

#include "toolkit/GuiLoop.h"

#include <windows.h>

namespace cv3::gui {

namespace {

// A CR alone is the system's line break; the box breaks lines at CR LF.
std::string BoxText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

// The box's one button says "Yes": it is renamed when the box is activated, before it is drawn.
thread_local HHOOK t_hook = nullptr;

LRESULT CALLBACK RenameButton(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = t_hook;
    if (code == HCBT_ACTIVATE) {
        SetDlgItemTextA(reinterpret_cast<HWND>(wParam), IDOK, "&Yes");
        UnhookWindowsHookEx(hook);
        t_hook = nullptr;
        return 0;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void ShowWin32MessageBox(bool error, std::string_view text) {
    const std::string shown = BoxText(text);
    t_hook = SetWindowsHookExA(WH_CBT, RenameButton, nullptr, GetCurrentThreadId());
    const UINT flags = MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONWARNING);
    MessageBoxA(GetActiveWindow(), shown.c_str(), error ? "Error" : "Warning", flags);
    if (t_hook) {
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
}

void Win32MessageSink::ErrorBox(std::string_view text) {
    Gui().Synchronize([&] { ShowWin32MessageBox(true, text); });
}

void Win32MessageSink::WarningBox(std::string_view text) {
    Gui().Synchronize([&] { ShowWin32MessageBox(false, text); });
}

void Win32MessageSink::Note(std::string_view text) {
    const std::string line = program_ + ": note: " + std::string(text) + "\n";
    OutputDebugStringA(line.c_str());
    notes_.Note(text);
}

}  // namespace cv3::gui
