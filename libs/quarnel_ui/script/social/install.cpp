// The friends, ignore and who functions. The readers answer from the stored snapshot; the verbs
// append requests for the game side, which edits the lists, sends the queries and announces new
// lists itself. SortWho re-sorts the stored rows at once and lets go of the model before it fires
// "WHO_LIST_UPDATE", so the event's handlers may read the rows again.
#include "quarnel_ui/script/social/social.hpp"

#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::social {

namespace social_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;

constexpr std::string_view kSortWhoUsage = "Usgae: SortWho(\"type\")";

void queue(lua_State* L, SocialRequest request) {
    model::borrow_mut(L)->social_requests.push_back(std::move(request));
}

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

void push_nils(lua_State* L, int count) {
    for (int i = 0; i < count; ++i) lua_pushnil(L);
}

// A name argument: a string whose bytes are valid UTF-8, or a number's text; anything else raises
// the binding's conversion error. (object::text_argument alone would pass a bad string on with its
// bytes replaced.)
std::string name_argument(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        if (!binding_abi::is_utf8(std::string_view(bytes, size)))
            object::raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", index));
        return std::string(bytes, size);
    }
    return object::text_argument(L, index);
}

// Empty or only Unicode white space.
bool blank(std::string_view name) { return quarnel_ui::toc::trim(name).empty(); }

// The 1-based position when it lies within a list of `size` rows; 0 otherwise.
uint32_t position_within(int64_t position, size_t size) {
    if (position < 1 || uint64_t(position) > size || uint64_t(position) > UINT32_MAX) return 0;
    return uint32_t(position);
}

// ---- friends -------------------------------------------------------------------------------------

int get_num_friends(lua_State* L) {
    push_integer(L, int64_t(model::borrow(L)->social->friends.size()));
    return 1;
}

int get_friend_info(lua_State* L) {
    const int64_t position = char_stats::args::slot_id(L, 1);
    const model::ModelRef model = model::borrow(L);
    const auto& friends = model->social->friends;
    if (position_within(position, friends.size()) == 0) {
        push_nils(L, 6);
        return 6;
    }
    const FriendInfo& row = friends[size_t(position - 1)];
    push_text(L, row.name);
    push_integer(L, row.level);
    push_text(L, row.class_name);
    push_text(L, row.area);
    push_flag(L, row.connected);
    push_text(L, row.status);
    return 6;
}

int get_selected_friend(lua_State* L) {
    push_integer(L, model::borrow(L)->social->selected_friend);
    return 1;
}

int set_selected_friend(lua_State* L) {
    const int64_t position = char_stats::args::slot_id(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const uint32_t stored = position_within(position, model->social->friends.size());
    model->social->selected_friend = stored;
    model->social_requests.push_back({SocialRequest::SelectFriend{stored}});
    return 0;
}

int show_friends(lua_State* L) {
    queue(L, {SocialRequest::ShowFriends{}});
    return 0;
}

int add_friend(lua_State* L) {
    std::string name = name_argument(L, 1);
    if (!blank(name)) queue(L, {SocialRequest::AddFriend{std::move(name)}});
    return 0;
}

// A name removes by name, a number by position; positions beyond the 32-bit range are held at its
// top rather than wrapped, so a huge number can never name the first rows.
int remove_friend(lua_State* L) {
    switch (lua_type(L, 1)) {
    case LUA_TSTRING: {
        std::string name = name_argument(L, 1);
        if (!blank(name)) queue(L, {SocialRequest::RemoveFriend{std::move(name)}});
        break;
    }
    case LUA_TNUMBER: {
        const double position = lua_tonumber(L, 1);
        if (!(position >= 1.0)) break;  // NaN too
        queue(L, {SocialRequest::RemoveFriendAt{uint32_t(std::min(std::trunc(position), 4294967295.0))}});
        break;
    }
    default: break;
    }
    return 0;
}

// ---- ignores -------------------------------------------------------------------------------------

int get_num_ignores(lua_State* L) {
    push_integer(L, int64_t(model::borrow(L)->social->ignores.size()));
    return 1;
}

int get_ignore_name(lua_State* L) {
    const int64_t position = char_stats::args::slot_id(L, 1);
    const model::ModelRef model = model::borrow(L);
    const auto& ignores = model->social->ignores;
    if (position_within(position, ignores.size()) == 0)
        lua_pushnil(L);
    else
        push_text(L, ignores[size_t(position - 1)]);
    return 1;
}

int get_selected_ignore(lua_State* L) {
    push_integer(L, model::borrow(L)->social->selected_ignore);
    return 1;
}

int set_selected_ignore(lua_State* L) {
    const int64_t position = char_stats::args::slot_id(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const uint32_t stored = position_within(position, model->social->ignores.size());
    model->social->selected_ignore = stored;
    model->social_requests.push_back({SocialRequest::SelectIgnore{stored}});
    return 0;
}

// AddIgnore, DelIgnore and AddOrDelIgnore: one body, the request kind apart.
template <class Request>
int ignore_verb(lua_State* L) {
    std::string name = name_argument(L, 1);
    if (!blank(name)) queue(L, {Request{std::move(name)}});
    return 0;
}

// ---- who -----------------------------------------------------------------------------------------

int get_num_who_results(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    push_integer(L, int64_t(model->social->who.size()));
    push_integer(L, model->social->who_total);
    return 2;
}

int get_who_info(lua_State* L) {
    const int64_t position = char_stats::args::slot_id(L, 1);
    const model::ModelRef model = model::borrow(L);
    const auto& rows = model->social->who;
    if (position_within(position, rows.size()) == 0) {
        push_nils(L, 6);
        return 6;
    }
    const WhoInfo& row = rows[size_t(position - 1)];
    push_text(L, row.name);
    push_text(L, row.guild);
    push_integer(L, row.level);
    push_text(L, row.race);
    push_text(L, row.class_name);
    push_text(L, row.zone);
    return 6;
}

int send_who(lua_State* L) {
    std::string filter = char_stats::args::optional_text(L, 1).value_or(std::string{});
    queue(L, {SocialRequest::SendWho{std::move(filter)}});
    return 0;
}

int sort_who(lua_State* L) {
    std::string word = object::value_or_raise(L, binding_abi::string_arg(L, 1, kSortWhoUsage));
    {
        const model::ModelMut model = model::borrow_mut(L);
        SocialState& social = model->social;
        social.who_sort.promote(word);
        social.who_sort.sort(social.who);
        model->social_requests.push_back({SocialRequest::SortWho{std::move(word)}});
    }
    tick::fire_event_into(L, "WHO_LIST_UPDATE", {});
    return 0;
}

int set_who_to_ui(lua_State* L) {
    bool to_ui = true;
    switch (lua_type(L, 1)) {
    case LUA_TNONE:
    case LUA_TNIL: to_ui = false; break;
    case LUA_TBOOLEAN: to_ui = lua_toboolean(L, 1) != 0; break;
    case LUA_TNUMBER: to_ui = lua_tonumber(L, 1) != 0.0; break;
    default: break;
    }
    queue(L, {SocialRequest::SetWhoToUi{to_ui}});
    return 0;
}

// ---- looking for group ---------------------------------------------------------------------------

int get_looking_for_group(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    push_nils(L, 3);
    push_text(L, model->lfg_comment);
    return 4;
}

// A number is itself; a string is read as a decimal number after trimming; anything else is absent.
std::optional<double> number_like(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: return lua_tonumber(L, index);
    case LUA_TSTRING: {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        return parse_decimal(quarnel_ui::toc::trim(std::string_view(bytes, size)));
    }
    default: return std::nullopt;
    }
}

// The seventh argument: a string (invalid UTF-8 replaced) or a number's text; none otherwise.
std::optional<std::string> comment_argument(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING: {
        size_t size = 0;
        const char* bytes = lua_tolstring(L, index, &size);
        return binding_abi::lossy_utf8(std::string_view(bytes, size));
    }
    case LUA_TNUMBER: return comment_number_text(lua_tonumber(L, index));
    default: return std::nullopt;
    }
}

int set_looking_for_group(lua_State* L) {
    LfgSlots slots{};
    for (int slot = 0; slot < 3; ++slot) {
        const std::optional<uint32_t> word = lfg_slot_word(number_like(L, 2 * slot + 1), number_like(L, 2 * slot + 2));
        if (!word) break;  // this slot and the later ones stay 0
        slots[size_t(slot)] = *word;
    }
    // The comment counts whatever the fourth argument holds: a panel that leaves the second slot's
    // entry nil still sets its comment.
    std::optional<std::string> comment = comment_argument(L, 7);
    if (comment) comment->resize(utf8_prefix(*comment, kLfgCommentBytes).size());

    const model::ModelMut model = model::borrow_mut(L);
    bool changed = false;
    if (slots != model->lfg_slots) {
        model->lfg_slots = slots;
        changed = true;
    }
    if (comment && *comment != model->lfg_comment) {
        model->lfg_comment = std::move(*comment);
        changed = true;
    }
    if (changed)
        model->social_requests.push_back({SocialRequest::SetLookingForGroup{model->lfg_comment, model->lfg_slots}});
    return 0;
}

}  // namespace social_detail

std::string_view utf8_prefix(std::string_view text, size_t limit) noexcept {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::optional<double> parse_decimal(std::string_view text) noexcept {
    std::string_view body = text;
    if (!body.empty() && body.front() == '+') {
        body.remove_prefix(1);
        if (!body.empty() && (body.front() == '+' || body.front() == '-')) return std::nullopt;
    }
    if (body.empty()) return std::nullopt;
    const char* end = body.data() + body.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(body.data(), end, value, std::chars_format::general);
    if (stop != end) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here; strtod gives the infinity or the underflow.
        const std::string copy(body);
        return std::strtod(copy.c_str(), nullptr);
    }
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<uint32_t> lfg_slot_word(std::optional<double> type, std::optional<double> entry) noexcept {
    if (!type || std::isnan(*type)) return std::nullopt;
    const double kind = std::trunc(*type);
    if (kind < 0.0 || kind >= 6.0) return std::nullopt;
    const uint32_t number = entry ? uint32_t(uint64_t(binding_abi::saturating_i64(*entry))) : 0;  // NaN gives 0
    return (uint32_t(kind) << 24) | number;
}

std::string comment_number_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return binding_abi::full_decimal(value);
}

Step install(lua_State* L) {
    using namespace social_detail;
    static constexpr GlobalFunction functions[] = {
        {"GetNumFriends", &get_num_friends},
        {"GetFriendInfo", &get_friend_info},
        {"GetSelectedFriend", &get_selected_friend},
        {"SetSelectedFriend", &set_selected_friend},
        {"GetLookingForGroup", &get_looking_for_group},
        {"SetLookingForGroup", &set_looking_for_group},
        {"ShowFriends", &show_friends},
        {"AddFriend", &add_friend},
        {"RemoveFriend", &remove_friend},
        {"GetNumIgnores", &get_num_ignores},
        {"GetIgnoreName", &get_ignore_name},
        {"GetSelectedIgnore", &get_selected_ignore},
        {"SetSelectedIgnore", &set_selected_ignore},
        {"AddIgnore", &ignore_verb<SocialRequest::AddIgnore>},
        {"DelIgnore", &ignore_verb<SocialRequest::DelIgnore>},
        {"AddOrDelIgnore", &ignore_verb<SocialRequest::ToggleIgnore>},
        {"GetNumWhoResults", &get_num_who_results},
        {"GetWhoInfo", &get_who_info},
        {"SendWho", &send_who},
        {"SortWho", &sort_who},
        {"SetWhoToUI", &set_who_to_ui},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::social
