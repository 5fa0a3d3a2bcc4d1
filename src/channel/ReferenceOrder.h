// Ordering services by a reference list: a text file of "number;name;network-ts-service" lines, as
// channel-list editors exchange them ("12;Halden One;100-1002-3012"). The ids part is the original
// network id, the transport stream id and the service id; it may be left empty ("12;Halden One;" or
// "12;Halden One"), and a name may hold semicolons (the number is the text before the first, the
// ids the text after the last of three or more fields). Empty lines and lines starting with '#' are
// skipped; line ends may be CR LF or LF.
//
// A service matches a reference line by its three ids first; the lines left then match by name,
// exactly, then without case. Each line matches one service at most, and each service one line.
//
// Pure functions; thread-safe.
#pragma once

#include "channel/ChannelModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// A line of a list a command reads (a reference list, a favourite list) that it cannot take.
class ListLineError : public std::runtime_error {
public:
    ListLineError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

struct ServiceIds {
    std::uint16_t originalNetworkId = 0;
    std::uint16_t transportStreamId = 0;
    std::uint16_t serviceId = 0;

    bool operator==(const ServiceIds&) const = default;
};

struct ReferenceLine {
    int line = 0;  // from 1
    long number = 0;
    std::string name;
    std::optional<ServiceIds> ids;
};

// The lines of a reference list, in the order of their numbers (lines with equal numbers in file
// order). Throws ListLineError for a line whose number or ids do not convert.
std::vector<ReferenceLine> ParseReferenceList(std::string_view text);

// What a service offers to the match: its ids (none when its transport stream is missing) and name.
struct ReferenceCandidate {
    std::optional<ServiceIds> ids;
    std::string_view name;
};

struct ReferenceMatch {
    // For each candidate, the position of the line it matched in the reference order, if any.
    std::vector<std::optional<std::size_t>> rank;
    std::size_t byIds = 0;
    std::size_t byName = 0;
};

ReferenceMatch MatchReference(const std::vector<ReferenceCandidate>& candidates,
                              const std::vector<ReferenceLine>& reference);

}  // namespace cv3
