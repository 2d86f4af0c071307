// A world for the action bar feed and the attack icons: the interface (with its events tapped), the
// player with update fields set field by field, item objects in the backpack and the equipment
// slots, item templates, the display records of a few icons, and a spell table with the melee
// attack, the ranged shot, a toggle and two shapeshift forms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_action/message_world.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_action::testing {

namespace qnet = ::quarnel_app::net;

// Supplies the catalogs and the player from which tests of the action bar start. ActionWorld fills
// the interface world with them, and its helpers then change single update fields, items or
// templates. A carried or equipped item is linked by GUID: the player's slot fields name it,
// GuidIndex leads to its object, and the object's entry leads to a template whose display gives
// the icon. The helpers alter only the world, so a test must run its system afterwards to see an
// effect.
inline constexpr uint32_t kAttack = 6603, kShoot = 5019, kProwl = 5215, kBolt = 133;
inline constexpr uint8_t kCat = 1, kBear = 5, kTree = 2;  // bar offsets 1, 1 and 0; only the cat has an icon
inline constexpr uint32_t kSwordDisplay = 300, kAxeDisplay = 301, kBowDisplay = 302, kPotionDisplay = 303;
inline constexpr uint32_t kSword = 25, kAxe = 12282, kBow = 2504, kKnife = 2947, kPotion = 118;
// The icon constants are full paths, while action_displays() stores just the last part, such as
// INV_Sword_04. The two must be changed together.
inline constexpr std::string_view kSwordIcon = "Interface\\Icons\\INV_Sword_04";
inline constexpr std::string_view kAxeIcon = "Interface\\Icons\\INV_Axe_02";
inline constexpr std::string_view kBowIcon = "Interface\\Icons\\INV_Weapon_Bow_02";
inline constexpr std::string_view kPotionIcon = "Interface\\Icons\\INV_Potion_49";
inline constexpr std::string_view kCatIcon = "Interface\\Icons\\Ability_Druid_CatForm";

inline Spells action_spells() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, auto edit) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        // Set before `edit` runs, so an edit could still replace it. The icon follows from the id:
        // kBolt, 133, gets Interface\Icons\Spell_133.
        s.icon = "Interface\\Icons\\Spell_" + std::to_string(id);
        edit(s);
        d.insert(id, s);
    };
    // The melee attack is marked by its effect and the ranged shot by its attribute bits, so the
    // entries carry more than their ids to be told apart by.
    add(kAttack, [](auto& s) { s.effect_kinds[0] = kEffectMeleeAttack; });
    add(kShoot, [](auto& s) {
        s.attributes = kAttrRanged;
        s.attributes_ex2 = kAttrEx2AutoRepeat;
    });
    // Has two icons: the one made from its id, and this one for the time its aura is active.
    add(kProwl, [](auto& s) {
        s.active_icon_id = 7;
        s.active_icon = "Interface\\Icons\\Prowl_Active";
    });
    add(kBolt, [](auto&) {});
    Spells spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
    // The third value is the bonus bar offset, 1 for cat and bear and 0 for the tree.
    spells.forms.insert(kCat, {"Cat Form", std::string(kCatIcon), 1, 0, 0});
    spells.forms.insert(kBear, {"Bear Form", std::nullopt, 1, 0, 0});
    spells.forms.insert(kTree, {"Tree of Life", std::nullopt, 0, 0, 0});
    return spells;
}

inline quarnel_formats::items::ItemDisplayCatalog action_displays() {
    quarnel_fixtures::DbcWriter w(23);
    for (const auto& [id, name] : {std::pair{kSwordDisplay, "INV_Sword_04"}, std::pair{kAxeDisplay, "INV_Axe_02"},
                                   std::pair{kBowDisplay, "INV_Weapon_Bow_02"}, std::pair{kPotionDisplay, "INV_Potion_49"}}) {
        // Every cell starts as a number; those that hold text are then replaced by string cells,
        // and the icon name goes into column 5. The row must stay 23 cells wide to match the
        // writer.
        std::vector<quarnel_fixtures::DbcCell> r(23, quarnel_fixtures::DbcCell(0u));
        r[0] = id;
        for (size_t c : {1u, 2u, 3u, 4u}) r[c] = std::string();
        r[5] = std::string(name);
        for (size_t c = 14; c <= 21; ++c) r[c] = std::string();
        w.row(r);
    }
    // The table is written out as bytes and read through the ordinary loader, under the path of
    // the client's own table, instead of filling the catalog by hand.
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\ItemDisplayInfo.dbc", w.bytes()}});
    return quarnel_formats::items::load_item_display_catalog(chain.chain()).value();
}

// Adds to the interface world the command channel, the catalogs and a player reachable by GUID.
// Resources that a single system needs, such as the bar itself, are left to the fixtures built on
// it.
struct ActionWorld : MessageWorld {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;
    // Counts up with each item, so no two items of a world share a GUID. The upper half is
    // non-zero, which puts both fields of a GUID to use.
    uint64_t next_item = 0x4000000000000100ull;

    ActionWorld() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(items::Items{});
        w.insert_resource(action_spells());
        w.insert_resource(entities::ItemDisplays{action_displays(), {}});
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{0x1},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        w.res_mut<qnet::GuidIndex>()->map[0x1] = player;
        // Known templates: two weapons, a bow, a throwing knife and a consumable potion.
        known(kSword, kSwordDisplay, 2, 7);
        known(kAxe, kAxeDisplay, 2, 0);
        known(kBow, kBowDisplay, 2, 2);
        // Shares the sword's display, so knife and sword have the same icon and differ only by
        // subclass.
        known(kKnife, kSwordDisplay, 2, 16);
        known(kPotion, kPotionDisplay, 0, 0, 24);
    }
    qnet::ObjectFields& me() { return w.get_mut<qnet::ObjectStore>(player)->fields; }
    // Adds a template without making an item. Weapons rely on the default inventory type; the
    // potion passes its own.
    void known(uint32_t entry, uint32_t display, uint32_t class_, uint32_t subclass, uint32_t inventory_type = 13) {
        items::ItemInfo info;
        info.display_info_id = display;
        info.class_ = class_;
        info.subclass = subclass;
        info.inventory_type = inventory_type;
        w.res_mut<items::Items>()->insert_template(entry, info);
    }
    // Spawns the object and indexes it but gives it to nobody; equip() and carry() link it to the
    // player.
    uint64_t item(uint32_t entry, uint32_t count = 1) {
        const uint64_t guid = next_item++;
        const auto e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(
                                                     {{2, 0x3}, {3, entry}, {14, count}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return guid;
    }
    // Splits the GUID over two neighbouring fields, low half first: 0x4000000000000101 at field
    // 536 puts 0x101 there and 0x40000000 in 537. A GUID of 0 clears both, which is how equip()
    // empties a slot.
    void set_guid(uint16_t field, uint64_t guid) {
        me().insert(field, uint32_t(guid));
        me().insert(uint16_t(field + 1), uint32_t(guid >> 32));
    }
    // An item of the entry in an equipment slot (15 main hand, 17 ranged); entry 0 empties it.
    void equip(uint8_t slot, uint32_t entry) { set_guid(uint16_t(486 + 2 * slot), entry ? item(entry) : 0); }
    // A stack in a backpack slot (zero-based).
    uint64_t carry(uint8_t slot, uint32_t entry, uint32_t count) {
        const uint64_t guid = item(entry, count);
        // Two fields per slot: slot 0 starts at 532, slot 2 at 536.
        set_guid(uint16_t(532 + 2 * slot), guid);
        return guid;
    }
    void stack(uint64_t guid, uint32_t count) {
        // The lookup result is used unchecked, so the GUID must come from item() or carry(). The
        // field is the one item() fills with the count.
        w.get_mut<qnet::ObjectStore>(*w.res<qnet::GuidIndex>()->find(guid))->fields.insert(14, count);
    }
    // The form sits in the third byte: kBear, 5, is written as 0x50000. The whole field is
    // replaced, so its other bytes become 0.
    void shapeshift(uint8_t form) { me().insert(138, uint32_t(form) << 16); }
    // Replaces the whole field with one bit or with 0, so other bits set there before are lost.
    void disarm(bool on) { me().insert(46, on ? 0x200000u : 0u); }
    // An aura of the spell in slot 0 with that flag nibble.
    void aura(uint32_t spell, uint8_t flags) {
        // There is just this one aura slot, so a second call replaces the first aura instead of
        // adding to it.
        me().insert(47, spell);
        me().insert(95, flags);
    }
    // Empties the channel, so a second call returns only commands sent after the first.
    std::vector<qnet::ClientCommandKind> sent_kinds() { return app_test::take_sent_kinds(channel.second); }
};

}  // namespace quarnel_app::ui_action::testing
