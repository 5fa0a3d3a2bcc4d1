// A channel list as records that keep their identity when lines move: what `cv3 tnf diff` compares.
//
// Each record has a key that names it within its section and does not depend on table positions:
//  - an antenna in use (a frequency other than 0 and 4294967295) by its slot: "antenna slot 3";
//  - a transport stream by original network id and transport stream id: "TS 1/1025";
//  - a network or a provider by its name: "network \"Astra\"";
//  - a service by its service id and the key of its transport stream: "service 28006 on TS 1/1025";
//  - a favourite entry by group, list and the key of the service it names:
//    "favourite 0/1 service 28006 on TS 1/1025";
//  - the menu settings as the one record "menu".
// Records that would share a key are told apart by their place among those: the second is
// "... #2". An index that points past its table reads "index 7 (missing)".
//
// Fields carry the text the TNF writer writes for them, and references between tables are resolved
// to what they point at (a transport stream's network by name, a service's provider by name), so a
// record does not change when other records move.
//
// Pure functions; thread-safe.
#pragma once

#include "channel/ChannelModel.h"
#include "channel/TnfFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

struct TnfField {
    std::string_view name;  // the model's field name, e.g. "wPmtPID"; "network", "provider" for references
    // As written in the file (decimal numbers, TRUE/FALSE, V/A, names as stored); a reference holds
    // the key of the record it points at without the section word: "\"Astra\"", "index 7 (missing)".
    std::string value;
    bool text = false;  // a name, which a report shows in quotes

    bool operator==(const TnfField&) const = default;
};

struct TnfRecord {
    tnf::Section section = tnf::Section::None;
    std::string key;               // unique within the section
    std::vector<TnfField> fields;  // in the order of the record's line; the same names for every record of a section
};

// The records of `model`, section by section in file order, each section in table order. Unused
// antenna slots are no records; networks, providers and favourite entries have no fields beyond
// their key.
std::vector<TnfRecord> ChannelRecords(const ChannelModel& model);

}  // namespace cv3
