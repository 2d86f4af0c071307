// The browsing half of the auction functions: the three lists, their selections and sort
// directions, the browse categories, and the queries for new pages. The game side sorts, pages and
// filters; these functions only read its rows and leave it requests.
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/auction/args.hpp"
#include "quarnel_ui/script/auction/auction.hpp"
#include "quarnel_ui/script/auction/functions.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::auction {

namespace auction_lists_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// Sort keys match exactly, letter case included; any other key makes SortAuctionItems raise its
// usage error.
constexpr std::array<std::string_view, 8> kSortKeys = {"bid",    "name",   "level",   "buyout",
                                                       "status", "seller", "quality", "duration"};
constexpr const char* kSortUsage = "Usage: SortAuctionItems(\"type\", \"sort\")";

// The row a script names, with whether the player can use its item, read in one borrow.
struct RowRead {
    AuctionItemRow row;
    bool usable = false;
};

// Looks the row up and works out usability under the same borrow, so both describe one state of
// the model. The caller gets copies and can push them once the borrow is over.
std::optional<RowRead> read_row(lua_State* L, std::string_view type, uint64_t index) {
    const model::ModelRef model = model::borrow(L);
    std::optional<AuctionItemRow> row = row_at(*model, type, index);
    if (!row) return std::nullopt;
    const bool usable = item_stats::item_usable_by_id(*model, row->item_id);
    return RowRead{std::move(*row), usable};
}

// Names pushed as the function's results; a list longer than the Lua stack allows raises an error
// instead of overrunning it.
int push_names(lua_State* L, const std::vector<std::string>& names) {
    if (names.size() > size_t(INT32_MAX) || !lua_checkstack(L, int(names.size()))) {
        object::raise(L, "too many results to return");
    }
    for (const std::string& name : names) lua_pushlstring(L, name.data(), name.size());
    return int(names.size());
}

// The index of the 1-based position in a list of `size` entries; none outside it.
std::optional<size_t> position_in(uint64_t position, size_t size) {
    // Positions can come straight from scripts, so 0 and anything past the end are refused before
    // subtracting 1; with 3 entries, 1 to 3 give 0 to 2.
    if (position < 1 || position > size) return std::nullopt;
    return size_t(position - 1);
}

// The pointer leads into the model's own vector: use it only while the borrow that gave the model
// is held, and not after the categories are replaced. It is null for a position outside the list.
const AuctionCategory* category_at(const model::Model& model, uint64_t position) {
    const std::optional<size_t> at = position_in(position, model.auction_item_classes.size());
    return at ? &model.auction_item_classes[*at] : nullptr;
}

// The query a call's arguments make, against the stored categories.
AuctionQuery read_query(lua_State* L, const model::Model& model) {
    // Arguments in order: name, lowest level, highest level, inventory type, class, sub-class,
    // page, usable only, quality. One that cannot be read leaves its field at the default or 0.
    AuctionQuery query;
    // A number is not taken as a name, and text that is not valid UTF-8 leaves the name unset.
    if (lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 1, &length);
        const std::string_view name(bytes, length);
        if (binding_abi::is_utf8(name)) query.name.assign(name);
    }
    query.min_level = query_arg_u32(L, 2).value_or(0);
    query.max_level = query_arg_u32(L, 3).value_or(0);
    // Argument 4 is a position in the list GetAuctionInvTypes returns, not a type number: 1 picks
    // the first entry, and that entry's number goes into the query. 0 or a position past the end
    // sets no type.
    if (const std::optional<uint32_t> type = query_arg_u32(L, 4); type && *type >= 1 && *type <= kAuctionInvTypes.size())
        query.inventory_type = kAuctionInvTypes[*type - 1].first;
    // The class and sub-class arguments are positions too, turned into the ids stored with the
    // categories. The sub-class is looked up inside the class, so without a valid class it is
    // ignored.
    if (const std::optional<uint32_t> position = query_arg_u32(L, 5)) {
        if (const AuctionCategory* category = category_at(model, *position)) {
            query.class_id = category->class_id;
            if (const std::optional<uint32_t> sub = query_arg_u32(L, 6)) {
                if (const std::optional<size_t> at = position_in(*sub, category->subclasses.size()))
                    query.subclass_id = category->subclasses[*at].subclass_id;
            }
        }
    }
    query.page = query_arg_u32(L, 7).value_or(0);
    // Absent or nil keeps the default; a value that is not a boolean, 0 included, counts as true.
    if (lua_gettop(L) >= 8 && !lua_isnil(L, 8))
        query.usable_only = lua_type(L, 8) == LUA_TBOOLEAN ? lua_toboolean(L, 8) != 0 : true;
    if (lua_gettop(L) >= 9 && lua_type(L, 9) == LUA_TNUMBER) query.quality = query_number_u32(lua_tonumber(L, 9));
    return query;
}

}  // namespace auction_lists_detail

std::optional<AuctionItemRow> row_at(const model::Model& model, std::string_view type, uint64_t index) {
    const std::optional<size_t> list = list_index_of(type);
    if (!list || !model.auction) return std::nullopt;
    const std::vector<AuctionItemRow>& rows = model.auction->lists[*list].rows;
    const std::optional<size_t> at = auction_lists_detail::position_in(index, rows.size());
    if (!at) return std::nullopt;
    return rows[*at];
}

namespace functions {

using namespace auction_lists_detail;

int get_num_auction_items(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    size_t rows = 0;
    uint32_t total = 0;
    {
        const model::ModelRef model = model::borrow(L);
        const std::optional<size_t> list = list_index_of(type);
        if (list && model->auction) {
            rows = model->auction->lists[*list].rows.size();
            total = model->auction->lists[*list].total;
        }
    }
    push_integer(L, int64_t(rows));
    // The total is never reported below the rows held: 50 rows with a total of 120 give 50 and
    // 120, with a total of 0 they give 50 and 50.
    push_integer(L, int64_t(std::max<uint64_t>(rows, total)));
    return 2;
}

// Both paths return 12 values in the same order, so a change to one must be made to the other.
int get_auction_item_info(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint32_t index = cursor::args::index_u32(L, 2);
    const std::optional<RowRead> read = read_row(L, type, index);
    if (!read) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 1);
        push_integer(L, -1);
        lua_pushnil(L);
        // These zeros stand for the required level, minimum bid, minimum increment, buyout and
        // current bid.
        for (int i = 0; i < 5; ++i) push_integer(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        return 12;
    }
    const AuctionItemRow& row = read->row;
    push_optional_text(L, row.name);
    push_optional_text(L, row.texture);
    push_integer(L, row.count);
    if (row.quality)
        push_integer(L, *row.quality);
    else
        lua_pushnil(L);
    push_flag(L, read->usable);
    push_integer(L, row.required_level);
    push_integer(L, row.min_bid);
    push_integer(L, row.min_increment);
    push_integer(L, row.buyout);
    push_integer(L, row.bid);
    // Scripts can tell the three cases apart by type: the number 1 for the player, a name for a
    // named bidder, nil otherwise.
    if (std::holds_alternative<bidder::Player>(row.high_bidder))
        push_integer(L, 1);
    else if (const auto* named = std::get_if<bidder::Named>(&row.high_bidder))
        lua_pushlstring(L, named->name.data(), named->name.size());
    else
        lua_pushnil(L);
    push_optional_text(L, row.owner);
    return 12;
}

int get_auction_item_time_left(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint32_t index = cursor::args::index_u32(L, 2);
    const std::optional<AuctionItemRow> row = row_at(*model::borrow(L), type, index);
    // A row that does not exist reads as 0 instead of nil.
    push_integer(L, row ? row->time_left : 0);
    return 1;
}

int get_auction_item_link(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint32_t index = cursor::args::index_u32(L, 2);
    std::optional<AuctionItemRow> row = row_at(*model::borrow(L), type, index);
    // No result at all, not even nil, for a missing row or a row without a link.
    if (!row || !row->link) return 0;
    lua_pushlstring(L, row->link->data(), row->link->size());
    return 1;
}

// The selection is stored as an auction id and its position is searched for on each call, so it
// stays right after the rows are reordered. Id 77 held by the third row gives 3; an id no longer
// among the rows gives 0 but stays stored.
int get_selected_auction_item(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    size_t position = 0;
    {
        const model::ModelRef model = model::borrow(L);
        const std::optional<size_t> list = list_index_of(type);
        if (list && model->auction && model->auction_selected[*list] != 0) {
            const std::vector<AuctionItemRow>& rows = model->auction->lists[*list].rows;
            const uint32_t selected = model->auction_selected[*list];
            const auto found = std::ranges::find(rows, selected, &AuctionItemRow::auction_id);
            if (found != rows.end()) position = size_t(found - rows.begin()) + 1;
        }
    }
    push_integer(L, int64_t(position));
    return 1;
}

int set_selected_auction_item(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint32_t index = cursor::args::index_u32(L, 2);
    const std::optional<size_t> list = list_index_of(type);
    if (!list) return 0;
    model::ModelMut model = model::borrow_mut(L);
    const std::optional<AuctionItemRow> row = row_at(*model, type, index);
    // A position with no row clears the selection by storing 0, while an unknown type word above
    // changes nothing.
    model->auction_selected[*list] = row ? row->auction_id : 0;
    return 0;
}

int sort_auction_items(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    std::string key = cursor::args::text(L, 2);
    const std::optional<size_t> list = list_index_of(type);
    // Checked before the model is touched, so a wrong type or key leaves no request.
    if (!list || std::ranges::find(kSortKeys, key) == kSortKeys.end()) {
        object::raise(L, kSortUsage);
    }
    // Sort requests add up in call order, unlike a browse query, which replaces the pending one.
    // The list goes in as its index, not as the type word.
    model::borrow_mut(L)->auction_requests->sorts.push_back(AuctionSortRequest{*list, std::move(key)});
    return 0;
}

int is_auction_sort_reversed(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const std::string key = cursor::args::text(L, 2);
    bool reversed = false;
    {
        const model::ModelRef model = model::borrow(L);
        const std::optional<size_t> list = list_index_of(type);
        if (list && model->auction) reversed = model->auction->lists[*list].reversed(key);
    }
    push_flag(L, reversed);
    return 1;
}

int can_send_auction_query(lua_State* L) {
    push_flag(L, model::borrow(L)->auction_can_query);
    return 1;
}

int get_auction_item_classes(lua_State* L) {
    std::vector<std::string> names;
    {
        const model::ModelRef model = model::borrow(L);
        // The names keep the order of the stored categories, because the class arguments of the
        // other functions are positions in this order.
        for (const AuctionCategory& category : model->auction_item_classes) names.push_back(category.name);
    }
    return push_names(L, names);
}

int get_auction_item_sub_classes(lua_State* L) {
    const uint32_t position = cursor::args::index_u32(L, 1);
    std::vector<std::string> names;
    {
        const model::ModelRef model = model::borrow(L);
        // A category that is not expandable returns no names, even if it holds sub-classes.
        if (const AuctionCategory* category = category_at(*model, position); category && category->expandable)
            for (const AuctionSubCategory& sub : category->subclasses) names.push_back(sub.name);
    }
    return push_names(L, names);
}

int get_auction_inv_types(lua_State* L) {
    const uint32_t class_position = cursor::args::index_u32(L, 1);
    const uint32_t sub_position = cursor::args::index_u32(L, 2);
    bool listed = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (const AuctionCategory* category = category_at(*model, class_position); category && category->expandable) {
            const std::optional<size_t> sub = position_in(sub_position, category->subclasses.size());
            // A sub-class index of 0 or past the last one lists the types too.
            listed = !sub || category->subclasses[*sub].has_inventory_types;
        }
    }
    if (!listed) return 0;
    luaL_checkstack(L, int(kAuctionInvTypes.size()), "too many results");
    // The result order is what argument 4 of QueryAuctionItems counts in, so the whole table is
    // pushed unfiltered.
    for (const auto& [number, key] : kAuctionInvTypes) lua_pushlstring(L, key.data(), key.size());
    return int(kAuctionInvTypes.size());
}

int query_auction_items(lua_State* L) {
    // One borrow covers reading the categories and storing the query, so positions are resolved
    // against the list in force at the time of the call.
    model::ModelMut model = model::borrow_mut(L);
    // A query still pending is replaced, not queued: only the latest search counts.
    model->auction_requests->query = read_query(L, *model);
    return 0;
}

int get_list_page(lua_State* L) {
    const bool bidder_list = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    // Called without a page, it asks for page 0. Each list has one slot, so a second call before
    // the game side takes the first replaces it.
    const uint32_t page = binding_abi::absent_or_nil(L, 1) ? 0 : cursor::args::index_u32(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    (bidder_list ? model->auction_requests->bidder_query : model->auction_requests->owner_query) = page;
    return 0;
}

}  // namespace functions

}  // namespace quarnel_ui::script::auction
