// The platform part of the encoder binding (EncoderLibrary.<platform>.cpp): the library's file name,
// finding and loading it where convert/EncoderBinding.h says, and looking up its entries.
#pragma once

#include <filesystem>
#include <string>

namespace cv3 {

// "libzvrdll12.so" on POSIX, "zvrdll12.dll" on Windows.
extern const char* const kEncoderLibraryName;

// The directory of the module that holds this code; empty when it cannot be told for certain.
std::filesystem::path OwnModuleDirectory();

// The encoder library, loaded for as long as the object lives (the loader counts references).
class EncoderLibrary {
public:
    // Throws EEncoderBinding ("cannot load the download-file encoder: <reason>").
    EncoderLibrary();
    ~EncoderLibrary();
    EncoderLibrary(const EncoderLibrary&) = delete;
    EncoderLibrary& operator=(const EncoderLibrary&) = delete;

    // The entry `name`, or null.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

// Throws EEncoderBinding "cannot load the download-file encoder: <reason>".
[[noreturn]] void CannotLoadEncoder(const std::string& reason);

}  // namespace cv3
