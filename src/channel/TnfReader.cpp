/*
 * Fills a ChannelModel from the bytes of a TNF list. ReadTnfFile loads the bytes and
 * DataFileToBuffer checks the first line, then walks the rest: a marker line switches the current
 * section, and any other line goes to RecordReader, which picks a method by section. Those methods
 * cut the line from the front through Fields and convert each piece with ParseNumber or its
 * throwing wrappers. The counts in the model double as write positions, so records are appended in
 * file order and the indexes between tables keep their meaning.
 */
#include "channel/TnfReader.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "channel/TnfFormat.h"
#include "channel/TnfLines.h"
#include "toolkit/FileBytes.h"
#include "toolkit/Messages.h"

namespace cv3 {

namespace {

using tnf::Section;

// Without the cast, bytes from 0x80 up would be negative where char is signed and would be trimmed
// like blanks, cutting accented letters off the ends of fields.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view TrimBlanksAndControls(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

// Both limits are 64-bit so that kInt32Max + 1 and the comparison with a growing value do not
// overflow.
constexpr std::int64_t kUInt32Max = 0xFFFFFFFF;
constexpr std::int64_t kInt32Max = 0x7FFFFFFF;

// The value of `text` as described at TnfStrToInt, with decimal numbers allowed up to `decimalMax`;
// nothing when it does not convert.
std::optional<std::int64_t> ParseNumber(std::string_view text, std::int64_t decimalMax) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int base = 10;
    bool negative = false;
    // A sign is looked for only when there is no hexadecimal prefix, so "$-1" and "-$1" both fail
    // in the digit loop. "0X1F" fails too: it stays decimal and stops at the X.
    if (text.starts_with('$') || text.starts_with('x')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Reached with nothing left for "", for blanks only and for a lone "$", "0x" or "-"; without
    // this they would read as 0.
    if (text.empty()) return std::nullopt;
    // A negative decimal may have the magnitude 2147483648, one more than a signed positive one,
    // so that "-2147483648" converts.
    const std::int64_t limit = base == 16 ? kUInt32Max : negative ? kInt32Max + 1 : decimalMax;
    std::int64_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps the value small: at most 4294967295 * 16 + 15 is ever
        // computed, which fits 64 bits however long the text is. Leading zeros do no harm.
        if (value > limit) return std::nullopt;
    }
    return negative ? -value : value;
}

// Shared by both public conversions, which differ only in decimalMax: "4294967295" throws through
// TnfStrToInt and converts through TnfStrToUInt32. "-1" becomes 4294967295 here, and TnfStrToInt
// casts it back to -1.
std::uint32_t ConvertOrThrow(std::string_view text, int lineNumber, std::int64_t decimalMax) {
    const auto value = ParseNumber(text, decimalMax);
    if (!value) throw EConvertError(text, lineNumber);
    // Negative numbers and hexadecimal ones above 7FFFFFFF keep their 32-bit pattern.
    return static_cast<std::uint32_t>(*value);
}

// The fields of one record line, taken from the front.
class Fields {
public:
    Fields(std::string_view line, int lineNumber) : rest_(line), line_(lineNumber) {}

    std::string_view Next() { return GetItemFromString(rest_); }
    // What is left of the line: the last field of a record, untrimmed.
    std::string_view Rest() const { return rest_; }

    // The next field as a number, kept to the width of T.
    template <typename T>
    T Number() {
        return Convert<T>(Next());
    }
    template <typename T>
    T Convert(std::string_view text) const {
        // The cast keeps the low bits and reports nothing: as uint16_t, "65537" gives 1 and "-1"
        // gives 65535. Only text that is no 32-bit number throws.
        return static_cast<T>(TnfStrToInt(text, line_));
    }
    // `text` as a number, or `fallback` when it does not convert.
    template <typename T>
    T ConvertOr(std::string_view text, T fallback) const {
        // The signed limit applies here even when T is unsigned, so a decimal above 2147483647
        // gives the fallback, while "$FFFFFFFF" converts.
        const auto value = ParseNumber(text, kInt32Max);
        return value ? static_cast<T>(*value) : fallback;
    }
    int line() const { return line_; }

private:
    std::string_view rest_;
    int line_;
};

// When a line holds several marker texts, the order of kMarkers decides, not their place in the
// line.
std::optional<Section> MarkerIn(std::string_view line) {
    for (const tnf::Marker& marker : tnf::kMarkers)
        if (line.find(marker.text) != std::string_view::npos) return marker.section;
    return std::nullopt;
}

// What a dropped record was; each kind is noted once per read.
enum class Drop {
    AntennaSlot,
    TransportStreams,
    Networks,
    Providers,
    FavoriteGroupOrList,
    FavoriteList,
    Services,
    // Gives noted_ its size, so it has to stay last.
    Count
};

// Serves a single read: noted_ starts all false and is not reset, so a second file needs a new
// object to get its own notes.
class RecordReader {
public:
    explicit RecordReader(ChannelModel& model) : model_(model) {}

    void Read(Section section, std::string_view line, int lineNumber) {
        Fields fields(line, lineNumber);
        switch (section) {
            // Lines between the header and the first marker are ignored.
            case Section::None: break;
            case Section::Antenna: ReadAntenna(fields); break;
            case Section::TS: ReadTransportStream(fields); break;
            case Section::Network:
                // The name is the whole line, TABs and outer blanks included, so it is passed
                // uncut; the Fields object only supplies the line number.
                ReadName(model_.networks.wNetworkNum, model_.networks.NetworkInfo, line, fields);
                break;
            case Section::Provider:
                ReadName(model_.providers.wProviderNum, model_.providers.ProviderInfo, line, fields);
                break;
            case Section::Favorite: ReadFavorite(fields); break;
            case Section::Service: ReadService(fields); break;
            case Section::Menu: ReadMenu(fields); break;
        }
    }

private:
    void ReadAntenna(Fields& f) {
        const auto slot = f.Number<std::int32_t>();
        const bool inRange = slot >= 0 && slot < kAntennaSlots;
        // A line for a slot out of range is still parsed, into a scratch item, so a bad number in
        // it throws just as in a valid line. A second line for the same slot overwrites the first.
        TAntennaItem scratch{};
        TAntennaItem& a = inRange ? model_.antennas[static_cast<std::size_t>(slot)] : scratch;
        // An unconvertible or zero frequency marks the slot unused; that is how unused slots written
        // as 4294967295 read back.
        a.dwLNBFreq = f.ConvertOr<std::uint32_t>(f.Next(), 0);
        if (a.dwLNBFreq == 0) a.dwLNBFreq = kUnusedLNBFreq;
        a.wPosition = f.Number<std::uint16_t>();
        a.wMovement = f.Number<std::uint16_t>();
        a.ucSatelliteId = f.Number<std::uint8_t>();
        a.ucOtherSetting = f.Number<std::uint8_t>();
        a.ucMotorControl = f.Number<std::uint8_t>();
        a.ucDiseqcCmd = f.Number<std::uint8_t>();
        // The bytes behind the NUL stay as they were: the image builder copies all 16.
        const std::string_view name = f.Rest().substr(0, kLNBNameSize);
        std::copy(name.begin(), name.end(), a.szLNBName.begin());
        // A name of all 16 bytes gets no NUL, so code that reads the array has to stop at
        // kLNBNameSize. A missing name leaves a NUL in the first byte.
        if (name.size() < kLNBNameSize) a.szLNBName[name.size()] = '\0';
        if (!inRange)
            Dropped(Drop::AntennaSlot, f.line(),
                    "antenna slot " + std::to_string(slot) + " is out of range 0-31; such lines are ignored");
    }

    void ReadTransportStream(Fields& f) {
        auto& table = model_.transportStreams;
        // The entry is filled in place but counted only at the end, so a number that throws midway
        // leaves the half-filled entry outside the table's count.
        const bool fits = table.wTSNum < kMaxTransportStreams;
        DTTSInfo scratch{};
        DTTSInfo& ts = fits ? table.TSInfo[table.wTSNum] : scratch;
        ts.wAntennaIndex = f.Number<std::uint16_t>();
        ts.pNetworkIndex = f.ConvertOr<std::uint32_t>(f.Next(), 0);
        ts.SATTSInfo.dwFrequency = TnfStrToUInt32(f.Next(), f.line());
        ts.SATTSInfo.dwSymbolRate = TnfStrToUInt32(f.Next(), f.line());
        ts.SATTSInfo.ucPolarization = f.Number<std::uint8_t>();
        ts.SATTSInfo.ucFEC = f.Number<std::uint8_t>();
        ts.wOrgNetworkId = f.Number<std::uint16_t>();
        // The whole rest of the line has to be the number: "1025" followed by a blank or another
        // field does not convert and gives 0.
        ts.wTsId = f.ConvertOr<std::uint16_t>(f.Rest(), 0);
        if (fits)
            ++table.wTSNum;
        else
            Dropped(Drop::TransportStreams, f.line(),
                    "more than 1000 transport streams; the rest are ignored");
    }

    template <typename Info, std::size_t N>
    void ReadName(std::uint16_t& count, std::array<Info, N>& entries, std::string_view line,
                  const Fields& f) {
        if (count >= N) {
            const bool network = std::is_same_v<Info, DTNetworkInfo>;
            Dropped(network ? Drop::Networks : Drop::Providers, f.line(),
                    network ? "more than 500 networks; the rest are ignored"
                            : "more than 500 providers; the rest are ignored");
            return;
        }
        // An empty line passed in takes an entry as well, which keeps later names at the positions
        // that the network and provider indexes refer to.
        Info& entry = entries[count++];
        if constexpr (std::is_same_v<Info, DTNetworkInfo>)
            entry.szNetworkName.assign(line);
        else
            entry.szProviderName.assign(line);
    }

    void ReadFavorite(Fields& f) {
        const auto group = f.Number<std::int32_t>();
        const auto list = f.Number<std::int32_t>();
        // Rest() does not turn a missing field into "0" as Next() does, so a line with only group
        // and list throws. All three numbers are converted before the range check, so a bad number
        // throws even on a line that would be dropped.
        const auto entry = f.Convert<std::uint16_t>(f.Rest());
        if (group < 0 || group >= kFavoriteGroups || list < 0 || list >= kFavoriteLists) {
            Dropped(Drop::FavoriteGroupOrList, f.line(),
                    "favourite group or list out of range (groups 0-1, lists 0-3); such lines are ignored");
            return;
        }
        auto& fav = model_.favorites;
        const auto g = static_cast<std::size_t>(group), l = static_cast<std::size_t>(list);
        if (fav.wFavNum[g][l] >= kMaxFavorites) {
            Dropped(Drop::FavoriteList, f.line(),
                    "more than 100 entries in a favourite list; the rest are ignored");
            return;
        }
        fav.FavIndex[g][l][fav.wFavNum[g][l]++] = entry;
    }

    void ReadService(Fields& f) {
        auto& table = model_.services;
        // TV and radio services share one table in file order: after 3 TV and 2 radio services the
        // next one goes to entry 5, whatever its type.
        const int used = table.wTVNum + table.wRadioNum;
        const bool fits = used < kMaxServices;
        DTServiceInfo scratch{};
        DTServiceInfo& s = fits ? table.SVCInfo[static_cast<std::size_t>(used)] : scratch;
        // Any type other than the exact TV word, a missing one included, counts as radio.
        s.ServiceType = f.Next() == tnf::kTVType ? 0 : 1;
        s.wServiceId = f.Number<std::uint16_t>();
        s.wPmtPID = f.Number<std::uint16_t>();
        s.wVideoPID = f.Number<std::uint16_t>();
        s.wAudioPID = f.Number<std::uint16_t>();
        s.wPCRPID = f.Number<std::uint16_t>();
        s.ServiceKind = f.Number<std::uint8_t>();
        s.bParentLock = f.Next() == tnf::kTrue;
        s.bSkipService = f.Next() == tnf::kTrue;
        // Tested the other way round from the two flags above: anything but the exact FALSE word
        // means scrambled. A missing field, read as "0", therefore gives false for those two and
        // true here.
        s.bScrambled = f.Next() != tnf::kFalse;
        s.pTSIndex = f.Number<std::uint32_t>();
        s.pProviderIndex = f.Number<std::uint32_t>();
        s.szServiceName.assign(f.Next());
        s.wServiceFlag = f.ConvertOr<std::uint16_t>(f.Rest(), 0);
        if (!fits)
            Dropped(Drop::Services, f.line(), "more than 4000 services; the rest are ignored");
        else if (s.ServiceType == 0)
            ++table.wTVNum;
        else
            ++table.wRadioNum;
    }

    // A field that does not convert ends the record: the fields before it keep their new values,
    // it and those after it their old ones.
    void ReadMenu(Fields& f) {
        // Counts the fields so that the last one takes the whole rest of the line. Extra text
        // behind it makes that field fail and keep its old value, and so does a line that ends one
        // field early.
        int index = 0;
        try {
            tnf::ForEachMenuField(model_.menu, [&](auto& field) {
                using T = std::remove_reference_t<decltype(field)>;
                field = f.Convert<T>(++index == tnf::kMenuFieldCount ? f.Rest() : f.Next());
            });
        } catch (const EConvertError&) {
        }
    }

    // Only the first dropped line of each kind is named; the later ones are lost without a further
    // note.
    void Dropped(Drop kind, int lineNumber, const std::string& what) {
        auto& noted = noted_[static_cast<std::size_t>(kind)];
        if (noted) return;
        noted = true;
        Messages().Note("line " + std::to_string(lineNumber) + ": " + what);
    }

    ChannelModel& model_;
    std::array<bool, static_cast<std::size_t>(Drop::Count)> noted_{};
};

}  // namespace

// For "a", TAB, TAB, "b" three calls give "a", "0" and "b", and a fourth gives "0" again, so
// callers can ask for more fields than the line has.
std::string_view GetItemFromString(std::string_view& line) {
    static constexpr std::string_view kZero = "0";
    if (line.empty()) return kZero;
    std::string_view field;
    const std::size_t tab = line.find(tnf::kFieldSeparator);
    if (tab == std::string_view::npos) {
        field = line;
        line = {};
    } else {
        field = TrimBlanksAndControls(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    // The last field is trimmed only for this test and returned as it stands, so a number followed
    // by a blank at the line end later fails to convert.
    return TrimBlanksAndControls(field).empty() ? kZero : field;
}

std::int32_t TnfStrToInt(std::string_view text, int lineNumber) {
    return static_cast<std::int32_t>(ConvertOrThrow(text, lineNumber, kInt32Max));
}

std::uint32_t TnfStrToUInt32(std::string_view text, int lineNumber) {
    return ConvertOrThrow(text, lineNumber, kUInt32Max);
}

// An EConvertError from a record passes through to the caller, so false stands only for a bad
// first line. Sections may come in any order or more than once; a repeated table section goes on
// appending.
bool DataFileToBuffer(std::string_view fileBytes, ChannelModel& model) {
    tnf::LineSplitter lines(fileBytes);
    std::string_view line;
    if (!lines.Next(line) || line != tnf::kHeader) {
        Messages().ErrorBox(kCorruptDataTable);
        return false;
    }
    RecordReader reader(model);
    Section section = Section::None;
    while (lines.Next(line)) {
        if (const auto marker = MarkerIn(line))
            section = *marker;
        else
            reader.Read(section, line, lines.number());
    }
    return true;
}

TnfReadResult ReadTnfFile(const std::filesystem::path& file, ChannelModel& model) {
    std::vector<std::uint8_t> bytes;
    // The try covers only the loading of the bytes, so a conversion error raised by
    // DataFileToBuffer below is not turned into Unreadable but reaches the caller.
    try {
        bytes = ReadFileBytes(file, kLargestTnfFile);
    } catch (const std::runtime_error& e) {
        // An unreadable file reads as an empty one, which fails the header check.
        Messages().ErrorBox(kCorruptDataTable);
        return {TnfReadStatus::Unreadable, e.what()};
    }
    if (!DataFileToBuffer({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, model))
        return {TnfReadStatus::CorruptHeader, file.string() + ": " + std::string(kCorruptDataTable)};
    return {};
}

}  // namespace cv3
