#include "quarnel_app/interface/ui_script/lifecycle/entry_prepare.hpp"

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_macro/files.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_script/tick/tick.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/interface/ui_unit/languages.hpp"
#include "quarnel_app/interface/ui_world_map/catalog.hpp"
#include "quarnel_app/game/vplates/legacy.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/keybind/keybind.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace entry_prepare_detail {

constexpr std::string_view kDefaultBindingsPath = "WTF\\DefaultBindings.wtf";

struct RaceRow {
    uint8_t id;
    NamePair names;
    std::string_view faction;
};
constexpr std::array<RaceRow, 8> kRaces{{
    {1, {"Human", "Human"}, "Alliance"},
    {2, {"Orc", "Orc"}, "Horde"},
    {3, {"Dwarf", "Dwarf"}, "Alliance"},
    {4, {"Night Elf", "NightElf"}, "Alliance"},
    {5, {"Undead", "Scourge"}, "Horde"},
    {6, {"Tauren", "Tauren"}, "Horde"},
    {7, {"Gnome", "Gnome"}, "Alliance"},
    {8, {"Troll", "Troll"}, "Horde"},
}};

struct ClassRow {
    uint8_t id;
    NamePair names;
};
constexpr std::array<ClassRow, 9> kClasses{{
    {1, {"Warrior", "WARRIOR"}},
    {2, {"Paladin", "PALADIN"}},
    {3, {"Hunter", "HUNTER"}},
    {4, {"Rogue", "ROGUE"}},
    {5, {"Priest", "PRIEST"}},
    {7, {"Shaman", "SHAMAN"}},
    {8, {"Mage", "MAGE"}},
    {9, {"Warlock", "WARLOCK"}},
    {11, {"Druid", "DRUID"}},
}};

const RaceRow* race_row(uint8_t race) {
    for (const RaceRow& r : kRaces)
        if (r.id == race) return &r;
    return nullptr;
}

std::optional<std::pair<std::string, std::string>> owned(std::optional<NamePair> names) {
    if (!names) return std::nullopt;
    return std::pair<std::string, std::string>{std::string(names->shown), std::string(names->token)};
}

// The defaults from the game's archives, every command unbound when they do not hold the file.
std::vector<BindingPair> read_default_bindings() {
    const auto bytes = reference_ui::read(kDefaultBindingsPath);
    if (!bytes) {
        engine::log::warn("ui_script: {}: is not in the patch chain \xE2\x80\x94 every command ships unbound",
                          kDefaultBindingsPath);
        return {};
    }
    return quarnel_ui::script::keybind::parse_bindings_wtf(quarnel_bytes::utf8_lossy(*bytes));
}

// The provisional "player" snapshot: who the player is, everything else unknown until the unit
// feeds see the player's object.
quarnel_ui::script::unit::UnitState provisional_player(const char_select::Character& c) {
    quarnel_ui::script::unit::UnitState s;
    s.name = c.name;
    if (auto race = race_names(c.race)) {
        s.race = std::string(race->shown);
        s.race_file = std::string(race->token);
    }
    if (auto klass = class_names(c.class_)) {
        s.klass = std::string(klass->shown);
        s.class_file = std::string(klass->token);
    }
    s.sex = sex_code(c.gender);
    if (auto group = faction_group(c.race)) s.faction_group = std::string(*group);
    s.is_player = true;
    s.player_controlled = true;
    return s;
}

// The primary window's logical size; none without exactly one primary window.
std::optional<tick::WindowFacts> primary_window(engine::World& world) {
    auto windows = world.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
    auto one = windows.single();
    if (!one) return std::nullopt;
    const auto& [w] = *one;
    return tick::WindowFacts{w.physical.x, w.physical.y, w.scale_override, w.scale_factor};
}

}  // namespace entry_prepare_detail

std::optional<NamePair> race_names(uint8_t race) {
    const auto* row = entry_prepare_detail::race_row(race);
    return row ? std::optional<NamePair>(row->names) : std::nullopt;
}

std::optional<NamePair> class_names(uint8_t class_id) {
    for (const auto& c : entry_prepare_detail::kClasses)
        if (c.id == class_id) return c.names;
    return std::nullopt;
}

std::optional<std::string_view> faction_group(uint8_t race) {
    const auto* row = entry_prepare_detail::race_row(race);
    return row ? std::optional<std::string_view>(row->faction) : std::nullopt;
}

uint8_t sex_code(uint8_t sex) { return sex == 0 ? 2 : sex == 1 ? 3 : 0; }

bool refuses_out_of_date(const cvars::Cvars* store) {
    if (store == nullptr) return true;
    const cvars::Row* row = store->row("checkAddonVersion");
    if (row == nullptr) return true;
    const auto number = cvars::parse_number(row->value);
    return !(number && *number == 0.0f);
}

EntryInputs entry_prepare(engine::World& world, quarnel_ui::script::UiScript& vm) {
    namespace detail = entry_prepare_detail;
    EntryInputs inputs;
    const auto* roster = world.res<char_select::Roster>();

    // Who is playing: the character whose login entered the world, which every per-character file
    // is named after. The roster's selection can name another one (a login by name at start-up).
    if (roster != nullptr) {
        inputs.identity = ui_macro::identity(*roster);
        for (const auto& c : roster->characters) inputs.roster_names.push_back(c.name);
    }

    if (const auto* reply = world.res<net::AddonInfoReply>(); reply != nullptr && reply->hidden)
        vm.note_addon_info_reply(*reply->hidden);

    // The settings: every registered row with its value, and the file's entries no row claims as
    // the saved base of settings scripts register later.
    auto* store = world.res_mut<cvars::Cvars>();
    if (store != nullptr) {
        vm.set_cvar_saved_base(store->orphans());
        vm.seed_cvars(store->vm_seed());
    } else {
        vm.register_cvars(cvars::registered_pairs());
    }
    vm.set_realm_name(roster != nullptr && roster->realm ? std::string_view(roster->realm->name) : std::string_view{});
    for (const char* name : {"realmList", "realmName", "scriptMemory"}) vm.set_cvar_read_only(name, true);

    // The player as the roster knows them, until the unit feeds see the player's object.
    if (const char_select::Character* c = roster != nullptr ? roster->pending_character() : nullptr) {
        quarnel_ui::script::unit::PlayerRecord record;
        record.name = c->name;
        record.race = detail::owned(race_names(c->race));
        record.klass = detail::owned(class_names(c->class_));
        record.sex = sex_code(c->gender);
        vm.set_player_record(record);
        vm.set_unit("player", detail::provisional_player(*c));
    }

    inputs.refuse_out_of_date = refuses_out_of_date(store);

    // The zone channel catalogue for no zone yet; the zone walk refreshes it once the zone is known.
    ui_chat::channels::seed_zone_channel_catalog(world, vm);

    // Key bindings: the defaults, the account's differences, the character's when it has a file.
    {
        vm.set_default_bindings(detail::read_default_bindings());
        auto target = InstalledHost::borrowing(vm);
        const auto home = local_state::home();
        bindings::store::BindingFiles files;
        std::optional<std::string_view> realm, character;
        if (inputs.identity) {
            realm = inputs.identity->realm;
            character = inputs.identity->character;
        }
        bindings::store::seed_bindings_for_vm(target, home, realm, character, files);
        if (auto* recorded = world.res_mut<bindings::store::BindingFiles>()) *recorded = std::move(files);
    }

    // The chat languages: the table of every language and the default language of the race.
    ui_unit::seed_language_table(world, vm);
    ui_unit::seed_default_language(world, vm);
    // The world-map catalogue, built at the first preparation that finds the tables.
    ui_world_map::seed_world_map_catalog(world, vm);

    // The virtual screen: 768 / u units high, as wide as the window's aspect gives.
    const auto* scale = world.res<UiScaleCvar>();
    const float u = scale != nullptr ? scale->scale : 1.0f;
    float pixel_scale = 1.0f;
    if (const auto window = detail::primary_window(world)) {
        const float s = window->scale_override ? *window->scale_override : window->scale_factor;
        const float wl = float(window->physical_width) / s;
        const float hl = float(window->physical_height) / s;
        if (hl > 0) {
            pixel_scale = u * hl / tick::kScreenUnitsHigh;
            if (wl > 0) vm.set_screen_size(wl / pixel_scale, hl / pixel_scale);
        }
    }
    if (const auto* atlas = world.res<ui_text::engine::gpu::UiFontAtlas>())
        tick::seat_text_measurer(vm, *atlas, pixel_scale);

    // Name-plate switches that older settings files kept as settings: taken out of the file and
    // seated as the interface's globals after its saved variables.
    if (store != nullptr) inputs.legacy_settings = vplates::take_legacy_settings(*store);
    return inputs;
}

}  // namespace quarnel_app::ui_script::lifecycle
