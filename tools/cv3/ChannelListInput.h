// Reading a TNF channel list for a command: failures come out as FileFailure ("FILE: Corrupt data
// table..", "FILE:LINE: 'fast' is not a valid integer value"), not as the library's message box.
#pragma once

#include "Command.h"

#include "channel/ChannelModel.h"
#include "channel/TnfLint.h"

#include <memory>
#include <string>
#include <vector>

namespace cv3::cli {

// A channel list's bytes and the name its messages give it.
struct ChannelListText {
    std::string name;
    std::string bytes;
};

// The bytes of `file`, or of standard input for "-" (named "stdin"); throws FileFailure when the
// file cannot be read.
ChannelListText LoadChannelList(const std::string& file);

// The model read from `list` (after FixLineEnds when `fixLineEnds`); throws FileFailure when it has
// a wrong header or holds a number that does not convert. Notes about dropped records go to the
// message layer.
std::unique_ptr<ChannelModel> ReadChannelList(const ChannelListText& list, bool fixLineEnds = false);

// What the lint checks the list against: the service slots and name field of the flash variant when
// `flashGiven`; else the longest name field of any variant (a longer name is cut on every receiver).
TnfLintLimits LintLimits(const VariantOptions& variant, bool flashGiven);

// The lint's findings for `list`.
std::vector<TnfFinding> LintChannelList(const ChannelListText& list, const TnfLintLimits& limits);

// "FILE:LINE: fault: message" or "FILE:LINE: warning: message".
std::string FindingText(const std::string& file, const TnfFinding& finding);

// Before a command builds from the list (or edits it): its faults go to stderr, and unless `force`
// the command fails with FileFailure, for a fault loses data on the way to the receiver. The message
// says what is not done and what --force does instead. Warnings are left to `cv3 tnf check`.
void RefuseFaultyList(const ChannelListText& list, const TnfLintLimits& limits, bool force,
                      const char* notDone = "nothing is built", const char* forced = "--force builds it anyway");

}  // namespace cv3::cli
