// The small tables the interface and the loading screen read as plain lists or lookups: chat
// channels, realm categories, chat text filters, loading-screen tips, quest tags and quest-log
// headers, loading screens, server messages, rest states and GM ticket categories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::chat_channels {

struct ChatChannelRow {
    std::string name;  // may hold "%s" for the zone
    std::string shortcut;
    uint32_t id = 0;
    uint32_t flags = 0;  // 0x1 joined automatically, 0x2 name has a placeholder, 0x20 use the alternative name

    // The name to join under: with 0x2 the first "%s" becomes the zone (or with 0x20 the
    // alternative) name; without it the name as it stands.
    [[nodiscard]] std::string joinable_name(std::string_view zone, std::string_view alternative) const;
};

std::optional<ChatChannelRow> chat_channel_from(const dbc::RecordSet& set, const dbc::Record& record);

class ChatChannelsCatalog {
public:
    // The first row in file order whose name, without its placeholder, occurs in the given name
    // (ASCII case ignored).
    [[nodiscard]] const ChatChannelRow* row_for_name(std::string_view name) const;
    [[nodiscard]] uint32_t zone_channel_id(std::string_view name) const;
    [[nodiscard]] std::vector<const ChatChannelRow*> auto_join_rows() const;
    std::vector<ChatChannelRow> rows;
};

engine::Result<ChatChannelsCatalog> load_chat_channels_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::chat_channels

namespace quarnel_formats::cfg_categories {

struct RealmCategory {
    std::string name;
    uint32_t id = 0;
    bool operator==(const RealmCategory&) const = default;
};

// The rows of one region in file order.
std::vector<RealmCategory> realm_categories_from(const dbc::RecordSet& set, uint32_t region);
engine::Result<std::vector<RealmCategory>> load_realm_categories(const chain::Chain& chain, uint32_t region);

}  // namespace quarnel_formats::cfg_categories

namespace quarnel_formats::text_filter_lists {

struct FilterPattern {
    std::string pattern;
    uint32_t id = 0;
    bool operator==(const FilterPattern&) const = default;
};

engine::Result<std::vector<FilterPattern>> load(const chain::Chain& chain, std::string_view path,
                                                std::string_view table);
engine::Result<std::vector<FilterPattern>> load_spam_messages(const chain::Chain& chain);
engine::Result<std::vector<FilterPattern>> load_chat_profanity(const chain::Chain& chain);

}  // namespace quarnel_formats::text_filter_lists

namespace quarnel_formats::game_tips {
// Tips with something besides white space, kept untrimmed, in file order.
engine::Result<std::vector<std::string>> load_game_tips(const chain::Chain& chain);
}  // namespace quarnel_formats::game_tips

namespace quarnel_formats::quest_info {
struct QuestTagNames {
    [[nodiscard]] std::optional<std::string_view> resolve(uint32_t id) const;
    dbc::IdNameMap names;
};
engine::Result<QuestTagNames> load_quest_tag_names(const chain::Chain& chain);
}  // namespace quarnel_formats::quest_info

namespace quarnel_formats::quest_headers {
struct QuestHeaderNames {
    // Positive: an area; negative: a quest sort; 0: none.
    [[nodiscard]] std::optional<std::string_view> resolve(int32_t zone_or_sort) const;
    dbc::IdNameMap area_names;
    dbc::IdNameMap sort_names;
};
engine::Result<QuestHeaderNames> load_quest_header_names(const chain::Chain& chain);
}  // namespace quarnel_formats::quest_headers

namespace quarnel_formats::loading_screen {
struct LoadingScreenCatalog {
    [[nodiscard]] std::optional<std::string_view> path(uint32_t id) const;
    std::unordered_map<uint32_t, std::string> paths;
};
engine::Result<LoadingScreenCatalog> load_loading_screens(const chain::Chain& chain);
}  // namespace quarnel_formats::loading_screen

namespace quarnel_formats::server_messages {
struct ServerMessagesCatalog {
    [[nodiscard]] std::optional<std::string_view> text(uint32_t id) const;
    // The text with its first "%s" filled by a non-empty argument; "[id]: argument" for an unknown id.
    [[nodiscard]] std::string compose(uint32_t id, std::string_view argument) const;
    std::vector<std::pair<uint32_t, std::string>> messages;
};
engine::Result<ServerMessagesCatalog> load_server_messages_catalog(const chain::Chain& chain);
}  // namespace quarnel_formats::server_messages

namespace quarnel_formats::exhaustion {
struct ExhaustionRow {
    std::string name;
    uint32_t id = 0;
    float factor = 0;
};
engine::Result<std::vector<ExhaustionRow>> load_exhaustion(const chain::Chain& chain);
}  // namespace quarnel_formats::exhaustion

namespace quarnel_formats::gm_ticket_category {
struct GmTicketCategory {
    std::string name;
    uint32_t id = 0;
};
using GmTicketCategoryCatalog = std::vector<GmTicketCategory>;
engine::Result<GmTicketCategoryCatalog> load_gm_ticket_categories(const chain::Chain& chain);
}  // namespace quarnel_formats::gm_ticket_category

namespace quarnel_formats::macro_icons {
// Stable sort by the ASCII-lower-cased name, then neighbours equal but for case removed.
void order_icon_names(std::vector<std::string>& names);
// The spell and ability icons directly in Interface\Icons\, as "Interface\Icons\<stem>".
engine::Result<std::vector<std::string>> load_macro_icons(const chain::Chain& chain);
// The same over a listing (names as the listfiles spell them).
std::vector<std::string> macro_icons_from(const std::vector<std::string>& listed);
}  // namespace quarnel_formats::macro_icons
