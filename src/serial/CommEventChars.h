// The serial port's special characters.
//
// XonChar and XoffChar resume and stop transmission under software flow control. ErrorChar, EofChar
// and EvtChar are kept for the port's users but have no effect on Linux (terminals replace no
// error bytes and raise no event on a character). GUI thread only, like the port.
#pragma once

#include <cstdint>

namespace cv3 {

class TCustomComm;

class TCommEventChars {
public:
    explicit TCommEventChars(TCustomComm& owner) : FOwner(owner) {}
    TCommEventChars(const TCommEventChars&) = delete;
    TCommEventChars& operator=(const TCommEventChars&) = delete;

    std::uint8_t XonChar() const { return FXonChar; }
    std::uint8_t XoffChar() const { return FXoffChar; }
    std::uint8_t ErrorChar() const { return FErrorChar; }
    std::uint8_t EofChar() const { return FEofChar; }
    std::uint8_t EvtChar() const { return FEvtChar; }

    // Index 1 XonChar, 2 XoffChar, 3 ErrorChar, 4 EofChar, 5 EvtChar; another index changes nothing.
    // Applies the change to an open port (the owner's UpdateDataControlBlock).
    void SetEventChar(int index, std::uint8_t value);
    // Copies the five characters of `source` and applies them.
    void Assign(const TCommEventChars& source);

private:
    TCustomComm& FOwner;
    std::uint8_t FXonChar = 17;
    std::uint8_t FXoffChar = 19;
    std::uint8_t FErrorChar = 0;
    std::uint8_t FEofChar = 0;
    std::uint8_t FEvtChar = 0;
};

}  // namespace cv3
