// The PC side of the receiver emulator's line in the fuzz builds: every fuzz target links
// ScriptedEmulatorLine.cpp in place of the pseudo-terminal, so the emulator runs on the calling
// thread, byte for byte as a script decides, and no target opens a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace cv3::fuzz {

class ScriptedPc {
public:
    virtual ~ScriptedPc() = default;
    // The emulator sends `byte`; false when the PC has closed the line.
    virtual bool ToPc(std::uint8_t byte) = 0;
    // The next byte from the PC; false when the PC has nothing more to say (the line closes).
    virtual bool FromPc(std::uint8_t& byte) = 0;
    // Whether a byte from the PC is waiting.
    virtual bool PcWaiting() = 0;
    // The emulator stalls for `span`.
    virtual void Stall(std::chrono::milliseconds span) = 0;
};

// The PC every EmulatorLine talks to until the next call; nullptr makes the line closed.
void UseScriptedPc(ScriptedPc* pc);

}  // namespace cv3::fuzz
