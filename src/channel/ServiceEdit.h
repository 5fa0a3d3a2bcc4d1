// Editing the services of a channel list: rename, delete, move, sort, order by a reference list and
// fill the favourite lists, one operation after another on a working copy of a model.
//
// Services are addressed as a listing numbers them (ServiceListing.h), by "N", or exactly by
// "id:SERVICEID"; each operation sees the list as the ones before it left it, so a number after a
// delete or a move is the new one. Orders change within the TV services and within the radio
// services (the receiver keeps the two apart), and the table keeps its pattern of TV and radio
// lines. Every favourite entry follows the service it names: a deleted service leaves its lists, a
// moved one is found at its new place. An entry that names no service (past the table) is kept as it
// is. All else in the model stays as it was, so a working copy without operations is the model.
//
// Each operation returns a one-line report of what it did, or throws EditFailure and changes
// nothing.
//
// Thread safety: none; an edit belongs to one caller.
#pragma once

#include "channel/ChannelModel.h"
#include "channel/ReferenceOrder.h"
#include "channel/ServiceListing.h"

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

class EditFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ServiceSortKey { Name, Frequency, Provider, Id };

class ServiceEdit {
public:
    explicit ServiceEdit(const ChannelModel& model);

    // `name` may hold up to `room` characters (the receiver's name field); a longer one fails, or
    // with `cut` is cut to `room`. A name the list cannot carry back as it is (empty, with blanks at
    // its ends, a TAB, CR, LF or Ctrl-Z, or a section marker) fails.
    std::string Rename(std::string_view service, std::string_view name, std::size_t room, bool cut);
    // `services`: addresses separated by commas.
    std::string Delete(std::string_view services);
    // Deletes every service whose name contains `text` (ASCII letters without case).
    std::string DeleteMatch(std::string_view text);
    // Moves the service to number `position`, which must lie among the services of its kind.
    std::string Move(std::string_view service, int position);
    std::string Sort(ServiceSortKey key);
    // Matched services first in the reference's order, the rest after them in their own order.
    std::string OrderBy(const std::vector<ReferenceLine>& reference);

    std::string FavoriteAdd(FavoriteList list, std::string_view services);
    std::string FavoriteRemove(FavoriteList list, std::string_view services);
    std::string FavoriteClear(FavoriteList list);
    // The list becomes the services of `lines`, one per line by number, id:SERVICEID or name (a
    // name that several services share fails). Throws ListLineError naming the line.
    std::string FavoriteSet(FavoriteList list, const std::vector<std::string>& lines);

    // The model with every operation applied.
    std::unique_ptr<ChannelModel> Result() const;

private:
    struct Service {
        DTServiceInfo info;
        std::size_t origin;  // table position in the model the edit started from
    };
    // A favourite entry: the origin of the service it names, or a value that names none.
    struct Entry {
        bool service;
        std::size_t value;
        bool operator==(const Entry&) const = default;
    };
    using Favorites = std::vector<Entry>;

    std::vector<std::size_t> Order() const;                 // receiver order as positions in services_
    std::size_t Find(std::string_view address) const;       // position in services_
    std::vector<std::size_t> FindAll(std::string_view addresses) const;
    std::string Describe(std::size_t position) const;       // `12 "Halden One"`
    std::string DeletePositions(std::vector<std::size_t> positions);
    // Puts the services of one kind into the slots of that kind in the new order (positions).
    void Arrange(const std::vector<std::size_t>& kindOrder);
    Favorites& List(FavoriteList list);

    std::unique_ptr<ChannelModel> base_;
    std::vector<Service> services_;
    std::array<std::array<Favorites, kFavoriteLists>, kFavoriteGroups> favorites_;
};

}  // namespace cv3
