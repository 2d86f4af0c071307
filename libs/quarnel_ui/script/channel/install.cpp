// The chat channel functions. Readers answer from the joined channels and the zone channel
// catalogue the game side stored; verbs queue channel commands. Joining with a window number and
// leaving also edit the chat windows' channel lists.
#include "quarnel_ui/script/channel/channel.hpp"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::channel {

namespace channel_detail {

using char_stats::args::optional_text;
using char_stats::args::push_integer;

constexpr std::string_view kLeaveUsage = "Usage: LeaveChannelByName(\"name\")";
constexpr std::string_view kModeUsage = "Usage: SetGuildRecruitmentMode(mode)";
constexpr std::string_view kInvalidMode = "SetGuildRecruitmentMode: invalid mode";
// JoinChannelByName's frame numbers reach the settings array's ten slots; only the seven windows
// with frames keep a registration.
constexpr int64_t kSettingsSlots = 10;

// The view points into the Lua string itself, so it is valid only while that value stays on the
// stack. Callers test for LUA_TSTRING first, because lua_tolstring would turn a number on the
// stack into a string in place.
std::string_view string_at(lua_State* L, int index) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return {bytes, length};
}

// The channel number GetChannelName's argument stands for; 0 when it names none. Numbers are read
// trimmed, names untrimmed.
uint64_t number_named(lua_State* L, const model::Model& model) {
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER: {
        const int64_t number = binding_abi::saturating_i64(lua_tonumber(L, 1));
        // A negative number has to become 0 here; cast straight to unsigned, -1 would turn into a
        // huge channel number.
        return number < 0 ? 0 : uint64_t(number);
    }
    case LUA_TSTRING: {
        const std::string_view text = string_at(L, 1);
        // Digits win over names: the text "2" means channel 2 even if a joined channel is called
        // "2". The number is not checked against the joined channels here; get_channel_name does
        // that.
        if (const std::optional<uint64_t> number = unsigned_decimal(toc::trim(text))) return *number;
        // slot_of counts from 1, which leaves 0 free to mean that no channel matched.
        return slot_of(model, text).value_or(0);
    }
    default: return 0;
    }
}

int get_channel_name(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const uint64_t number = number_named(L, *model);
    const auto& joined = model->joined_channels;
    // The range tests must come before the look-up, since number - 1 would wrap for 0. A slot
    // inside the range can still be empty: with the slots "General", none, "Trade", argument 3
    // answers 3, "Trade", 0 and argument 2 answers 0, nil, 0.
    if (number >= 1 && number <= joined.size() && joined[number - 1]) {
        push_integer(L, int64_t(number));
        lua_pushlstring(L, joined[number - 1]->data(), joined[number - 1]->size());
    } else {
        push_integer(L, 0);
        lua_pushnil(L);
    }
    push_integer(L, 0);
    return 3;
}

// Answers a flat run of number and name pairs, or no values at all when nothing is joined.
int get_channel_list(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    int results = 0;
    for (size_t i = 0; i < model->joined_channels.size(); ++i) {
        const std::optional<std::string>& name = model->joined_channels[i];
        // An empty slot is left out but still counts, so the numbers agree with GetChannelName:
        // "General", none, "Trade" gives 1, "General", 3, "Trade".
        if (!name) continue;
        // Lua guarantees a C function only a limited number of free stack slots, so room is asked
        // for before each pair; if the stack cannot grow, this raises an error.
        luaL_checkstack(L, 2, "too many channels");
        push_integer(L, int64_t(i + 1));
        lua_pushlstring(L, name->data(), name->size());
        results += 2;
    }
    return results;
}

int enumerate_server_channels(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    int results = 0;
    for (const ZoneChannelRow& row : model->zone_channel_catalog) {
        // Rows that are not listed stay out of the answer, though find_zone_channel still finds
        // them by name.
        if (!row.listed) continue;
        luaL_checkstack(L, 1, "too many channels");
        lua_pushlstring(L, row.name.data(), row.name.size());
        ++results;
    }
    return results;
}

int join_channel_by_name(lua_State* L) {
    const std::optional<std::string> name = optional_text(L, 1);
    const std::optional<std::string> password = optional_text(L, 2);
    const std::optional<std::string> trimmed = non_empty(name);
    // A missing or blank name, or one with a space inside it, answers a single nil and queues
    // nothing.
    if (!trimmed || trimmed->find(' ') != std::string::npos) {
        lua_pushnil(L);
        return 1;
    }
    // The row is copied, so that no pointer into the catalogue is held across the mutable borrows
    // further down.
    std::optional<ZoneChannelRow> row;
    if (const ZoneChannelRow* found = find_zone_channel(*model::borrow(L), *trimmed)) row = *found;
    // A zone channel without a full name cannot be joined in this area. Returning here comes
    // before any window registration, so the windows' lists stay as they were.
    if (row && !row->joinable_name) {
        lua_pushnil(L);
        return 1;
    }
    // Only a Lua number names a window; its whole part counts.
    if (lua_type(L, 3) == LUA_TNUMBER) {
        // Frame 3 is window index 2. A frame outside 1 to 10 registers nothing, but the join below
        // is still queued.
        const int64_t frame = binding_abi::saturating_i64(lua_tonumber(L, 3));
        if (frame >= 1 && frame <= kSettingsSlots)
            (void)model::borrow_mut(L)->register_window_channel(size_t(frame - 1), row ? row->name : *trimmed,
                                                                row ? row->channel_id : 0);
    }
    // The command carries a zone channel's full name, while the window registration above uses its
    // short name; leave_channel_by_name keeps the same split. The password goes on untrimmed.
    push(*model::borrow_mut(L), command::Join{row ? *row->joinable_name : *trimmed, password.value_or(std::string())});
    // A zone channel answers its id and full name, any other channel 0 and nil.
    push_integer(L, row ? row->channel_id : 0);
    char_stats::args::push_optional_text(L, row ? row->joinable_name : std::nullopt);
    return 2;
}

// A number as LeaveChannelByName passes it on: a whole number in its decimal digits, any other with
// fourteen decimals less its trailing zeros and point.
std::string number_text(double x) {
    // The range test keeps the cast defined: infinity passes the trunc comparison but fails here,
    // and 2^63 itself is excluded because it does not fit. NaN already fails the comparison.
    if (std::trunc(x) == x && x >= -9223372036854775808.0 && x < 9223372036854775808.0)
        return std::to_string(int64_t(x));
    std::string text = fmt::format("{:.14f}", x);
    // 2.5 is first written "2.50000000000000" and ends as "2.5". The loop stops at the point at
    // the latest, so zeros of the whole part survive; "inf" and "nan" have no point and are left
    // alone.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

int leave_channel_by_name(lua_State* L) {
    std::string text;
    if (lua_type(L, 1) == LUA_TNUMBER)
        text = number_text(lua_tonumber(L, 1));
    else if (lua_type(L, 1) == LUA_TSTRING)
        text = std::string(string_at(L, 1));
    else
        object::raise(L, kLeaveUsage);
    const model::ModelMut model = model::borrow_mut(L);
    // A text that starts with a channel number leaves that channel; the windows keep their lists.
    if (chat_window::leading_int(text) != 0) {
        // The text is passed on whole, including whatever follows the number.
        push(*model, command::Leave{std::move(text)});
        return 0;
    }
    if (const ZoneChannelRow* row = find_zone_channel(*model, text)) {
        // A zone channel that is not joinable here is ignored: no command is queued and the
        // windows keep it.
        if (!row->joinable_name) return 0;
        // Both names are copied out before the model is edited, so nothing relies on row
        // afterwards. The windows list the channel by its short name, the command needs the full
        // one.
        const std::string short_name = row->name;
        std::string joinable = *row->joinable_name;
        (void)model->strip_window_channel(short_name);
        push(*model, command::Leave{std::move(joinable)});
        return 0;
    }
    (void)model->strip_window_channel(text);
    // The move must come last, since the strip above still reads the text.
    push(*model, command::Leave{std::move(text)});
    return 0;
}

int list_channels(lua_State* L) {
    push(*model::borrow_mut(L), command::ListAll{});
    return 0;
}

// ListChannelByName, DisplayChannelOwner, ChannelModerate and ChannelToggleAnnouncements: a blank
// channel queues nothing.
template <class Command>
int channel_verb(lua_State* L) {
    const std::optional<std::string> channel = non_empty(optional_text(L, 1));
    // The inner braces fill the ChannelOnly base that these commands inherit their channel from.
    if (channel) push(*model::borrow_mut(L), Command{{*channel}});
    return 0;
}

// The verbs on a channel and a player (or a password): a blank channel or a blank player queues
// nothing; a blank password clears the channel's password.
template <class Command>
int channel_player_verb(lua_State* L) {
    const std::optional<std::string> channel = non_empty(optional_text(L, 1));
    // Both arguments are read before either is tested, so a second argument of a wrong type raises
    // an error even when the channel is blank.
    const std::optional<std::string> second = optional_text(L, 2);
    std::string other(toc::trim(second.value_or(std::string())));
    constexpr bool password = std::is_same_v<Command, command::SetPassword>;
    if (!channel || (other.empty() && !password)) return 0;
    // SetPassword has its two fields directly, while the other commands inherit theirs from
    // ChannelAndPlayer and need the extra braces.
    if constexpr (password)
        push(*model::borrow_mut(L), Command{*channel, std::move(other)});
    else
        push(*model::borrow_mut(L), Command{{*channel, std::move(other)}});
    return 0;
}

int get_guild_recruitment_mode(lua_State* L) {
    push_integer(L, model::borrow(L)->guild_recruitment_mode);
    return 1;
}

int set_guild_recruitment_mode(lua_State* L) {
    std::optional<double> value;
    if (lua_type(L, 1) == LUA_TNUMBER)
        value = lua_tonumber(L, 1);
    else if (lua_type(L, 1) == LUA_TSTRING)
        value = decimal_text(toc::trim(string_at(L, 1)));
    // Any other type, a missing argument or a text that decimal_text cannot read gets the usage
    // error; a readable number outside the range gets the invalid mode error below.
    if (!value) object::raise(L, kModeUsage);
    const double whole = std::trunc(*value);
    // The fraction is dropped first, so 1.9 is mode 1 and -0.5 is mode 0, while 2 is refused. The
    // negated form also refuses NaN.
    if (!(whole >= 0 && whole < 2)) object::raise(L, kInvalidMode);
    const auto mode = uint8_t(whole);
    const model::ModelMut model = model::borrow_mut(L);
    // Only a real change raises the flag that take_guild_recruitment_change reads and clears.
    if (mode != model->guild_recruitment_mode) {
        model->guild_recruitment_mode = mode;
        model->guild_recruitment_changed = true;
    }
    // Choosing mode 1 raises this flag even if the mode was already 1; choosing 0 leaves a flag
    // not yet taken in place.
    if (mode == 1) model->guild_recruitment_cascade = true;
    // The event is queued on each accepted call, whether or not the mode moved.
    model->queued_events.emplace_back("UPDATE_CHAT_WINDOWS", std::vector<types::ScriptValue>{});
    return 0;
}

}  // namespace channel_detail

std::optional<size_t> slot_of(const model::Model& model, std::string_view name) {
    // Empty slots are skipped but counted, so "trade" against the slots none, "Trade" gives 2.
    for (size_t i = 0; i < model.joined_channels.size(); ++i) {
        const std::optional<std::string>& joined = model.joined_channels[i];
        if (joined && quarnel_bytes::ascii_iequals(*joined, name)) return i + 1;
    }
    return std::nullopt;
}

// The pointer refers into the stored catalogue and dangles once set_zone_channel_catalog replaces
// it; callers copy what they need.
const ZoneChannelRow* find_zone_channel(const model::Model& model, std::string_view name) {
    for (const ZoneChannelRow& row : model.zone_channel_catalog)
        if (quarnel_bytes::ascii_iequals(row.name, name)) return &row;
    return nullptr;
}

// Commands keep their call order until take_channel_commands empties the queue.
void push(model::Model& model, ChannelCommand command) { model.channel_commands.push_back(std::move(command)); }

std::optional<std::string> non_empty(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = toc::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

Step install(lua_State* L) {
    using namespace channel_detail;
    // Installation follows this order, which channel.hpp documents. The array size must match the
    // entries: a larger size would leave blank ones at the end.
    static constexpr std::array<GlobalFunction, 22> functions{{
        {"GetGuildRecruitmentMode", &get_guild_recruitment_mode},
        {"SetGuildRecruitmentMode", &set_guild_recruitment_mode},
        {"GetChannelName", &get_channel_name},
        {"GetChannelList", &get_channel_list},
        {"JoinChannelByName", &join_channel_by_name},
        {"EnumerateServerChannels", &enumerate_server_channels},
        {"LeaveChannelByName", &leave_channel_by_name},
        {"ListChannelByName", &channel_verb<command::List>},
        {"DisplayChannelOwner", &channel_verb<command::Owner>},
        {"ChannelModerate", &channel_verb<command::Moderate>},
        {"ChannelToggleAnnouncements", &channel_verb<command::Announcements>},
        {"ListChannels", &list_channels},
        {"SetChannelOwner", &channel_player_verb<command::SetOwner>},
        {"SetChannelPassword", &channel_player_verb<command::SetPassword>},
        {"ChannelBan", &channel_player_verb<command::Ban>},
        {"ChannelInvite", &channel_player_verb<command::Invite>},
        {"ChannelKick", &channel_player_verb<command::Kick>},
        {"ChannelModerator", &channel_player_verb<command::Moderator>},
        {"ChannelUnmoderator", &channel_player_verb<command::Unmoderator>},
        {"ChannelMute", &channel_player_verb<command::Mute>},
        {"ChannelUnmute", &channel_player_verb<command::Unmute>},
        {"ChannelUnban", &channel_player_verb<command::Unban>},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::channel
