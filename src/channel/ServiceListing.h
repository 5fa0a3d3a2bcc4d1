// The services of a channel list as the receiver holds them and as `cv3 tnf list` shows them: TV
// services first, then radio services, each kind in table order, numbered from 1 through both.
// These numbers are how a user addresses a service (ServiceEdit.h).
//
// Pure functions; thread-safe.
#pragma once

#include "channel/ChannelModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// A favourite list: group 0-1, list 0-3.
struct FavoriteList {
    int group = 0;
    int list = 0;

    bool operator==(const FavoriteList&) const = default;
};

// "G/L" as a favourite list, or nothing when it is not one (groups 0-1, lists 0-3).
std::optional<FavoriteList> ParseFavoriteList(std::string_view text);

struct ServiceRow {
    int number = 0;          // from 1, in the receiver's order
    std::size_t index = 0;   // the service's position in the table
    const DTServiceInfo* service = nullptr;
    const DTTSInfo* ts = nullptr;              // null when pTSIndex points past the table
    const DTProviderInfo* provider = nullptr;  // null when pProviderIndex points past the table
    std::vector<FavoriteList> favorites;       // the lists that hold the service, in list order
};

// The table positions of the services in use, in the receiver's order.
std::vector<std::size_t> ReceiverOrder(const ChannelModel& model);

// The services in the receiver's order.
std::vector<ServiceRow> ListServices(const ChannelModel& model);

// Whether `text` occurs in `name`, ASCII letters compared without case.
bool NameContains(std::string_view name, std::string_view text);

// Orders names as a listing does: ASCII letters without case, then byte by byte.
bool NameLess(std::string_view a, std::string_view b);

// Whether the two names are the same, ASCII letters compared without case.
bool NameEquals(std::string_view a, std::string_view b);

}  // namespace cv3
