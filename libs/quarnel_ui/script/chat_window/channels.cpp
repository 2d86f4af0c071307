// The chat windows' channel lists: the three Lua functions, and the two model operations through
// which joining a channel registers it with a window and leaving it strips it from every window.
// The Lua verbs read the channel snapshots in a shared borrow and let go of it before with_look.
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/channel/channel.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/chat_window/edit.hpp"
#include "quarnel_ui/script/chat_window/functions.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script {

namespace chat_window {

namespace chat_window_channels_detail {

using ChannelEntry = std::pair<std::string, uint32_t>;

bool lists(const ChatWindowLook& look, std::string_view name) {
    return std::ranges::any_of(look.channels,
                               [&](const ChannelEntry& entry) { return quarnel_bytes::ascii_iequals(entry.first, name); });
}

// The entry a channel name stands for: a zone channel as the catalogue writes it, with its id; a
// custom channel as given, with 0; none for a zone channel that cannot be joined here.
std::optional<ChannelEntry> entry_for(const model::Model& model, std::string name) {
    const channel::ZoneChannelRow* row = channel::find_zone_channel(model, name);
    if (!row) return ChannelEntry{std::move(name), 0};
    if (!row->joinable_name) return std::nullopt;
    return ChannelEntry{row->name, row->channel_id};
}

// The name RemoveChatWindowChannel removes: a text starting with a positive number names the joined
// channel of that number; any other text names a channel once trimmed. None ends the call.
std::optional<std::string> name_to_remove(const model::Model& model, const std::string& text) {
    const int64_t number = leading_int(text);
    if (number <= 0) return std::string(toc::trim(text));
    const uint64_t slot = uint64_t(number) - 1;
    if (slot >= model.joined_channels.size() || !model.joined_channels[slot]) return std::nullopt;
    return *model.joined_channels[slot];
}

}  // namespace chat_window_channels_detail

int add_chat_window_channel(lua_State* L) {
    using namespace chat_window_channels_detail;
    const int64_t number = window_number(L);
    const std::optional<std::string> channel = char_stats::args::optional_text(L, 2);
    if (!channel) return 0;
    const std::string_view trimmed = toc::trim(*channel);
    if (trimmed.empty()) return 0;
    std::optional<ChannelEntry> entry = entry_for(*model::borrow(L), std::string(trimmed));
    if (!entry) return 0;
    with_look(L, number, [&](ChatWindowLook& look) {
        if (!lists(look, entry->first)) look.channels.push_back(*entry);
    });
    char_stats::args::push_integer(L, entry->second);
    return 1;
}

int remove_chat_window_channel(lua_State* L) {
    using namespace chat_window_channels_detail;
    const int64_t number = window_number(L);
    const std::optional<std::string> channel = char_stats::args::optional_text(L, 2);
    if (!channel) return 0;
    std::string name;
    {
        const model::ModelRef model = model::borrow(L);
        std::optional<std::string> named = name_to_remove(*model, *channel);
        if (!named) return 0;
        std::optional<ChannelEntry> entry = entry_for(*model, std::move(*named));
        if (!entry) return 0;
        name = std::move(entry->first);
    }
    with_look(L, number, [&](ChatWindowLook& look) {
        std::erase_if(look.channels,
                      [&](const ChannelEntry& entry) { return quarnel_bytes::ascii_iequals(entry.first, name); });
    });
    return 0;
}

int get_chat_window_channels(lua_State* L) {
    const size_t index = checked_index(L, window_number(L));
    const model::ModelRef model = model::borrow(L);
    const auto& channels = model->chat_windows[index].channels;
    for (const auto& [name, id] : channels) {
        luaL_checkstack(L, 2, "too many chat window channels");
        lua_pushlstring(L, name.data(), name.size());
        char_stats::args::push_integer(L, id);
    }
    return int(channels.size() * 2);
}

}  // namespace chat_window

namespace model {

bool Model::register_window_channel(size_t index, std::string name, uint32_t channel_id) {
    if (index >= chat_windows->size() || chat_window::chat_window_channels_detail::lists(chat_windows[index], name))
        return false;
    chat_windows[index].channels.emplace_back(std::move(name), channel_id);
    changed_chat_windows.insert(index);
    return true;
}

bool Model::strip_window_channel(std::string_view name) {
    bool stripped = false;
    for (size_t index = 0; index < chat_windows->size(); ++index) {
        auto& channels = chat_windows[index].channels;
        const auto found = std::ranges::find_if(
            channels, [&](const auto& entry) { return quarnel_bytes::ascii_iequals(entry.first, name); });
        if (found == channels.end()) continue;
        channels.erase(found);
        changed_chat_windows.insert(index);
        stripped = true;
    }
    return stripped;
}

}  // namespace model

}  // namespace quarnel_ui::script
