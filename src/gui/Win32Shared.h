// What the native windows share: their modality, their font, their window classes and the 32-bit
// pictures they draw and read. GUI thread. Windows handles are passed as void* (HWND, HDC, HFONT),
// so that this header needs no system header.
#pragma once

#include "toolkit/Progress.h"

#include <cstdint>
#include <vector>

namespace cv3::gui {

// While a window is shown modally, the thread's other top-level windows (a host's own included)
// take no input; they are enabled again when it goes.
class ModalScope {
public:
    // `window` stays enabled; every other enabled, visible top-level window of the calling thread is
    // disabled for the life of the scope.
    explicit ModalScope(void* window);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    std::vector<void*> disabled_;
};

// The dialogs' font, "MS Sans Serif" at 8 points (11 pixels); made once, never freed.
void* DialogFont();

// Registers the window class `name` (once) with the window procedure `proc` (a WNDPROC), the arrow
// cursor and the button-face ground.
void RegisterDialogClass(const char* name, void* proc);

// Takes the system menu down to Move and Close, as for a fixed border without minimise or maximise.
void KeepOnlyMoveAndClose(void* window);

// A pixel of a 32-bit picture: blue in the lowest byte, then green, then red.
constexpr std::uint32_t DibPixelOf(TColor c) {
    return (std::uint32_t(RedOf(c)) << 16) | (std::uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}
constexpr TColor ColorOfDibPixel(std::uint32_t p) { return MakeColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// A 32-bit picture in memory, top row first, selected into a memory device context of its own.
class MemoryBitmap {
public:
    MemoryBitmap(int width, int height);
    ~MemoryBitmap();
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    void* Dc() const { return dc_; }
    // After GdiFlush: width × height pixels, row by row.
    const std::uint32_t* Pixels() const;

private:
    void* dc_;
    void* bitmap_;
    void* previous_;
    void* bits_ = nullptr;
};

// Puts `picture` onto `dc` at (x, y) in one piece (SetDIBitsToDevice).
void PutPicture(void* dc, int x, int y, const RgbCanvas& picture);

}  // namespace cv3::gui
