/*
 * Runs a transfer's small window directly on the Win32 API: the constructor builds the hidden
 * frame, its labels and the Cancel button, and `ShowCentered` brings it up. Window messages reach
 * the object through the pointer kept in `GWLP_USERDATA`, and Cancel and the close box are only
 * passed on to the callbacks, so the window stays until its owner hides or destroys it. The bar
 * hands its pictures to `Present`, which draws into the paint's DC while `paintDc_` is set and
 * otherwise straight onto the visible window.
 */
#include "gui/Win32TransferWindow.h"

#include "gui/Win32Loop.h"
#include "gui/Win32Shared.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace cv3::gui {

namespace {

constexpr const char* kClassName = "CV3TransferWindow";
// Without `WS_VISIBLE` the window stays hidden until `ShowCentered`; `WS_CLIPCHILDREN` keeps the
// panel and bar drawing off the labels and the button.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr int kGlyph = 18;
// Panel1, in client coordinates: (4, 3, 353, 29).
constexpr RECT kPanel{4, 3, 4 + 353, 3 + 29};
constexpr int kBarWidth = 351;
constexpr int kBarHeight = 7;
constexpr int kLabelHeight = 13;
constexpr int kCounterRight = 4 + 350;

// The Cancel button's picture: a diagonal cross on a transparent ground.
bool OnCross(int x, int y) {
    // The margin leaves 3 to 14 on both axes. (5, 6) lies on one stroke, as the difference is 1,
    // and (5, 12) on the other, as the sum is 17; (5, 9) is on neither.
    if (x < 3 || y < 3 || x >= kGlyph - 3 || y >= kGlyph - 3) return false;
    return std::abs(x - y) <= 1 || std::abs(x + y - (kGlyph - 1)) <= 1;
}

void DrawCancelButton(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    char text[32];
    const int length = GetWindowTextA(item.hwndItem, text, sizeof text);
    SelectObject(dc, static_cast<HFONT>(DialogFont()));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);
    constexpr int kSpacing = 4;
    const int shift = pushed ? 1 : 0;
    // Glyph, gap and caption are centred as one block: in a button 78 wide with a caption of 34,
    // (78 - 56) / 2 puts the cross at 11 and the text at 33, each one further when pushed.
    const int left = (r.right - r.left - (kGlyph + kSpacing + extent.cx)) / 2 + shift;
    const int glyphTop = (r.bottom - r.top - kGlyph) / 2 + shift;
    const COLORREF cross = disabled ? RGB(128, 128, 128) : RGB(255, 0, 0);
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x)
            if (OnCross(x, y)) SetPixelV(dc, left + x, glyphTop + y, cross);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    TextOutA(dc, left + kGlyph + kSpacing, (r.bottom - r.top - extent.cy) / 2 + shift, text, length);
}

HWND MakeLabel(HWND parent, int x, int y, DWORD align) {
    const HWND label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | align, x, y, 0,
                                       kLabelHeight, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return label;
}

// The buffer has one extra place because `GetWindowTextA` writes a terminator; its result excludes
// that, so the resize trims it off. An empty label gives an empty string.
std::string TextOf(void* window) {
    const HWND w = static_cast<HWND>(window);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(w)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

struct Win32TransferWindow::Handlers {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Win32TransferWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // Null while the constructor is still building the window and again once the destructor
        // has begun, so the cases below can rely on a whole object.
        if (!self) return DefWindowProcA(window, message, wParam, lParam);
        switch (message) {
        case WM_COMMAND:
            // Both the button, whose id is `IDCANCEL`, and Esc arrive as this command. Any other,
            // such as the `IDOK` that Enter sends in a dialog, is swallowed.
            if (LOWORD(wParam) == IDCANCEL && self->OnCancel) self->OnCancel();
            return 0;
        case WM_CLOSE:
            if (self->OnCloseBox) self->OnCloseBox();
            // Returning without `DefWindowProcA` matters: the default handling would destroy the
            // window while `window_` still refers to it.
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(window, &paint);
            RECT panel = kPanel;
            DrawEdge(dc, &panel, BDR_SUNKENOUTER, BF_RECT);
            // Set only around `Paint`, since the DC is invalid after `EndPaint`; left set, it
            // would send later progress pictures to a dead DC.
            self->paintDc_ = dc;
            self->bar_.Paint();
            self->paintDc_ = nullptr;
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
            // The brush belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_DRAWITEM:
            DrawCancelButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
        }
    }
};

Win32TransferWindow::Win32TransferWindow(Kind kind) {
    RegisterDialogClass(kClassName, reinterpret_cast<void*>(&Handlers::Proc));
    const bool upload = kind == Kind::Upload;
    RECT frame{0, 0, upload ? 362 : 358, upload ? 59 : 58};
    // The sizes above are client areas; this grows them by caption and border, so that the fixed
    // child positions fit.
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_TOPMOST);
    const HWND window = CreateWindowExA(WS_EX_TOPMOST, kClassName, upload ? "STB to PC" : "PC to STB", kStyle,
                                        CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                        frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Must precede the first `SetStatus`, because `SetText` maps label positions into `window_`.
    window_ = window;
    KeepOnlyMoveAndClose(window);

    label1_ = MakeLabel(window, kPanel.left + 3, kPanel.top + 3, SS_LEFT);
    // Created with no width at its right edge, 354, which `SetText` then preserves.
    label2_ = MakeLabel(window, kCounterRight, kPanel.top + 3, SS_RIGHT);
    if (upload) label3_ = MakeLabel(window, 5, 45, SS_LEFT);
    SetStatus(kWaiting);
    const HWND cancel = CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 280, 34, 78, 24,
                                        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)),
                                        GetModuleHandleA(nullptr), nullptr);
    SendMessageA(cancel, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);

    bar_.SetBounds(kBarWidth, kBarHeight);
    bar_.SetBackColor(MakeColor(0, 0, 0));
    bar_.SetBorderColor(MakeColor(0, 0, 0));
    bar_.SetFromColor(MakeColor(0, 0, 255));
    bar_.SetToColor(MakeColor(0, 255, 255));
    bar_.SetTextFont(std::make_shared<GdiProgressFont>(DialogFont()));
    bar_.SetSurface(this);

    // Comes last, so that no message reaches a half-built object through `Proc`.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    MarkAsDialog(window);
}

Win32TransferWindow::~Win32TransferWindow() {
    // Detached first, because `DestroyWindow` sends messages of its own; the labels and the button
    // go with their parent.
    SetWindowLongPtrA(static_cast<HWND>(window_), GWLP_USERDATA, 0);
    DestroyWindow(static_cast<HWND>(window_));
}

void Win32TransferWindow::SetText(void* label, std::string_view text, bool rightAligned) {
    const HWND l = static_cast<HWND>(label);
    const std::string s(text);
    // The label sizes itself to its text; the counter keeps its right edge.
    const HDC dc = GetDC(l);
    SelectObject(dc, static_cast<HFONT>(DialogFont()));
    SIZE extent{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &extent);
    ReleaseDC(l, dc);
    RECT r;
    GetWindowRect(l, &r);
    // `SetWindowPos` takes a child's place in its parent's client coordinates, while
    // `GetWindowRect` gives screen ones.
    MapWindowPoints(HWND_DESKTOP, static_cast<HWND>(window_), reinterpret_cast<POINT*>(&r), 2);
    // With the right edge at 354, a counter 40 wide starts at 314, and one 60 wide at 294.
    const int left = rightAligned ? r.right - extent.cx : r.left;
    // The old text's area is repainted as well as the new one's.
    InvalidateRect(static_cast<HWND>(window_), &r, TRUE);
    SetWindowPos(l, nullptr, left, r.top, extent.cx, kLabelHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextA(l, s.c_str());
}

void Win32TransferWindow::SetStatus(std::string_view text) { SetText(label1_, text, false); }
void Win32TransferWindow::SetCounter(std::string_view text) { SetText(label2_, text, true); }
void Win32TransferWindow::SetRetry(std::string_view text) {
    if (label3_) SetText(label3_, text, false);
}

std::string Win32TransferWindow::StatusText() const { return TextOf(label1_); }
std::string Win32TransferWindow::CounterText() const { return TextOf(label2_); }

void Win32TransferWindow::ShowCentered() {
    const HWND window = static_cast<HWND>(window_);
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    SetWindowPos(window, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    // The focus is on the window itself, not on the button: Enter and Space press nothing.
    SetFocus(window);
    // Paints now instead of waiting for the message loop to get to it.
    UpdateWindow(window);
}

void Win32TransferWindow::Hide() { ShowWindow(static_cast<HWND>(window_), SW_HIDE); }

bool Win32TransferWindow::Shown() const { return IsWindowVisible(static_cast<HWND>(window_)) != 0; }

void Win32TransferWindow::Present(const RgbCanvas& picture) {
    if (paintDc_) {
        PutPicture(paintDc_, kBarLeft, kBarTop, picture);
        return;
    }
    const HWND window = static_cast<HWND>(window_);
    // A picture for a hidden window is dropped; the paint after showing asks the bar again.
    if (!window || !IsWindowVisible(window)) return;
    const HDC dc = GetDC(window);
    PutPicture(dc, kBarLeft, kBarTop, picture);
    ReleaseDC(window, dc);
    // Drawn before the call returns, so that what is on the screen is the current picture.
    GdiFlush();
    ++immediatePaints_;
}

void Win32TransferWindow::Invalidate() {
    const RECT bar{kBarLeft, kBarTop, kBarLeft + kBarWidth, kBarTop + kBarHeight};
    // No erase, so the bar doesn't flicker through the background colour.
    InvalidateRect(static_cast<HWND>(window_), &bar, FALSE);
}

TextMask GdiProgressFont::Render(std::string_view text) const {
    const std::string s(text);
    SIZE extent{};
    {
        // Measuring needs only a DC with the font selected, so one pixel is enough; the real
        // bitmap can be made only once the size is known.
        const MemoryBitmap measuring(1, 1);
        SelectObject(static_cast<HDC>(measuring.Dc()), static_cast<HFONT>(font_));
        GetTextExtentPoint32A(static_cast<HDC>(measuring.Dc()), s.c_str(), static_cast<int>(s.size()), &extent);
    }
    const int w = extent.cx, h = extent.cy;
    // Empty text ends here with an empty mask, before a bitmap of no size is asked for.
    if (w <= 0 || h <= 0) return TextMask{};
    const MemoryBitmap picture(w, h);
    const HDC dc = static_cast<HDC>(picture.Dc());
    SelectObject(dc, static_cast<HFONT>(font_));
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 0, 0, s.c_str(), static_cast<int>(s.size()));
    TextMask mask{w, h, std::vector<bool>(std::size_t(w) * std::size_t(h))};
    const std::uint32_t* pixels = picture.Pixels();
    // The mask drops the unused top byte of each pixel. Only pure black counts as text, so a
    // smoothed grey edge pixel stays out.
    for (std::size_t i = 0; i < mask.black.size(); ++i) mask.black[i] = (pixels[i] & 0xFFFFFF) == 0;
    return mask;
}

}  // namespace cv3::gui
