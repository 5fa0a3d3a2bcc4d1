/*
 * Lays a channel model out as a flash service image in one working buffer. The buffer is first
 * filled with its background values, then services are placed in slots, and the tables of
 * transport streams, providers and networks follow, each with an address list in the ctl block.
 * The placing steps leave their counts in members, from which the flag record is written
 * afterwards. Checksums come after all ctl content, and the ctl block is duplicated only once it
 * is sealed. Addresses are computed from record indices, so a service can refer to a record that
 * is written later.
 */
#include "image/ServiceConfigImage.h"

#include "image/ImageLayout.h"
#include "image/ImageRecords.h"
#include "toolkit/Messages.h"

#include <algorithm>
#include <optional>
#include <string>

namespace cv3 {
namespace {

using Image = std::vector<std::uint8_t>;

// Keeps a count within its table, so a damaged count can never read past the table or write past
// its region of the image.
std::uint32_t Clamp(std::uint32_t count, std::size_t capacity) {
    return std::min(count, static_cast<std::uint32_t>(capacity));
}

// Serves one build: Build moves the buffer out and the counters are not reset. The model and
// define values are held by reference and must outlive the builder.
class ServiceImageBuilder {
public:
    ServiceImageBuilder(const ChannelModel& model, const TDefineValues& d)
        : model_(model), d_(d), ctl_(d.CTL_BLK_OFFSET), image_(kFlashBufferSize) {}

    // The order matters: Prepare overwrites the whole buffer, PutFlagRecord needs the counts of
    // the earlier steps, and Seal must see the finished ctl block.
    TServiceImageResult Build() {
        Prepare();
        PlaceServices(0, d_.CTL_TVLIST_OFFSET);
        PlaceServices(1, d_.CTL_RADIOLIST_OFFSET);
        ReportExclusions();
        // The mark takes the last two bytes of each block, so block 1 has it at kFlashBlockSize -
        // 2. Written before Prepare, it would be lost to the fill.
        for (std::size_t b = 1; b <= kMarkedBlocks; ++b) PutWordBE(image_, b * kFlashBlockSize - 2, kBlockEndMark);
        PutTransportStreams();
        PutProviders();
        PutNetworks();
        PutFavorites();
        PutFlagRecord();
        // The descriptor record directly follows the flag record, whose size depends on the
        // variant, so its position is computed here.
        PutDescriptorRecord(std::span(image_).subspan(ctl_ + CtlBlock::kFlagRecord + d_.flagRecord.size),
                            d_.descriptorRecord);
        Seal();
        // Copying after Seal gives the duplicate the same checksums as the first ctl block. A
        // later change to the ctl block would have to be made in both.
        std::copy_n(image_.begin() + ctl_, kFlashBlockSize, image_.begin() + ctl_ + kFlashBlockSize);
        image_.resize(d_.IMAGE_SIZE);
        return {std::move(image_), written_[0], written_[1], excluded_};
    }

private:
    void Prepare() {
        // Everything before the ctl block starts as 0xFF, so unused slots and records keep that
        // value. The ctl block starts as zero, which leaves unused list entries 0, except for its
        // tail, which is 0xFF.
        std::fill(image_.begin(), image_.begin() + ctl_, std::uint8_t{0xFF});
        std::fill(image_.begin() + ctl_, image_.end(), std::uint8_t{0x00});
        std::fill(image_.begin() + ctl_ + CtlBlock::kFilledTail, image_.begin() + ctl_ + kFlashBlockSize,
                  std::uint8_t{0xFF});
    }

    // One pass over the table: the services of `type` take the next slots, in table order. The slot
    // counter runs on from the TV pass into the radio pass.
    void PlaceServices(std::uint8_t type, std::uint32_t list) {
        const DTServiceTable& table = model_.services;
        // Both counts together give the table's length; an entry's own ServiceType, not its
        // position, decides which pass takes it.
        const std::uint32_t total = std::uint32_t{table.wTVNum} + table.wRadioNum;
        const std::uint32_t limit = d_.SlotLimit();
        std::uint16_t count = 0;
        std::uint32_t secondUsed = 0;
        for (std::uint32_t i = 0; i < total; ++i) {
            // The limit applies to the table index, not to the services placed. With a limit of
            // 1000, entry 1000 ends either pass even if earlier entries were skipped. Since a slot
            // is used by at most one entry, slot_ also stays within the limit.
            if (i >= limit) {
                excluded_ = true;
                break;
            }
            const DTServiceInfo& service = table.SVCInfo[i];
            if (service.ServiceType > 1) {
                // Both passes meet the same entries, so counting in the TV pass alone avoids
                // counting an entry twice.
                if (type == 0) ++unknownType_;
                continue;
            }
            if (service.ServiceType != type) continue;
            // The entry is settled before anything is written: a refused service uses no slot, so
            // the used slots stay contiguous, as PutFlagRecord assumes.
            const auto entry = ListEntry(service.wServiceFlag, count, secondUsed);
            if (!entry) {
                excluded_ = true;
                continue;
            }
            PutService(service, type);
            PutDWordBE(image_, ctl_ + list + CtlBlock::kListEntries + 4 * *entry, SlotAddress(slot_));
            ++slot_;
            ++count;
        }
        // This count is 32 bits wide, unlike the 16-bit count that PutAddressList writes.
        // Big-endian, 300 is stored as 00 00 01 2C here and as 01 2C 00 00 there.
        PutDWordBE(image_, ctl_ + list, count);
        written_[type] = count;
    }

    // The list entry of the `k`-th service of a list. With a second section, a service with a
    // non-zero flag takes entry k, which must lie before the section; a service with flag 0 takes
    // the next entry of the section, which must lie before SRV_MAX. A service without an entry is
    // not placed at all, so the two parts never meet and the list never runs past its end.
    std::optional<std::uint32_t> ListEntry(std::uint16_t flag, std::uint32_t k, std::uint32_t& secondUsed) const {
        const std::uint32_t second = d_.secondSection;
        if (second == 0) return k;
        // Here k counts all services placed in this list, including those with flag 0. With the
        // section at 500, flags 1, 0, 1 take entries 0, 500 and 2, and entry 1 stays zero.
        if (flag != 0) return k < second ? std::optional(k) : std::nullopt;
        if (second + secondUsed >= d_.SRV_MAX) return std::nullopt;
        // The increment reserves the entry, and the caller always places the service after
        // receiving it. Each pass starts secondUsed at 0, as each list has its own section.
        return second + secondUsed++;
    }

    std::uint32_t SlotAddress(std::uint32_t slot) const { return d_.OffsetToFlashAddr(d_.SlotOffset(slot)); }

    // Writes into the slot numbered slot_, which the caller advances only after it has also stored
    // the slot's address in the list.
    void PutService(const DTServiceInfo& s, std::uint8_t type) {
        namespace R = ServiceRecord;
        const std::size_t at = d_.SlotOffset(slot_);
        PutWordBE(image_, at + R::wServiceId, s.wServiceId);
        PutWordBE(image_, at + R::wPmtPID, s.wPmtPID);
        PutWordBE(image_, at + R::wVideoPID, s.wVideoPID);
        PutWordBE(image_, at + R::wAudioPID, s.wAudioPID);
        // Subtitle and teletext PIDs are not taken from the model: each record gets the "none"
        // value here and in the two index bytes below.
        PutWordBE(image_, at + R::wSubtitlePID, R::kNoPID);
        PutWordBE(image_, at + R::wTeletextPID, R::kNoPID);
        PutWordBE(image_, at + R::wPCRPID, s.wPCRPID);
        // Radio is type 1, so it is stored as 0x10 where the type sits in the high bits and as
        // 0x01 elsewhere.
        PutByte(image_, at + R::ServiceType, static_cast<std::uint8_t>(d_.typeInHighBits ? type << 4 : type));
        // The kind fills the high four bits, so kind 3 gives 0x30, and the flags are then ORed in.
        // Without a kind in the variant, the byte starts at 0.
        std::uint8_t attributes = d_.hasServiceKind ? static_cast<std::uint8_t>((s.ServiceKind & 0x0F) << 4) : 0;
        if (s.bParentLock) attributes |= R::kParentLock;
        // Set for each service written, whatever the model's bExistService says.
        attributes |= R::kExists;
        if (s.bSkipService) attributes |= R::kSkip;
        if (s.bScrambled) attributes |= R::kScrambled;
        PutByte(image_, at + R::Attributes, attributes);
        PutByte(image_, at + R::ucSubtitleIndex, R::kNoIndex);
        PutByte(image_, at + R::ucTeletextIndex, R::kNoIndex);
        PutWordBE(image_, at + R::wServiceFlag, d_.hasServiceFlag ? s.wServiceFlag : 0);
        // PutTransportStreams uses the same offset function for the record, so the address is
        // right although the record is written later. The provider address works the same way.
        PutDWordBE(image_, at + R::pTSAddr, d_.OffsetToFlashAddr(d_.TSRecordOffset(s.pTSIndex)));
        PutDWordBE(image_, at + R::pProviderAddr, d_.OffsetToFlashAddr(d_.ProviderRecordOffset(s.pProviderIndex)));
        PutName(image_, at + R::szServiceName, d_.SRV_NAME_LEN, s.szServiceName.view());
    }

    // Runs once after both passes, so exclusions from the TV and radio lists share a single
    // warning box.
    void ReportExclusions() const {
        if (excluded_) Messages().WarningBox(kServicesOverWarning);
        if (unknownType_ > 0)
            Messages().Note(std::to_string(unknownType_) +
                            " services of a type other than TV or radio were left out of the image");
    }

    // The list at ctl offset `list`: a 16-bit count, two zero bytes, then the address of record k in
    // entry k.
    template <typename Address>
    void PutAddressList(std::uint32_t list, std::uint32_t count, Address address) {
        PutWordBE(image_, ctl_ + list, static_cast<std::uint16_t>(count));
        for (std::uint32_t k = 0; k < count; ++k)
            PutDWordBE(image_, ctl_ + list + CtlBlock::kListEntries + 4 * k, d_.OffsetToFlashAddr(address(k)));
    }

    void PutTransportStreams() {
        const DTTSTable& table = model_.transportStreams;
        // The clamped count is kept in a member because PutFlagRecord later marks exactly these
        // records as used; providers and networks do the same.
        tsCount_ = Clamp(table.wTSNum, table.TSInfo.size());
        for (std::uint32_t i = 0; i < tsCount_; ++i) {
            namespace R = TSRecord;
            const DTTSInfo& ts = table.TSInfo[i];
            const std::size_t at = d_.TSRecordOffset(i);
            PutWordBE(image_, at + R::wOrgNetworkId, ts.wOrgNetworkId);
            PutWordBE(image_, at + R::wTsId, ts.wTsId);
            PutWordBE(image_, at + R::wAntennaIndex, ts.wAntennaIndex);
            PutDWordBE(image_, at + R::pNetworkAddr, d_.OffsetToFlashAddr(d_.NetworkRecordOffset(ts.pNetworkIndex)));
            PutDWordBE(image_, at + R::dwFrequency, ts.SATTSInfo.dwFrequency);
            PutDWordBE(image_, at + R::dwSymbolRate, ts.SATTSInfo.dwSymbolRate);
            PutWordBE(image_, at + R::wPosition, ts.SATTSInfo.wPosition);
            PutByte(image_, at + R::ucPolarization, ts.SATTSInfo.ucPolarization);
            PutByte(image_, at + R::ucFEC, ts.SATTSInfo.ucFEC);
            // The image record has room for 16 bits, so 0x00012345 is stored as 0x2345.
            PutWordBE(image_, at + R::dwSmatvDiff, static_cast<std::uint16_t>(ts.dwSmatvDiff));
        }
        PutAddressList(d_.CTL_TSLIST_OFFSET, tsCount_, [&](std::uint32_t k) { return d_.TSRecordOffset(k); });
    }

    void PutProviders() {
        const DTProviderTable& table = model_.providers;
        providerCount_ = Clamp(table.wProviderNum, table.ProviderInfo.size());
        for (std::uint32_t i = 0; i < providerCount_; ++i)
            PutName(image_, d_.ProviderRecordOffset(i) + ProviderRecord::szProviderName, ProviderRecord::kNameWidth,
                    table.ProviderInfo[i].szProviderName.view());
        PutAddressList(d_.CTL_PRVLIST_OFFSET, providerCount_,
                       [&](std::uint32_t k) { return d_.ProviderRecordOffset(k); });
    }

    void PutNetworks() {
        const DTNetworkTable& table = model_.networks;
        networkCount_ = Clamp(table.wNetworkNum, table.NetworkInfo.size());
        for (std::uint32_t i = 0; i < networkCount_; ++i) {
            const DTNetworkInfo& net = table.NetworkInfo[i];
            const std::size_t at = d_.NetworkRecordOffset(i);
            PutWordBE(image_, at + NetworkRecord::wNetworkId, net.wNetworkId);
            PutWordBE(image_, at + NetworkRecord::reserved, net.reserved);
            PutName(image_, at + NetworkRecord::szNetworkName, NetworkRecord::kNameWidth, net.szNetworkName.view());
        }
        PutAddressList(d_.CTL_NETLIST_OFFSET, networkCount_,
                       [&](std::uint32_t k) { return d_.NetworkRecordOffset(k); });
    }

    // Every list holds its count and all 100 entries, whatever the count says.
    void PutFavorites() {
        const DTFavoriteTable& fav = model_.favorites;
        for (std::uint32_t g = 0; g < kFavoriteGroups; ++g)
            for (std::uint32_t l = 0; l < d_.FAV_LIST_NUM; ++l) {
                // The groups alternate within each list number: list 0 of group 0, list 0 of group
                // 1, list 1 of group 0, and so on. List 3 of group 1 therefore starts at 7 *
                // FAV_LIST_SIZE.
                const std::size_t at = ctl_ + d_.CTL_FAV_OFFSET + FAV_LIST_SIZE * (2 * l + g);
                PutDWordBE(image_, at, fav.wFavNum[g][l]);
                // Entries are two bytes each after the four-byte count, so entry 5 lies at byte 14
                // of its list.
                for (std::size_t e = 0; e < kMaxFavorites; ++e) PutWordBE(image_, at + 4 + 2 * e, fav.FavIndex[g][l][e]);
            }
    }

    void PutFlagRecord() {
        const TFlagRecordLayout& f = d_.flagRecord;
        const auto record = std::span(image_).subspan(ctl_ + CtlBlock::kFlagRecord, f.size);
        // The fill comes first because only used items get a code below; the rest keep the fill
        // value.
        std::fill(record.begin(), record.end(), kFlagRecordFill);
        const std::uint32_t total = std::uint32_t{written_[0]} + written_[1];
        // Integer division counts completely filled blocks only. With 100 services per block, 250
        // services make blocks 0 and 1 full, while block 2 is marked not full.
        const std::uint32_t full = total / d_.SRV_PER_BLK;
        for (std::uint32_t b = 0; b < d_.SRV_BLK_NUM; ++b)
            PutByte(record, f.BlkFull(b), b < full ? kBlockFull : kBlockNotFull);
        // Slots are handed out without gaps, so the first `total` slots are the used ones. With
        // 100 per block, slot 249 is code 49 of row 2.
        for (std::uint32_t s = 0; s < total; ++s) SetFlagCode(record, f.Row(s / d_.SRV_PER_BLK), s % d_.SRV_PER_BLK, kFlagUsed);
        for (std::uint32_t i = 0; i < tsCount_; ++i) SetFlagCode(record, f.TS(), i, kFlagUsed);
        for (std::uint32_t i = 0; i < providerCount_; ++i) SetFlagCode(record, f.PRV(), i, kFlagUsed);
        for (std::uint32_t i = 0; i < networkCount_; ++i) SetFlagCode(record, f.NET(), i, kFlagUsed);
    }

    void Seal() {
        // Region offsets are relative to the ctl block, hence ctl_ is added both to the
        // checksummed range and to the place of its checksum.
        for (const TSealedRegion& r : CtlSealedRegions(d_))
            PutWordBE(image_, ctl_ + r.at, SealedCrc16(image_, ctl_ + r.from, r.size));
    }

    const ChannelModel& model_;
    const TDefineValues& d_;
    const std::size_t ctl_;
    Image image_;
    // Next free slot, shared by both passes so that radio services follow the last TV service.
    std::uint32_t slot_ = 0;
    // Indexed by service type: 0 for TV, 1 for radio.
    std::uint16_t written_[2] = {0, 0};
    bool excluded_ = false;
    std::uint32_t unknownType_ = 0;
    std::uint32_t tsCount_ = 0;
    std::uint32_t providerCount_ = 0;
    std::uint32_t networkCount_ = 0;
};

}  // namespace

TServiceImageResult MakeServiceConfigRawData(const ChannelModel& model, const TDefineValues& defines) {
    return ServiceImageBuilder(model, defines).Build();
}

}  // namespace cv3
