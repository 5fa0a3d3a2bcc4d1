// A message sink that drops everything: a fuzz target's notes and boxes are noise, not findings.
#pragma once

#include "toolkit/Messages.h"

#include <string_view>

namespace cv3::fuzz {

class SilentSink final : public MessageSink {
public:
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view) override {}
    void Note(std::string_view) override {}
};

// Installs one SilentSink for the whole run.
inline void Silence() {
    static SilentSink sink;
    SetMessageSink(&sink);
}

}  // namespace cv3::fuzz
