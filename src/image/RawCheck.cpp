/*
 * Undoes the complement of both uploaded images, verifies them, and then counts what the flash
 * image holds. The verification results are not consulted before counting, so a report with failed
 * checks carries counts as well.
 */
#include "image/RawCheck.h"

#include "channel/ChannelModel.h"
#include "image/RawImageReader.h"

namespace cv3 {

TRawCheckReport CheckUploadedImage(const UploadedImages& images, std::uint8_t pMenuType, const TDefineValues& define,
                                   int LastAntenna) {
    TRawCheckReport report;
    report.eeprom = VerifyMenuConfigImage(Complement(images.eeprom), pMenuType, define, LastAntenna);
    report.flash = VerifyServiceConfigImage(Complement(std::span(images.flash).first(define.IMAGE_SIZE)), define);
    report.flashFileOffset = UploadedFlashOffset(define);
    report.missing = images.missing;

    // The reader takes the flash bytes still complemented, because its own reads undo the
    // complement; the output of Complement would be inverted twice.
    const RawImageReader reader(images.flash, define);
    report.tvServices = reader.GetServiceNum(0);
    report.radioServices = reader.GetServiceNum(1);
    report.transportStreams = reader.GetTSNum();
    report.providers = reader.GetProviderNum();
    report.networks = reader.GetNetworkNum();
    report.favorites.resize(kFavoriteGroups);
    for (std::uint8_t g = 0; g < kFavoriteGroups; ++g)
        for (std::uint8_t l = 0; l < define.FAV_LIST_NUM; ++l) report.favorites[g].push_back(reader.GetFavoriteNum(g, l));
    report.notes = reader.ClampNotes();
    return report;
}

}  // namespace cv3
