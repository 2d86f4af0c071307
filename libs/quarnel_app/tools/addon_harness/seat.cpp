// Seating a harness host with one fixed, plausible session (a level 60 human warrior named
// "Harness" with a target, an aura, an action, quests, gear, a backpack and a spellbook), and
// driving the login events once the addon has loaded, keeping the errors that are the addon's own.
#include "quarnel_app/tools/addon_harness/seat.hpp"

#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/interface/ui_auction/categories.hpp"
#include "quarnel_app/interface/ui_chat/parse.hpp"
#include "quarnel_app/interface/ui_script/manifest/manifest.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_talent/pages.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_formats/itemclass.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "quarnel_ui/script/talent/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/source.hpp"

namespace quarnel_app::addon_harness {

// Named per file: the unity build puts the harness sources into one translation unit.
namespace seat_detail {

namespace ui = quarnel_ui::script;

// The placeholder icon for gear, spell and bag slots here and for the General spellbook tab, so no
// item or spell table is needed to fill a texture.
constexpr std::string_view QUESTION_MARK = "Interface\\Icons\\INV_Misc_QuestionMark";

// Finds the installed game data and opens its archives. A missing install and a chain that fails
// to open both come back as nullopt, so callers treat the two alike and go on without that data.
std::optional<quarnel_formats::chain::Chain> open_game_chain() {
    const auto data = quarnel_formats::install::game_data();
    if (!data) return std::nullopt;
    auto chain = quarnel_formats::open_chain(*data);
    if (!chain) return std::nullopt;
    return std::move(*chain);
}

ui::char_stats::InvSlotView equip_slot(uint32_t item, std::string_view name) {
    ui::char_stats::InvSlotView slot;
    slot.texture = std::string(QUESTION_MARK);
    slot.name = std::string(name);
    slot.item_id = item;
    slot.link = ui::item_stats::item_link(2, item, name);
    slot.count = 1;
    slot.has_durability = true;
    slot.durability = 100;
    slot.max_durability = 100;
    slot.quality = 2;
    slot.flags = 0;  // not broken
    slot.usable = true;
    return slot;
}

// rank is nullopt for a spell that has none, such as Attack, which is distinct from an empty rank
// text.
ui::spellbook::SpellSlotView spell_slot(uint32_t spell, std::string_view name, std::optional<std::string> rank) {
    ui::spellbook::SpellSlotView slot;
    slot.name = std::string(name);
    slot.rank = std::move(rank);
    slot.texture = std::string(QUESTION_MARK);
    slot.spell_id = spell;
    slot.action = 0;
    return slot;
}

// Same pairing as in equip_slot, with 1 for both the link and the quality.
ui::container::ContainerSlot bag_slot(uint32_t item, uint32_t count, std::string_view name) {
    ui::container::ContainerSlot slot;
    slot.item_id = item;
    slot.count = count;
    slot.texture = std::string(QUESTION_MARK);
    slot.link = ui::item_stats::item_link(1, item, name);
    slot.quality = 1;
    return slot;
}

// Every visible fact about the player is a constant, so two runs seat the same character. klass
// holds the display name and class_file the upper-case token that scripts compare against; keep
// the two in step when changing the class.
ui::unit::UnitState player() {
    ui::unit::UnitState unit;
    unit.name = "Harness";
    unit.race = "Human";
    unit.race_file = "Human";
    unit.klass = "Warrior";
    unit.class_file = "WARRIOR";
    unit.creature_type = "Humanoid";
    unit.faction_group = "Alliance";
    unit.level = 60;
    unit.health = 100;
    unit.max_health = 100;
    unit.power = 100;
    unit.max_power = 100;
    unit.power_type = 0;
    unit.sex = 2;
    unit.faction_side = 1;  // Alliance
    unit.exists = true;
    unit.is_player = true;
    return unit;
}

// Health at 80 of 100 and power at 50 of 100 give bars that are partly filled, unlike the player's
// full ones. The fields not set here, is_player among them, keep the defaults of UnitState.
ui::unit::UnitState target() {
    ui::unit::UnitState unit;
    unit.name = "Target Dummy";
    unit.klass = "Warrior";
    unit.class_file = "WARRIOR";
    unit.level = 60;
    unit.health = 80;
    unit.max_health = 100;
    unit.power = 50;
    unit.max_power = 100;
    unit.power_type = 0;
    unit.exists = true;
    return unit;
}

ui::aura::AuraState fortitude() {
    ui::aura::AuraState aura;
    aura.name = "Power Word: Fortitude";
    aura.texture = "Interface\\Icons\\Spell_Holy_WordFortitude";
    aura.spell_id = 1243;
    aura.applications = 1;
    aura.helpful = false;
    aura.cancelable = true;
    // Half an hour from the start of the session's clock, like a fresh cast.
    aura.duration = 1800;
    aura.expires_at = 1800;
    return aura;
}

ui::action::ActionState action_state() {
    ui::action::ActionState state;
    state.cooldown = ui::action::Cooldown{1, 30'000, true};
    // An empty optional means there is no range answer at all, which is not the same as being out
    // of range.
    state.in_range = std::nullopt;
    state.usable = true;
    return state;
}

// title is copied rather than moved because it is used three times: as the entry's title and
// inside both detail texts. For "Kobold Candles" the description reads "Kobold Candles: the quest
// giver's errand."
ui::quest::QuestLogEntryView quest(std::string title, uint32_t id, uint32_t level, int32_t state,
                                   std::vector<ui::quest::QuestLogObjectiveView> objectives) {
    ui::quest::QuestLogEntryView entry;
    entry.title = title;
    entry.quest_id = id;
    entry.level = level;
    entry.state = state;
    entry.objectives = std::move(objectives);
    entry.sharable = true;
    ui::quest::QuestLogDetail detail;
    detail.description = title + ": the quest giver's errand.";
    detail.objectives_text = "Finish what " + title + " asks.";
    entry.detail = std::move(detail);
    return entry;
}

// A zone header comes first and its quests follow it, since the log is one flat list. The first
// quest mixes an unfinished objective (8 of 12, false) with a finished one (6 of 6, true); the
// second has no objectives.
ui::quest::QuestLogState quest_log() {
    ui::quest::QuestLogEntryView header;
    header.title = "Elwynn Forest";
    header.is_header = true;
    ui::quest::QuestLogState log;
    log.entries = {std::move(header),
                   quest("The Fargodeep Mine", 62, 10, 0,
                         {{"Kobold Miner slain: 8/12", "monster", 8, 12, false},
                          {"Kobold Vermin slain: 6/6", "monster", 6, 6, true}}),
                   quest("Kobold Candles", 176, 8, 1, {})};
    // Counts quests only: the list holds three entries, but the header is not a quest. Adding a
    // quest above means raising this number too.
    log.quest_count = 2;
    return log;
}

// The index is the inventory slot number, counted from 1: 1 is the head, 5 the chest and 16 the
// main hand. The braces value-initialize the rest, so other slots start out empty.
ui::char_stats::EquipmentSlots equipment() {
    ui::char_stats::EquipmentSlots slots{};
    slots[1] = equip_slot(12640, "Lionheart Helm");
    slots[5] = equip_slot(11726, "Bloodmail Hauberk");
    slots[16] = equip_slot(871, "Flurry Axe");
    return slots;
}

// Only slots 1 and 5 are filled, leaving gaps, so a script that walks the 16 slots meets empty
// ones between and after the items.
ui::container::ContainerState backpack() {
    ui::container::ContainerState bag;
    bag.name = "Backpack";
    bag.size = 16;
    bag.slots[1] = bag_slot(6948, 1, "Hearthstone");
    bag.slots[5] = bag_slot(2589, 12, "Linen Cloth");
    return bag;
}

ui::spellbook::SpellBookState spellbook() {
    ui::spellbook::SpellBookState book;
    // The last two numbers of a tab are the offset of its first spell and its spell count. General
    // covers indexes 0 and 1 of the slots below, Arms covers 2 and 3, so adding a spell to General
    // also shifts the offset of Arms.
    book.tabs = {{"General", std::string(QUESTION_MARK), 0, 2},
                 {"Arms", std::string("Interface\\Icons\\Ability_Rogue_Eviscerate"), 2, 2}};
    book.slots = {spell_slot(6603, "Attack", std::nullopt), spell_slot(78, "Heroic Strike", "Rank 1"),
                  spell_slot(100, "Charge", "Rank 1"), spell_slot(772, "Rend", "Rank 1")};
    return book;
}

// Expects both arguments already lowered, as the search is case-sensitive. For "foo" it matches
// "interface\addons\foo\core.lua:3:" through the backslash form and "foo/core.lua" through the
// slash form.
bool names_addon_folder(std::string_view line, std::string_view lower_name) {
    const std::string name(lower_name);
    return line.find("\\" + name + "\\") != std::string_view::npos || line.find(name + "/") != std::string_view::npos;
}

}  // namespace seat_detail

// The static initializer runs once per process, and its result is kept even when it is nullopt: a
// failed read is not tried again. The returned reference stays valid until the program ends.
const std::optional<std::string>& global_strings() {
    static const std::optional<std::string> text = []() -> std::optional<std::string> {
        const auto chain = seat_detail::open_game_chain();
        if (!chain) return std::nullopt;
        const auto bytes = chain->read_file("Interface\\FrameXML\\GlobalStrings.lua");
        if (!bytes) return std::nullopt;
        return quarnel_ui::source::decode(as_text(*bytes));
    }();
    return text;
}

// Cached like global_strings. Talents and spells come as a pair: if either catalog fails to load
// there is no snapshot, because building the talent pages needs both.
const std::optional<TalentSnapshot>& talent_snapshot() {
    static const std::optional<TalentSnapshot> snapshot = []() -> std::optional<TalentSnapshot> {
        const auto chain = seat_detail::open_game_chain();
        if (!chain) return std::nullopt;
        auto talents = quarnel_formats::talents::load_talent_catalog(*chain);
        if (!talents) return std::nullopt;
        auto spells = quarnel_formats::spells::load_spell_catalog(*chain);
        if (!spells) return std::nullopt;
        return TalentSnapshot{std::move(*talents), std::move(*spells)};
    }();
    return snapshot;
}

// Also loaded once. An empty list stands for a missing install or for either table failing to
// load, so callers cannot tell these cases apart.
const std::vector<quarnel_ui::script::auction::AuctionCategory>& auction_item_classes() {
    static const std::vector<quarnel_ui::script::auction::AuctionCategory> classes =
        []() -> std::vector<quarnel_ui::script::auction::AuctionCategory> {
        const auto chain = seat_detail::open_game_chain();
        if (!chain) return {};
        auto classes = quarnel_formats::itemclass::load_item_classes(*chain);
        auto subclasses = quarnel_formats::itemsubclass::load_item_sub_classes(*chain);
        if (!classes || !subclasses) return {};
        // The two tables are locals passed by pointer, so they have to outlive the call to
        // categories.
        const ui_items::ItemClasses class_table{std::move(*classes)};
        const items::ItemSubClasses subclass_table{std::move(*subclasses)};
        return ui_auction::categories(&class_table, &subclass_table);
    }();
    return classes;
}

// Reads a Lua global through a small expression. rawget skips any metatable on _G, so a hook there
// neither runs nor supplies a value, and the type test turns numbers and other non-strings into
// nil instead of letting them become text. lua_literal quotes the key. A failed evaluation and a
// nil both end as nullopt.
std::optional<std::string> string_global(UiScript& host, std::string_view key) {
    const auto value = host.eval_optional_string("(function(v) if type(v) == 'string' then return v end end)(rawget(_G, " +
                                                 ui_chat::input::parse::lua_literal(key) + "))");
    return value ? *value : std::nullopt;
}

bool seated_with_global_strings() { return global_strings().has_value(); }

void seat_a_session(UiScript& host) { seat_with(host, {global_strings(), talent_snapshot(), auction_item_classes()}); }

// The order matters in one place: the strings script runs first because the talent pages at the
// end look up their texts among this host's Lua globals. Without global strings or talents the
// matching step is skipped and the rest of the session is still seated.
void seat_with(UiScript& host, const SessionData& data) {
    namespace sd = seat_detail;
    namespace ui = quarnel_ui::script;
    if (data.global_strings) (void)host.run(*data.global_strings);  // its error is not the addon's
    host.register_cvars(quarnel_app::cvars::registered_pairs());
    const ui::cvars::ScreenResolution screen{1024, 768};
    // The list has a single entry, and that same entry is the current resolution, so the current
    // one is always found in the list.
    host.set_screen_resolutions(std::span(&screen, 1), screen);
    host.set_video_caps(ui::cvars::VideoCaps{true, true, true, true, false, 16, true});
    host.set_realm_name("Harness");
    host.set_bind_location("Stormwind City");
    host.set_unit("player", sd::player());
    ui::unit::UnitGuids guids;
    guids.player = 1;
    host.set_unit_guids(guids);
    host.set_player_auras({sd::fortitude()});
    host.set_unit("target", sd::target());
    host.set_action(1, ui::action::ActionSlot{std::string("Interface\\Icons\\Ability_SteelMelee"), 100, 0});
    host.set_action_state(1, sd::action_state());
    host.set_quest_log(sd::quest_log());
    host.set_money(12'345'678);
    host.set_inventory_slots(sd::equipment());
    host.set_container(0, sd::backpack());
    host.set_spellbook(sd::spellbook());
    host.note_addon_info_reply({});
    host.set_auction_item_classes(data.auction_item_classes);
    if (data.talents) {
        const ui_talent::PageOwner owner{1, 1, 51, 0};  // human warrior
        // The lambda holds the host by reference and looks up each key in its live globals.
        host.set_talents(ui_talent::build_pages(data.talents->talents, {}, data.talents->spells, owner,
                                                [&host](std::string_view key) { return string_global(host, key); }));
    }
}

// Creates a host, seats the session and loads the stock interface. A failed create is returned
// unchanged, while the result of the interface load is dropped. The addon itself is not loaded
// here.
std::expected<UiScript, quarnel_ui::script::LuaError> seated_host(const std::vector<AddOnInfo>& infos,
                                                                  const std::optional<Path>& folder,
                                                                  StockLoadBudget budget) {
    auto made = UiScript::create();
    if (!made) return made;
    UiScript& host = *made;
    // Set before any script runs in this function, the global strings included.
    if (budget == StockLoadBudget::Set) host.set_instruction_budget(INSTRUCTION_BUDGET);
    host.set_screen_size(SCREEN_W, SCREEN_H);
    host.register_addons(infos, folder, std::nullopt, std::nullopt);
    // Comes before the stock interface load, so that code running at load time already finds the
    // strings, the player and the rest of the session.
    seat_a_session(host);
    (void)ui_script::manifest::load_default_ui(host);
    return made;
}

// Like names_addon_folder, but it also accepts text that begins with the folder, as in
// "foo\core.lua:3:", where no backslash comes before the name. Both arguments must be in the same
// case.
bool names_file_of(std::string_view text, std::string_view name) {
    const std::string n(name);
    return text.find("\\" + n + "\\") != std::string_view::npos || text.find(n + "/") != std::string_view::npos ||
           text.starts_with(n + "\\");
}

// Returns true when the error should be dropped. With name "Foo" and lower_names holding "foo" and
// "bar", a first line naming "\Bar\x.lua:9:" gives true and one naming "\Foo\core.lua:3:" gives
// false. If the first line names no listed folder, the traceback is read downwards; an error
// without one, or one that settles nothing, is kept.
bool raised_inside_another_addons_own_file(std::string_view error, std::string_view name, const NameSet& lower_names) {
    const std::string line = first_line_lowered(error);
    const std::string own = quarnel_bytes::ascii_lower(name);
    // Has to come before the loop: lower_names may contain the addon's own name, and a first line
    // that names both folders stays with this addon.
    if (names_file_of(line, own)) return false;
    for (const std::string& other : lower_names)
        if (names_file_of(line, other)) return true;
    // The traceback decides: the first line that names the addon's folder keeps the error, the
    // first call of LoadAddOn drops it (the load was another addon's doing).
    size_t at = error.find('\n');
    // at sits on the newline before the line being read. When no further newline exists, substr
    // takes the rest of the text and the loop ends after that last line.
    while (at != std::string_view::npos) {
        const size_t next = error.find('\n', at + 1);
        const std::string later = quarnel_bytes::ascii_lower(error.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
        // Tested before the LoadAddOn call, so a single line that matches both keeps the error.
        if (seat_detail::names_addon_folder(later, own)) return false;
        if (later.find("in function 'loadaddon'") != std::string::npos) return true;
        at = next;
    }
    return false;
}

// Text without a newline is taken whole, since find then returns npos. A trailing carriage return
// is cut so that "\r\n" endings give the same result as "\n".
std::string first_line_lowered(std::string_view error) {
    std::string_view line = error.substr(0, error.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return quarnel_bytes::ascii_lower(line);
}

// Fires the login events in their fixed order, then ticks ten frames of 0.1 seconds, about one
// second in all, so that per-frame handlers and short delays also get to run.
void drive_login(UiScript& host) {
    for (const char* event : {"VARIABLES_LOADED", "PLAYER_LOGIN", "PLAYER_ENTERING_WORLD"}) host.fire_event(event, {});
    for (int frame = 0; frame < 10; ++frame) host.tick(0.1f);
}

// The addon's files must already be loaded, as this only fires the events that follow. The error
// count is taken first, so errors from seating, the stock interface or the load stay out of the
// result. lower_names must hold lower-case names, because they are compared with lowered text.
Texts drive_session_start(UiScript& host, std::string_view name, const NameSet& lower_names) {
    const size_t before = host.errors().size();
    host.fire_event("ADDON_LOADED", {quarnel_ui::script::types::ScriptValue(name)});
    drive_login(host);
    // A copy of the host's list, so the texts can be moved out below without emptying the host's
    // own record.
    Texts errors = host.errors();
    Texts kept;
    for (size_t i = before; i < errors.size(); ++i)
        if (!raised_inside_another_addons_own_file(errors[i], name, lower_names)) kept.push_back(std::move(errors[i]));
    return kept;
}

}  // namespace quarnel_app::addon_harness
