// EmulatorLine over the ScriptedPc: the emulator's line without a terminal, for the fuzz builds.
#include "ScriptedPc.h"
#include "emulator/EmulatorLine.h"

namespace cv3 {

namespace {

fuzz::ScriptedPc* g_pc = nullptr;

[[noreturn]] void Closed() { throw EmulatorLineClosed("the PC closed the line"); }

}  // namespace

void fuzz::UseScriptedPc(ScriptedPc* pc) { g_pc = pc; }

EmulatorLine::EmulatorLine(unsigned, std::function<bool()> stopRequested, std::function<void()> onSent)
    : path_("scripted"), stopRequested_(std::move(stopRequested)), onSent_(std::move(onSent)) {}

EmulatorLine::~EmulatorLine() = default;

void EmulatorLine::WaitForPc() {}

void EmulatorLine::Send(std::uint8_t byte) {
    if (g_pc == nullptr || !g_pc->ToPc(byte)) Closed();
}

std::uint8_t EmulatorLine::Receive() {
    std::uint8_t byte = 0;
    if (g_pc == nullptr || !g_pc->FromPc(byte)) Closed();
    return byte;
}

bool EmulatorLine::Pending() { return g_pc != nullptr && g_pc->PcWaiting(); }

void EmulatorLine::Lose() {}

void EmulatorLine::Stall(std::chrono::milliseconds span) {
    if (g_pc != nullptr) g_pc->Stall(span);
}

std::optional<std::uint8_t> EmulatorLine::Linger(std::chrono::milliseconds) {
    std::uint8_t byte = 0;
    if (g_pc != nullptr && g_pc->FromPc(byte)) return byte;
    return std::nullopt;
}

// The scripted PC keeps to the line settings: raw 8N1 without flow control at 115200 bit/s.
EmulatorPcLine EmulatorLine::PcSettings() const { return {}; }

unsigned EmulatorLine::PcSpeed() const { return 115200; }

}  // namespace cv3
