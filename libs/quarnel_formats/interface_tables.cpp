/*
 * Reads client tables through the chain and turns them into small owned lists and maps, with the
 * lookups that the interface makes on them. Loaders that use the rows helpers describe the columns
 * in a schema, read the table, then copy the wanted columns out by index, so the results do not
 * lean on the record set. A repeated string field takes one index per slot, which is why a change
 * to a schema shifts the numbers used further down. A failed read goes back to the caller as the
 * loader's error, while an unusable row is in most loaders just left out. The macro icons come
 * from the chain's file listing instead of a table.
 */
#include "quarnel_formats/interface_tables.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::ascii_lower;
using rows::is_int;
using rows::text_or_empty;

namespace {

// Replaces one occurrence at most and does not scan the inserted text again, so a "%s" inside
// `with` survives. Without a match the text comes back as an unchanged copy.
std::string replace_first(std::string_view text, std::string_view what, std::string_view with) {
    const size_t at = text.find(what);
    if (at == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, at));
    out += with;
    out += text.substr(at + what.size());
    return out;
}

// Call it only after `set` has tested false: it moves the error out, leaving `set` with a
// moved-from one. T appears in the return type alone, so callers have to name it.
template <class T>
engine::Result<T> fail_with(engine::Result<dbc::RecordSet>& set) {
    return std::unexpected(std::move(set.error()));
}

}  // namespace

namespace chat_channels {

// Bit 0x2 is tested first, so 0x20 has no effect without it. For the name "Trade - %s", flags 0x22
// insert the alternative, 0x2 inserts the zone, and 0x20 alone returns "Trade - %s" untouched.
std::string ChatChannelRow::joinable_name(std::string_view zone, std::string_view alternative) const {
    if ((flags & 0x2u) == 0) return name;
    return replace_first(name, "%s", (flags & 0x20u) != 0 ? alternative : zone);
}

// Id and flags must be integers before their raw values are taken, and a row without a name is
// refused. The shortcut is optional. Its index follows from the schema: the names start at 3 and
// fill eight slots, the mask is 11, so the shortcuts start at 12.
std::optional<ChatChannelRow> chat_channel_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0) || !is_int(r, 1)) return std::nullopt;
    auto name = dbc::str_at(set, r, 3);
    if (!name) return std::nullopt;
    return ChatChannelRow{std::move(*name), text_or_empty(set, r, 12), r[0].raw, r[1].raw};
}

// Searches for the row's pattern inside the given name, not the reverse: "General - %s" becomes
// "general - ", which occurs in "General - Some Zone" once that is lower-cased. The first hit
// wins, so the order of `rows` matters. The result points into `rows` and is invalid once that
// vector reallocates or drops the row.
const ChatChannelRow* ChatChannelsCatalog::row_for_name(std::string_view name) const {
    const std::string given = ascii_lower(name);
    for (const ChatChannelRow& row : rows) {
        const std::string pattern = ascii_lower(replace_first(row.name, "%s", ""));
        // An empty pattern is found in every string, so a row named only "%s" would otherwise
        // match whatever name is given.
        if (!pattern.empty() && given.find(pattern) != std::string::npos) return &row;
    }
    return nullptr;
}

// Uses 0 to say that no row matched.
uint32_t ChatChannelsCatalog::zone_channel_id(std::string_view name) const {
    const ChatChannelRow* row = row_for_name(name);
    return row ? row->id : 0;
}

// The pointers refer to elements of `rows`, so the catalog must outlive them and its vector must
// not be changed meanwhile.
std::vector<const ChatChannelRow*> ChatChannelsCatalog::auto_join_rows() const {
    std::vector<const ChatChannelRow*> out;
    for (const auto& r : rows) {
        if ((r.flags & 1u) != 0) out.push_back(&r);
    }
    return out;
}

// The fields must stay in this order because chat_channel_from reads by position: three numbers,
// eight names, a mask, eight shortcuts and a mask make 21 columns. Rows it refuses are skipped
// without failing the load.
engine::Result<ChatChannelsCatalog> load_chat_channels_catalog(const chain::Chain& chain) {
    dbc::Schema s("ChatChannels");
    s.add_field("ChannelID", FieldType::U32).add_field("Flags", FieldType::U32).add_field("FactionGroup", FieldType::U32);
    s.add_field("Name", FieldType::String, 8).add_field("NameMask", FieldType::U32);
    s.add_field("Shortcut", FieldType::String, 8).add_field("ShortcutMask", FieldType::U32);
    s.set_key_field("ChannelID");
    auto set = rows::read_table(chain, "DBFilesClient\\ChatChannels.dbc", std::move(s), "ChatChannels",
                                "reading ChatChannels.dbc");
    if (!set) return fail_with<ChatChannelsCatalog>(set);
    ChatChannelsCatalog out;
    for (const dbc::Record r : set->records()) {
        if (auto row = chat_channel_from(*set, r)) out.rows.push_back(std::move(*row));
    }
    return out;
}

}  // namespace chat_channels

namespace cfg_categories {

std::vector<RealmCategory> realm_categories_from(const dbc::RecordSet& set, uint32_t region) {
    std::vector<RealmCategory> out;
    for (const dbc::Record r : set.records()) {
        // The size test comes first so that columns 0 and 1 exist when they are read. A row of
        // another region, or without an integer id, is passed over; a missing name does not drop
        // the row.
        if (r.size() < 2 || !is_int(r, 1) || r[1].raw != region || !is_int(r, 0)) continue;
        out.push_back({text_or_empty(set, r, 2), r[0].raw});
    }
    return out;
}

// The whole table is read and the region picked afterwards, so a region without rows gives an
// empty list, not an error.
engine::Result<std::vector<RealmCategory>> load_realm_categories(const chain::Chain& chain, uint32_t region) {
    auto s = rows::schema_of("Cfg_Categories", {{"ID"}, {"Region"}});
    // The run of names begins at index 2, the column that realm_categories_from takes the name
    // from.
    rows::add_run(s, "Name", 8, FieldType::String);
    s.add_field("NameFlags", FieldType::U32);
    constexpr std::string_view kPath = "DBFilesClient\\Cfg_Categories.dbc";
    auto set = rows::read_table(chain, kPath, std::move(s), "Cfg_Categories", fmt::format("reading {}", kPath));
    if (!set) return fail_with<std::vector<RealmCategory>>(set);
    return realm_categories_from(*set, region);
}

}  // namespace cfg_categories

namespace text_filter_lists {

// Shared by both filter lists. `path` selects the file, while `table` only names the schema and
// the error context. Rows need an integer id and a pattern; the rest keep their file order,
// repeated ids included.
engine::Result<std::vector<FilterPattern>> load(const chain::Chain& chain, std::string_view path,
                                                std::string_view table) {
    auto s = rows::schema_of(table, {{"ID"}, {"Pattern", FieldType::String}});
    s.set_key_field("ID");
    auto set = rows::read_table(chain, path, std::move(s), table, fmt::format("reading {}.dbc", table));
    if (!set) return fail_with<std::vector<FilterPattern>>(set);
    std::vector<FilterPattern> out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        if (auto p = dbc::str_at(*set, r, 1)) out.push_back({std::move(*p), r[0].raw});
    }
    return out;
}

engine::Result<std::vector<FilterPattern>> load_spam_messages(const chain::Chain& chain) {
    return load(chain, "DBFilesClient\\SpamMessages.dbc", "SpamMessages");
}
engine::Result<std::vector<FilterPattern>> load_chat_profanity(const chain::Chain& chain) {
    return load(chain, "DBFilesClient\\ChatProfanity.dbc", "ChatProfanity");
}

}  // namespace text_filter_lists

namespace game_tips {

engine::Result<std::vector<std::string>> load_game_tips(const chain::Chain& chain) {
    dbc::Schema s("GameTips");
    s.add_field("ID", FieldType::U32).add_field("Text", FieldType::String, 8).add_field("TextMask", FieldType::U32);
    s.set_key_field("ID");
    auto set = rows::read_client_table(chain, "GameTips.dbc", std::move(s), "GameTips");
    if (!set) return fail_with<std::vector<std::string>>(set);
    std::vector<std::string> out;
    for (const dbc::Record r : set->records()) {
        auto text = dbc::str_at(*set, r, 1);
        // The trimmed text serves only for the test; the tip itself is stored with its white
        // space. The id is not consulted, so a tip's place in the list says nothing about its id.
        if (text && !chain::trim_white_space(*text).empty()) out.push_back(std::move(*text));
    }
    return out;
}

}  // namespace game_tips

namespace quest_info {

// The view refers to the string held in `names`, so it must not be used after that entry or this
// object is gone.
std::optional<std::string_view> QuestTagNames::resolve(uint32_t id) const {
    auto it = names.find(id);
    if (it == names.end()) return std::nullopt;
    return std::string_view(it->second);
}

engine::Result<QuestTagNames> load_quest_tag_names(const chain::Chain& chain) {
    auto names = dbc::load_id_name_table(chain, "DBFilesClient\\QuestInfo.dbc", 1, 10, "QuestInfo");
    // fail_with accepts only a failed RecordSet read, so the error of this name map is moved over
    // directly.
    if (!names) return std::unexpected(std::move(names.error()));
    return QuestTagNames{std::move(*names)};
}

}  // namespace quest_info

namespace quest_headers {

// The sign picks the map and the magnitude is the key: 12 looks up area 12, -22 looks up sort 22.
// The returned view refers to the string stored in that map.
std::optional<std::string_view> QuestHeaderNames::resolve(int32_t v) const {
    if (v == 0) return std::nullopt;
    const auto& map = v > 0 ? area_names : sort_names;
    // Negating in unsigned arithmetic avoids signed overflow for the lowest int32_t, which gives
    // 2147483648. For -22 the cast yields 4294967274, and 0 minus that wraps to 22.
    const uint32_t key = v > 0 ? static_cast<uint32_t>(v) : 0u - static_cast<uint32_t>(v);
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return std::string_view(it->second);
}

// Both tables are required: if either fails, there is no partial result, and the sorts are not
// read after a failure of the areas.
engine::Result<QuestHeaderNames> load_quest_header_names(const chain::Chain& chain) {
    auto areas = dbc::load_id_name_table(chain, "DBFilesClient\\AreaTable.dbc", 11, 25, "AreaTable");
    if (!areas) return std::unexpected(std::move(areas.error()));
    auto sorts = dbc::load_id_name_table(chain, "DBFilesClient\\QuestSort.dbc", 1, 10, "QuestSort");
    if (!sorts) return std::unexpected(std::move(sorts.error()));
    // Both maps have the same type, so swapping them would still compile; the order must follow
    // the members, areas before sorts.
    return QuestHeaderNames{std::move(*areas), std::move(*sorts)};
}

}  // namespace quest_headers

namespace loading_screen {

// The view points into `paths` and lasts only as long as the stored entry.
std::optional<std::string_view> LoadingScreenCatalog::path(uint32_t id) const {
    auto it = paths.find(id);
    if (it == paths.end()) return std::nullopt;
    return std::string_view(it->second);
}

engine::Result<LoadingScreenCatalog> load_loading_screens(const chain::Chain& chain) {
    constexpr std::string_view kPath = "DBFilesClient\\LoadingScreens.dbc";
    auto s = rows::schema_of("LoadingScreens", {{"ID"}, {"Name", FieldType::String}, {"FileName", FieldType::String}});
    auto set = rows::read_table(chain, kPath, std::move(s), "LoadingScreens", fmt::format("reading {}", kPath));
    if (!set) return fail_with<LoadingScreenCatalog>(set);
    LoadingScreenCatalog out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // When an id occurs twice the later row replaces the earlier one. The "Name" column is not
        // used, but it has to be in the schema to keep the file name at index 2.
        if (auto file = dbc::str_at(*set, r, 2)) out.paths.insert_or_assign(r[0].raw, std::move(*file));
    }
    return out;
}

}  // namespace loading_screen

namespace server_messages {

// A linear scan in file order, so the first of several messages with the same id is the one found.
// The view refers to the string in `messages`.
std::optional<std::string_view> ServerMessagesCatalog::text(uint32_t id) const {
    for (const auto& [key, t] : messages) {
        if (key == id) return std::string_view(t);
    }
    return std::nullopt;
}

// With the text "Restart in %s" and the argument "5:00" the result is "Restart in 5:00"; an
// unknown id 7 gives "[7]: 5:00". An empty argument leaves the placeholder visible, and an
// argument for a text without one does not appear.
std::string ServerMessagesCatalog::compose(uint32_t id, std::string_view argument) const {
    auto t = text(id);
    if (!t) return fmt::format("[{}]: {}", id, argument);
    if (argument.empty()) return std::string(*t);
    return replace_first(*t, "%s", argument);
}

engine::Result<ServerMessagesCatalog> load_server_messages_catalog(const chain::Chain& chain) {
    dbc::Schema s("ServerMessages");
    s.add_field("ID", FieldType::U32).add_field("Text", FieldType::String, 8).add_field("TextMask", FieldType::U32);
    s.set_key_field("ID");
    auto set = rows::read_table(chain, "DBFilesClient\\ServerMessages.dbc", std::move(s), "ServerMessages",
                                "reading ServerMessages.dbc");
    if (!set) return fail_with<ServerMessagesCatalog>(set);
    ServerMessagesCatalog out;
    for (const dbc::Record r : set->records()) {
        if (!is_int(r, 0)) continue;
        // Appends without looking for an earlier entry of the same id; text() settles duplicates
        // by taking the first.
        if (auto t = dbc::str_at(*set, r, 1)) out.messages.emplace_back(r[0].raw, std::move(*t));
    }
    return out;
}

}  // namespace server_messages

namespace exhaustion {

engine::Result<std::vector<ExhaustionRow>> load_exhaustion(const chain::Chain& chain) {
    constexpr std::string_view kPath = "DBFilesClient\\Exhaustion.dbc";
    auto s = rows::schema_of("Exhaustion", {{"ID"},
                                            {"Xp"},
                                            {"Factor", FieldType::F32},
                                            {"OutdoorHours", FieldType::F32},
                                            {"InnHours", FieldType::F32}});
    rows::add_run(s, "Name", 8, FieldType::String);
    s.add_field("NameFlags", FieldType::U32).add_field("Threshold", FieldType::U32);
    auto set = rows::read_table(chain, kPath, std::move(s), "Exhaustion", fmt::format("reading {}", kPath));
    if (!set) return fail_with<std::vector<ExhaustionRow>>(set);
    std::vector<ExhaustionRow> out;
    for (const dbc::Record r : set->records()) {
        // Each record yields an entry, since a missing value is handled by the fallback helpers
        // instead of a skip. The name is at index 5 because five single columns precede the run.
        out.push_back({text_or_empty(*set, r, 5), rows::u32_or(r, 0), rows::f32_or(r, 2)});
    }
    return out;
}

}  // namespace exhaustion

namespace gm_ticket_category {

engine::Result<GmTicketCategoryCatalog> load_gm_ticket_categories(const chain::Chain& chain) {
    constexpr std::string_view kPath = "DBFilesClient\\GMTicketCategory.dbc";
    auto s = rows::schema_of("GMTicketCategory", {{"ID"}});
    rows::add_run(s, "Name", 8, FieldType::String);
    s.add_field("NameFlags", FieldType::U32);
    auto set = rows::read_table(chain, kPath, std::move(s), "GMTicketCategory", fmt::format("reading {}", kPath));
    if (!set) return fail_with<GmTicketCategoryCatalog>(set);
    GmTicketCategoryCatalog out;
    for (const dbc::Record r : set->records()) {
        // Only a missing name drops the row; the id is read through u32_or and is not a condition.
        if (auto name = dbc::str_at(*set, r, 1)) out.push_back({std::move(*name), rows::u32_or(r, 0)});
    }
    return out;
}

}  // namespace gm_ticket_category

namespace macro_icons {

namespace {

// The closing separator belongs to the prefix: it keeps a folder such as "Interface\Icons2" from
// matching and leaves just the file name after the cut.
constexpr std::string_view kFolder = "Interface\\Icons\\";

bool starts_with_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && rows::iequals(text.substr(0, prefix.size()), prefix);
}

}  // namespace

void order_icon_names(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // The lower-cased key is a finished temporary before emplace_back moves `n`, so the key is
    // built from the intact name.
    for (auto& n : names) keyed.emplace_back(ascii_lower(n), std::move(n));
    // Stability decides which spelling survives: {"Spell_B", "spell_a", "SPELL_B"} ends as
    // {"spell_a", "Spell_B"}, the spelling listed first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (size_t i = 0; i < keyed.size(); ++i) {
        // Equal keys are neighbours after the sort. The comparison uses the keys, which stay in
        // place while the names are moved out.
        if (i > 0 && keyed[i].first == keyed[i - 1].first) continue;
        names.push_back(std::move(keyed[i].second));
    }
}

std::vector<std::string> macro_icons_from(const std::vector<std::string>& listed) {
    std::vector<std::string> stems;
    for (std::string name : listed) {
        // Slashes are unified before the prefix and subfolder tests, which look for backslashes
        // only. `name` is a copy, so the caller's list is unchanged.
        std::replace(name.begin(), name.end(), '/', '\\');
        if (name.size() <= kFolder.size() || !starts_with_ci(name, kFolder)) continue;
        const std::string_view rest = std::string_view(name).substr(kFolder.size());
        if (rest.find('\\') != std::string_view::npos) continue;
        const size_t dot = rest.rfind('.');
        // Measured from the last dot: in "spell_x.blp" the dot is at 7 and the size is 11, so 11 -
        // 7 - 1 = 3 characters follow.
        if (dot == std::string_view::npos || rest.size() - dot - 1 != 3) continue;
        const std::string_view ext = rest.substr(dot + 1);
        if (!rows::iequals(ext, "blp") && !rows::iequals(ext, "tga")) continue;
        const std::string_view stem = rest.substr(0, dot);
        if (!starts_with_ci(stem, "spell_") && !starts_with_ci(stem, "ability_")) continue;
        // Copies the stem, because the view points into `name`, which ends with this pass of the
        // loop.
        stems.emplace_back(stem);
    }
    // Duplicates are removed after the extension is cut off, so a .blp and a .tga of the same icon
    // become one entry. The folder is added afterwards in one fixed spelling.
    order_icon_names(stems);
    for (auto& s : stems) s = std::string(kFolder) + s;
    return stems;
}

engine::Result<std::vector<std::string>> load_macro_icons(const chain::Chain& chain) {
    std::vector<std::string> listed;
    for (auto& entry : chain.list()) listed.push_back(std::move(entry.name));
    return macro_icons_from(listed);
}

}  // namespace macro_icons

}  // namespace quarnel_formats
