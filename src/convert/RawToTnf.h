// RawToTnf: an image file uploaded from the receiver becomes a TNF channel list.
//
// The EEPROM configuration image gives the menu settings (MakeMenuConfigItem) and the antennas
// (MakeAntennaItem); the flash service image, read through RawImageReader, gives the services,
// transport streams, networks, providers and favourites (MakeServiceItem). Receiver addresses become
// table indices; an address that no list holds becomes index 0.
//
// The reader's offsets are its own where they differ from the EEPROM builder's, because stored
// files and receivers rely on them: menu variant 4 takes the symbol-rate group at 60 (the builder
// writes it at 50) and menu variant 6 the four PIDs at 88 (the builder writes them at 100); the
// picture byte at 8149 is mapped back by its own table, which is not the builder's inverse.
//
// Thread safety: no shared state; concurrent conversions into different models are fine as long as
// the message sink copes with concurrent calls.
#pragma once

#include "channel/ChannelModel.h"
#include "image/DefineValues.h"
#include "image/RawImageReader.h"
#include "image/UploadedImage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace cv3 {

// Fills the services (TV list first, then radio), providers, networks, transport streams and
// favourite lists below FAV_LIST_NUM of the zero-filled `model`. Where the variant renumbers
// providers (renumbersProviders: flash variant 3) the services of the first provider named "KAJ" are
// numbered in wServiceFlag, TV and radio services counted apart.
void MakeServiceItem(const RawImageReader& reader, const TDefineValues& define, ChannelModel& model);

// Fills every field of `menu` from the uploaded EEPROM image of menu variant `pMenuType`.
void MakeMenuConfigItem(std::span<const std::uint8_t> eeprom, std::uint8_t pMenuType, TMenuConfigItem& menu);

// Fills antenna slots 0 ... LastAntenna from the uploaded EEPROM image's antenna table; the slots
// above LastAntenna are unused (all zero, dwLNBFreq 0xFFFFFFFF).
void MakeAntennaItem(std::span<const std::uint8_t> eeprom, std::uint8_t pMenuType, const TDefineValues& define,
                     int LastAntenna, TAntennaList& antennas);

// The channel model of an uploaded file's images. The reader's notes about clamped counts go to
// Messages().Note().
std::unique_ptr<ChannelModel> RawImagesToModel(const UploadedImages& images, std::uint8_t pMenuType,
                                               const TDefineValues& define, int LastAntenna);

// The whole conversion: reads the uploaded file `InName` (an error naming it when it cannot be
// read; a note when it is short), decodes it for the menu and flash variants and writes the TNF
// file `OutName` atomically. `AntennaFlag` 0 means 16 antenna slots, any other value 32. Returns
// the model that was written.
std::unique_ptr<ChannelModel> RawToTnf(const std::filesystem::path& InName, const std::filesystem::path& OutName, std::uint8_t MenuType,
              std::uint8_t FlashType, std::uint8_t AntennaFlag);

}  // namespace cv3
