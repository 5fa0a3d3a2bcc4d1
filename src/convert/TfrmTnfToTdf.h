// TfrmTnfToTdf: the converter that carries one TnfToTDF conversion, from a TNF channel list to the
// receiver's download file.
//
// Init stores the arguments; Running then reads the TNF file into a channel model of its own
// (ReadTnfFile), runs the front half it shares with `cv3 images` (PrepareReceiverImages: define
// values, menu settings adjusted, EEPROM and flash images and the descriptor built and verified),
// writes them as the working files in the current directory (WorkingFiles.h), has the encoder
// library pack them into the output (EncoderBinding.h), and removes the working files.
//
// A failure stops the pipeline and is thrown, and whatever happens the working files are removed
// and the model released:
//  - a TNF file with a wrong header (or one that cannot be read) shows "Corrupt data table..",
//    writes no image, calls no encoder and leaves no output;
//  - built images that fail their own checks (a builder fault) are reported naming the check, and
//    nothing is written;
//  - an encoder that cannot be loaded or fails is reported with its reason;
//  - an existing output file is replaced only by a complete new one (the encoder renames its
//    temporary file into place).
//
// Thread safety: one object per conversion. Conversions share nothing but the working file names,
// and the directory lock serialises those.
#pragma once

#include "compress/Lzrw1.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cv3 {

// A conversion that could not be carried out: the input cannot be read or is not a TNF file.
class ETnfToTdf : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a finished conversion wrote.
struct TTnfToTdfSummary {
    std::uint16_t wTVInList = 0;      // TV services in the channel list
    std::uint16_t wRadioInList = 0;   // radio services in the channel list
    std::uint16_t wTVNum = 0;         // TV services in the flash image
    std::uint16_t wRadioNum = 0;      // radio services in the flash image
    bool servicesExcluded = false;    // services had to be left out (the warning was shown)
    std::uint64_t outputSize = 0;     // bytes of the download file
};

class TfrmTnfToTdf {
public:
    TfrmTnfToTdf() = default;
    TfrmTnfToTdf(const TfrmTnfToTdf&) = delete;
    TfrmTnfToTdf& operator=(const TfrmTnfToTdf&) = delete;

    // Stores copies of the arguments (the input is read by Running; a file that cannot be read shows
    // then, as the reader's wrong header); `AntennaFlag` 0 means 16 antenna slots, any other value
    // 32. An empty `OutName` reaches the encoder as a null pointer, which it refuses. Neither pointer
    // may be null.
    void Init(const char* InName, const char* OutName, std::uint8_t MenuType, std::uint8_t FlashType,
              std::uint8_t AntennaFlag, std::uint32_t SystemID);

    // Runs the pipeline once. Throws ETnfToTdf, EConvertError (a TNF number that does not convert),
    // EImageCheck (built images that fail their checks), EEncoderBinding (the encoder), or
    // std::runtime_error (a working file that cannot be written).
    TTnfToTdfSummary Running();

    // The V3 conversions (V3Compatible.cpp): InName packed whole, byte for byte and unparsed, into the
    // container OutName (TnfToV3Tnf), or restored from it in either coding (V3TnfToTnf), through
    // LZHCompress with its default settings, so every V3 file written carries the LZHUF identifier.
    // They throw LZHCompress's exceptions; OutName is then left as it was. The GUI loop runs while
    // they work when they are called on its thread.
    void ConvertCompatible(const std::string& InName, const std::string& OutName);
    void V3ConvertCompatible(const std::string& InName, const std::string& OutName);

    Tlzrw1 LZHCompress;  // the compression component of the V3 conversions; captions go to its OnCaption
    std::int32_t LastAntenna = 31;
    std::string InFileName;
    std::string OutFileName;
    std::uint8_t pMenuType = 0;
    std::uint8_t pFlashType = 0;
    std::uint32_t pSYSTEMID = 0;
};

}  // namespace cv3
