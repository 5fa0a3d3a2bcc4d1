/*
 * Gives the native windows their modality, font, window classes and 32-bit pictures. A modal scope
 * remembers the windows it disabled and enables just those again when it ends. Pictures drawn in
 * memory and pictures put onto a device share one bitmap layout, with the top row first.
 */
#include "gui/Win32Shared.h"

#include <windows.h>

namespace cv3::gui {

namespace {

struct Disabling {
    HWND keep;
    std::vector<void*>* disabled;
};

BOOL CALLBACK DisableOne(HWND window, LPARAM data) {
    auto* d = reinterpret_cast<Disabling*>(data);
    // A window that is already disabled is not recorded, so a nested scope does not enable what an
    // outer one has disabled.
    if (window != d->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        d->disabled->push_back(window);
    }
    return TRUE;
}

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down; a positive one would turn the
    // picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

ModalScope::ModalScope(void* window) {
    Disabling d{static_cast<HWND>(window), &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&d));
}

ModalScope::~ModalScope() {
    // A recorded window may have been destroyed during the scope, hence the test before enabling
    // it.
    for (void* window : disabled_)
        if (IsWindow(static_cast<HWND>(window))) EnableWindow(static_cast<HWND>(window), TRUE);
}

void* DialogFont() {
    // The negative height asks for characters 11 pixels high, not for a cell of that height.
    static const HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

void RegisterDialogClass(const char* name, void* proc) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // The first registration of a name stands; a later call with another procedure changes
    // nothing.
    if (GetClassInfoExA(GetModuleHandleA(nullptr), name, &existing)) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(proc);
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour serves as a class brush only as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

void KeepOnlyMoveAndClose(void* window) {
    const HMENU menu = GetSystemMenu(static_cast<HWND>(window), FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(menu, command, MF_BYCOMMAND);
}

MemoryBitmap::MemoryBitmap(int width, int height) {
    const BITMAPINFO info = TopDown32(width, height);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    dc_ = dc;
    bitmap_ = bitmap;
    // The displaced bitmap is kept because the destructor must select it back before it can delete
    // ours.
    previous_ = SelectObject(dc, bitmap);
}

MemoryBitmap::~MemoryBitmap() {
    SelectObject(static_cast<HDC>(dc_), static_cast<HGDIOBJ>(previous_));
    DeleteObject(static_cast<HBITMAP>(bitmap_));
    DeleteDC(static_cast<HDC>(dc_));
}

const std::uint32_t* MemoryBitmap::Pixels() const {
    // GDI may batch drawing calls, so they are completed before the memory is read.
    GdiFlush();
    return static_cast<const std::uint32_t*>(bits_);
}

void PutPicture(void* dc, int x, int y, const RgbCanvas& picture) {
    const int w = picture.Width(), h = picture.Height();
    // Rows of four-byte pixels need no padding: in a picture 4 wide, column 1 of row 2 is element
    // 2 × 4 + 1 = 9.
    std::vector<std::uint32_t> bits(std::size_t(w) * std::size_t(h));
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            bits[std::size_t(row) * std::size_t(w) + std::size_t(column)] = DibPixelOf(picture.Pixel(column, row));
    const BITMAPINFO info = TopDown32(w, h);
    SetDIBitsToDevice(static_cast<HDC>(dc), x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
}

}  // namespace cv3::gui
