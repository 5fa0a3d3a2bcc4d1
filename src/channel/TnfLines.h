// The lines of a TNF text as the reader sees them: each ends at a CR, and an LF right after the CR
// is skipped; an LF anywhere else is part of the line. A Ctrl-Z ends the text.
#pragma once

#include "channel/TnfFormat.h"

#include <string_view>

namespace cv3::tnf {

class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : rest_(text.substr(0, text.find(kEndOfFile))) {}

    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const std::size_t cr = rest_.find('\r');
        line = rest_.substr(0, cr);
        ended_ = cr != std::string_view::npos;
        rest_.remove_prefix(ended_ ? cr + 1 : rest_.size());
        if (ended_ && rest_.starts_with('\n')) rest_.remove_prefix(1);
        ++number_;
        return true;
    }

    // The number of the line last returned, from 1.
    int number() const { return number_; }
    // Whether the line last returned ended at a CR (the last line of a text cut short does not).
    bool ended() const { return ended_; }

private:
    std::string_view rest_;
    int number_ = 0;
    bool ended_ = false;
};

}  // namespace cv3::tnf
