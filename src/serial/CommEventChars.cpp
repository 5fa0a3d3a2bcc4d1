/*
 * Changes the port's special characters and then has the owning port apply its line settings
 * again, which reaches the device only while it is open.
 */
#include "serial/CommEventChars.h"

#include "serial/CommInt.h"

namespace cv3 {

void TCommEventChars::SetEventChar(int index, std::uint8_t value) {
    std::uint8_t* const chars[] = {&FXonChar, &FXoffChar, &FErrorChar, &FEofChar, &FEvtChar};
    // The table is zero-based, so index 5 writes chars[4].
    if (index < 1 || index > 5) return;
    *chars[index - 1] = value;
    FOwner.UpdateDataControlBlock();
}

void TCommEventChars::Assign(const TCommEventChars& source) {
    FXonChar = source.FXonChar;
    FXoffChar = source.FXoffChar;
    FErrorChar = source.FErrorChar;
    FEofChar = source.FEofChar;
    FEvtChar = source.FEvtChar;
    FOwner.UpdateDataControlBlock();
}

}  // namespace cv3
