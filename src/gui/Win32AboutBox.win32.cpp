/*
 * Shows a small modal box with the about text and holds its caller until the box is closed. The
 * function that creates the window and the window procedure share one local flag, whose address
 * travels in the window's user data. WM_CLOSE sets the flag, the nested message loop ends once it
 * sees it set, and only then is the window destroyed.
 */
#include "gui/Win32AboutBox.h"

#include "gui/Win32Shared.h"
#include "toolkit/About.h"
#include "toolkit/GuiLoop.h"

#include <windows.h>

#include <string>

namespace cv3::gui {

namespace {

constexpr const char* kClassName = "CV3AboutBox";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

LRESULT CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        auto* closed = reinterpret_cast<bool*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // Handled without DefWindowProcA, whose answer to WM_CLOSE is to destroy the window; here
        // the creator does that after its loop.
        if (closed) *closed = true;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        const std::string text = std::string(kAboutCaption) + " " + Version();
        SelectObject(dc, static_cast<HFONT>(DialogFont()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int ShowWin32AboutBox() {
    RegisterDialogClass(kClassName, reinterpret_cast<void*>(&AboutProc));
    RECT frame{0, 0, 155, 43};
    // The client rectangle grows outwards, so left and top may turn negative; the outer size is
    // therefore right minus left and bottom minus top.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    // The designed place is the window's top left corner.
    const HWND window = CreateWindowExA(0, kClassName, kAboutCaption, kStyle, 498, 388,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    if (!window) return 2;
    KeepOnlyMoveAndClose(window);
    bool closed = false;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&closed));
    {
        // This scope ends before DestroyWindow, so the other windows can take the activation again
        // when the box goes.
        const ModalScope modal(window);
        ShowWindow(window, SW_SHOWNORMAL);
        SetForegroundWindow(window);
        UpdateWindow(window);
        Gui().RunUntil([&] { return closed; });
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return 2;
}

}  // namespace cv3::gui
