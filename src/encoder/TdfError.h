// The one exception class of the download-file encoder and reader: a malformed descriptor, an image
// that cannot be read, a download file that is damaged or not one at all. The message names the file
// and what is wrong with it.
#pragma once

#include <stdexcept>

namespace cv3 {

class ETdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cv3
