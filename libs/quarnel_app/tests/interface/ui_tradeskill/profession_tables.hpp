// A small profession world shared by the trade-skill and craft tests: Smithing with its opener and
// three recipes, Enchanting whose opener carries craft type 1 with four crafts, the item templates
// they make and use, and a player carrying ore for three bars.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_craft/plugin.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_tradeskill/plugin.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::profession_tables {

using quarnel_fixtures::RecordBuilder;
using quarnel_formats::spells::SpellDisplay;
namespace qnet = ::quarnel_app::net;

constexpr uint32_t kSmithing = 164, kEnchanting = 333, kRowless = 999;
// Openers: the smithing book, the enchanting craft window, a second smithing-line opener with a
// negative craft type, and one without a skill line.
constexpr uint32_t kSmithOpener = 2018, kEnchantOpener = 7411, kNegativeOpener = 2019, kLostOpener = 2020;
// Smithing recipes: a bar from two ore (needs an anvil and a hammer), a ring without reagents that
// makes 2 to 4, and an unknown recipe of the line.
constexpr uint32_t kBar = 2660, kRing = 2661, kUnknown = 2662;
// Enchanting crafts (craft type 1): an enchantment, one that makes a rod, one that teaches a pet
// spell, and a trade spell of the same type.
constexpr uint32_t kEnchantBracer = 7418, kMakeRod = 7421, kPetLesson = 7430, kTradeOfType = 7440;
constexpr uint32_t kOre = 2770, kBarItem = 2840, kHammer = 5956, kDust = 10940, kRod = 6218;
constexpr uint32_t kAnvil = 1;
constexpr uint64_t kSelf = 0x10;

inline quarnel_formats::skill_lines::SkillLineCatalog lines() {
    RecordBuilder l(22);
    l.row({{0, RecordBuilder::u(kSmithing)}, {3, l.s("Blacksmithing")}});
    l.row({{0, RecordBuilder::u(kEnchanting)}, {3, l.s("Enchanting")}});
    RecordBuilder a(15);
    uint32_t row = 1;
    // Column 10 the higher trivial rank, 11 the lower one.
    const auto ability = [&](uint32_t line, uint32_t spell, uint32_t high = 0, uint32_t low = 0) {
        a.row({{0, RecordBuilder::u(row++)}, {1, RecordBuilder::u(line)}, {2, RecordBuilder::u(spell)},
               {10, RecordBuilder::u(high)}, {11, RecordBuilder::u(low)}});
    };
    ability(kSmithing, kSmithOpener);
    ability(kSmithing, kNegativeOpener);
    ability(kEnchanting, kEnchantOpener);
    ability(kSmithing, kBar, 20, 0);
    ability(kSmithing, kRing, 40, 15);
    ability(kSmithing, kUnknown, 40, 15);
    ability(kEnchanting, kEnchantBracer, 40, 5);
    ability(kEnchanting, kMakeRod, 40, 20);
    ability(kEnchanting, kPetLesson, 40, 5);
    ability(kEnchanting, kTradeOfType, 40, 5);
    return quarnel_formats::skill_lines::SkillLineCatalog::from_tables(l.build(), a.build(), nullptr, nullptr, {});
}

inline quarnel_formats::spells::SpellCatalog spells() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, std::string name, uint32_t first_effect) -> SpellDisplay& {
        SpellDisplay s;
        s.id = id;
        s.name = std::move(name);
        s.effect_kinds[0] = first_effect;
        d.insert(id, std::move(s));
        return *d.get(id);
    };
    add(kSmithOpener, "Blacksmithing", 47);
    add(kNegativeOpener, "Smelting", 47).effect_misc_values[0] = -3;
    add(kEnchantOpener, "Enchanting", 47).effect_misc_values[0] = 1;
    add(kLostOpener, "Lost", 47);
    SpellDisplay& bar = add(kBar, "Copper Bar", 24);
    bar.attributes = 0x20;
    bar.effect_item_types[0] = kBarItem;
    bar.reagents[0] = {kOre, 2};
    bar.reagents[1] = {kDust, 0};  // an empty pair is skipped
    bar.spell_focus = kAnvil;
    bar.totems[0] = kHammer;
    SpellDisplay& ring = add(kRing, "Copper Ring", 24);
    ring.attributes = 0x20;
    ring.effect_item_types[0] = kRod;
    ring.effect_base_points[0] = 1;
    ring.effect_base_dice[0] = 1;
    ring.effect_die_sides[0] = 3;
    add(kUnknown, "Unknown Recipe", 24).attributes = 0x20;
    SpellDisplay& bracer = add(kEnchantBracer, "Enchant Bracer", 53);
    bracer.raw_f3 = 1;
    bracer.rank = "Minor";
    bracer.reagents[0] = {kDust, 1};
    bracer.description = "Makes a bracer shine.";
    SpellDisplay& rod = add(kMakeRod, "Runed Rod", 6);
    rod.raw_f3 = 1;
    rod.spell_level = 10;
    rod.effect_kinds[2] = 24;
    rod.effect_item_types[2] = kRod;
    add(kPetLesson, "Pet Lesson", 57).raw_f3 = 1;
    SpellDisplay& trade = add(kTradeOfType, "Trade Of Type", 53);
    trade.raw_f3 = 1;
    trade.attributes = 0x20;
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(d));
}

inline items::ItemInfo item(std::string name, uint32_t cls = 0, uint32_t sub = 0) {
    items::ItemInfo info;
    info.name = std::move(name);
    info.class_ = cls;
    info.subclass = sub;
    return info;
}

// The world both windows run in: the two plugins, the catalogs, a player who knows every recipe
// but kUnknown, Smithing at 10 of 75 and Enchanting at 10 with a temporary bonus of 5.
struct ProfessionWorld {
    engine::App app;
    engine::World& w = app.world();
    quarnel_app::testing::NamedSystems systems{w};
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    ProfessionWorld() {
        app.add_plugin(ui_tradeskill::UiTradeSkillPlugin{});
        app.add_plugin(ui_craft::UiCraftPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(ui_action::Spells{spells()});
        w.insert_resource(ui_spellbook::SkillLines{lines()});
        auto& known = w.res_mut<ui_action::PlayerActions>()->known_spells;
        known = {kBar, kRing, kEnchantBracer, kMakeRod, kPetLesson, kTradeOfType, kSmithOpener};
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs({
                         {718, kSmithing}, {719, 10u | (75u << 16)}, {720, 0},
                         {721, kEnchanting}, {722, 10u | (75u << 16)}, {723, 5},
                     })});
        w.res_mut<qnet::GuidIndex>()->map[kSelf] = me;
        carry(0, 0x4000000000000001ull, kOre, 6);
        auto& items = *w.res_mut<items::Items>();
        items.insert_template(kOre, item("Copper Ore"));
        items.insert_template(kBarItem, item("Copper Bar", 7, 7));
        items.insert_template(kDust, item("Strange Dust"));
    }
    // A stack in the backpack slot.
    void carry(uint8_t pack_slot, uint64_t guid, uint32_t entry, uint32_t count) {
        const engine::Entity e =
            w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{3, entry}, {14, count}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        auto& fields = w.get_mut<qnet::ObjectStore>(me)->fields;
        fields.insert(uint16_t(532 + 2 * pack_slot), uint32_t(guid));
        fields.insert(uint16_t(533 + 2 * pack_slot), uint32_t(guid >> 32));
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    std::string text(std::string_view code) { return ::quarnel_app::testing::eval_text(ui(), code); }
    std::vector<std::string> events() { return app_test::tapped_lines(ui()); }
};

}  // namespace quarnel_app::profession_tables
