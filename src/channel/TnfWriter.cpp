/*
 * Turns a ChannelModel into TNF text, with the header first and then one marker line and its
 * records for each section. The Write functions append to a single TnfText, which places TABs and
 * line ends, formats numbers and remembers whether a name had to be altered. The field order in
 * each function has to match the order in which the reader takes the fields, because the lines
 * carry no field names. SaveDataFile runs the sections in turn, and its second form passes the
 * finished text on to a file.
 */
#include "channel/TnfWriter.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <string_view>

#include "channel/TnfFormat.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/Messages.h"

namespace cv3 {

namespace {

using tnf::Section;

// A line is ended when the next one starts or at Finish, so the writers need not know which field
// is their last.
class TnfText {
public:
    // Starts a new line with `field`, or with the number `field`.
    template <typename T>
    TnfText& Line(const T& field) {
        EndLine();
        Put(field);
        return *this;
    }
    // Adds a TAB and `field`.
    template <typename T>
    TnfText& Field(const T& field) {
        text_ += tnf::kFieldSeparator;
        Put(field);
        return *this;
    }
    // A bool passed to Field would count as an integer and be written as 1 or 0, which the reader
    // does not take as the TRUE word.
    TnfText& Flag(bool value) { return Field(value ? tnf::kTrue : tnf::kFalse); }

    // A name that must not hold a CR or Ctrl-Z (nor a TAB, when `noTab`): those become a blank.
    TnfText& Name(std::string_view name, bool noTab) {
        // Only the characters just added are checked; starting at 0 would blank out the line ends
        // and TABs written before. No separator is added, so callers first open the place with
        // Line("") or Field("").
        const std::size_t start = text_.size();
        text_ += name;
        for (std::size_t i = start; i < text_.size(); ++i) {
            char& c = text_[i];
            if (c == '\r' || c == tnf::kEndOfFile || (noTab && c == tnf::kFieldSeparator)) {
                c = ' ';
                replaced_ = true;
            }
        }
        return *this;
    }

    bool replacedCharacters() const { return replaced_; }

    // Ends the last line too, then moves the text out, so it is called once and last.
    std::string Finish() {
        EndLine();
        return std::move(text_);
    }

private:
    void EndLine() {
        // The first call writes nothing, so the text begins directly with the header.
        if (started_) text_ += tnf::kLineEnd;
        started_ = true;
    }
    void Put(std::string_view text) { text_ += text; }
    // Integers in decimal, signed ones with their sign; bytes are numbers here, not characters.
    void Put(std::integral auto value) {
        // Enough for 32-bit numbers, the longest being -2147483648 with 11 characters; a 64-bit
        // value can need 20.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, +value).ptr;
        text_.append(digits, end);
    }

    std::string text_;
    bool started_ = false;
    bool replaced_ = false;
};

void WriteAntennas(TnfText& out, const TAntennaList& antennas) {
    out.Line(tnf::MarkerText(Section::Antenna));
    // Unused slots are written as well, each with its stored frequency, so the section has
    // kAntennaSlots lines.
    for (int slot = 0; slot < kAntennaSlots; ++slot) {
        const TAntennaItem& a = antennas[static_cast<std::size_t>(slot)];
        // The name comes last and the reader takes the whole rest of the line for it, so a TAB
        // inside it can stay.
        out.Line(slot)
            .Field(a.dwLNBFreq)
            .Field(a.wPosition)
            .Field(a.wMovement)
            .Field(a.ucSatelliteId)
            .Field(a.ucOtherSetting)
            .Field(a.ucMotorControl)
            .Field(a.ucDiseqcCmd)
            .Field("")
            .Name(a.name(), false);
    }
}

void WriteTransportStreams(TnfText& out, const DTTSTable& table) {
    out.Line(tnf::MarkerText(Section::TS));
    // A count beyond the array is cut to its size, so the loop cannot run past the entries.
    const int count = std::min<int>(table.wTSNum, kMaxTransportStreams);
    for (int i = 0; i < count; ++i) {
        const DTTSInfo& ts = table.TSInfo[static_cast<std::size_t>(i)];
        out.Line(ts.wAntennaIndex)
            .Field(ts.pNetworkIndex)
            .Field(ts.SATTSInfo.dwFrequency)
            .Field(ts.SATTSInfo.dwSymbolRate)
            .Field(ts.SATTSInfo.ucPolarization)
            .Field(ts.SATTSInfo.ucFEC)
            .Field(ts.wOrgNetworkId)
            .Field(ts.wTsId);
    }
}

// The network and provider sections: one name per line.
template <typename Info, std::size_t N, typename NameOf>
void WriteNames(TnfText& out, Section section, std::uint16_t count, const std::array<Info, N>& entries,
                NameOf nameOf) {
    // The marker is written even when there are no names, so the section is present but empty.
    out.Line(tnf::MarkerText(section));
    const std::size_t used = std::min<std::size_t>(count, N);
    for (std::size_t i = 0; i < used; ++i) out.Line("").Name(nameOf(entries[i]).view(), false);
}

void WriteFavorites(TnfText& out, const DTFavoriteTable& fav) {
    out.Line(tnf::MarkerText(Section::Favorite));
    for (int g = 0; g < kFavoriteGroups; ++g) {
        for (int l = 0; l < kFavoriteLists; ++l) {
            const auto gi = static_cast<std::size_t>(g), li = static_cast<std::size_t>(l);
            const int count = std::min<int>(fav.wFavNum[gi][li], kMaxFavorites);
            // Each line repeats group and list, and the reader appends to that list, so the order
            // of the lines is the order of the entries. An empty list writes no line.
            for (int k = 0; k < count; ++k)
                out.Line(g).Field(l).Field(fav.FavIndex[gi][li][static_cast<std::size_t>(k)]);
        }
    }
}

void WriteServices(TnfText& out, const DTServiceTable& table) {
    out.Line(tnf::MarkerText(Section::Service));
    const int count = std::min<int>(table.wTVNum + table.wRadioNum, kMaxServices);
    for (int i = 0; i < count; ++i) {
        const DTServiceInfo& s = table.SVCInfo[static_cast<std::size_t>(i)];
        // The reader recounts TV and radio services from this word, so wTVNum and wRadioNum
        // themselves are not written. TABs in the name become blanks because the service flag
        // follows it; one left in would push the flag out of its field.
        out.Line(s.ServiceType == 0 ? tnf::kTVType : tnf::kRadioType)
            .Field(s.wServiceId)
            .Field(s.wPmtPID)
            .Field(s.wVideoPID)
            .Field(s.wAudioPID)
            .Field(s.wPCRPID)
            .Field(s.ServiceKind)
            .Flag(s.bParentLock)
            .Flag(s.bSkipService)
            .Flag(s.bScrambled)
            .Field(s.pTSIndex)
            .Field(s.pProviderIndex)
            .Field("")
            .Name(s.szServiceName.view(), true)
            .Field(s.wServiceFlag);
    }
}

void WriteMenu(TnfText& out, const TMenuConfigItem& menu) {
    out.Line(tnf::MarkerText(Section::Menu));
    // The menu is a single line: the first field opens it and the others follow behind TABs.
    // ForEachMenuField sets the order here and in the reader, so both stay in step.
    bool first = true;
    tnf::ForEachMenuField(menu, [&](const auto& field) {
        if (first)
            out.Line(field);
        else
            out.Field(field);
        first = false;
    });
}

}  // namespace

std::string SaveDataFile(const ChannelModel& model) {
    TnfText out;
    // DataFileToBuffer compares the first line with this text, so nothing may be written before
    // it.
    out.Line(tnf::kHeader);
    WriteAntennas(out, model.antennas);
    WriteTransportStreams(out, model.transportStreams);
    WriteNames(out, Section::Network, model.networks.wNetworkNum, model.networks.NetworkInfo,
               [](const DTNetworkInfo& n) -> const ShortString& { return n.szNetworkName; });
    WriteNames(out, Section::Provider, model.providers.wProviderNum, model.providers.ProviderInfo,
               [](const DTProviderInfo& p) -> const ShortString& { return p.szProviderName; });
    WriteFavorites(out, model.favorites);
    WriteServices(out, model.services);
    WriteMenu(out, model.menu);
    // Known only after all names are written, and noted once however many characters were
    // replaced.
    if (out.replacedCharacters())
        Messages().Note("CR, Ctrl-Z or TAB characters in names were written as blanks");
    return out.Finish();
}

void SaveDataFile(const ChannelModel& model, const std::filesystem::path& file) {
    // The whole text is built before the file function is called, so an exception while building
    // it leaves the file untouched.
    WriteFileAtomically(file, SaveDataFile(model));
}

}  // namespace cv3
