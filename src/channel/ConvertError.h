// The error of the channel-data conversions: a text that should be a number and is not.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace cv3 {

class EConvertError : public std::runtime_error {
public:
    // "'<text>' is not a valid integer value (line <line>)"; a very long text is shortened.
    EConvertError(std::string_view text, int line);

    int line() const { return line_; }

private:
    int line_;
};

}  // namespace cv3
