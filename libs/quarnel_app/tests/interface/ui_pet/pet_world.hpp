// A world for the pet bar's tests: the interface with its events tapped, the channel to the server,
// the player and a pet the player summoned (both with update fields set field by field), a hostile
// unit ahead for the attack order with the targeting world it needs, a small pet spell table and the
// bar with a pet spell list on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::ui_pet::testing {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;

inline constexpr uint64_t kMe = 0x1, kPet = 0xF140000000000022ull, kFoe = 0x20, kOther = 0x30;
// Pet spells: a plain bite, a toggle with an active icon, an auto-repeat shot, a passive one.
inline constexpr uint32_t kBite = 17253, kProwl = 24450, kSpit = 24640, kAvoid = 24495;
inline constexpr uint32_t kBiteWord = 0x81000000u | kBite;  // autocast allowed, off
// The usual hunter's bar: attack, follow, wait, four spells, the three reactions.
inline constexpr std::array<uint32_t, kBarSlots> kBar{
    kOrderAttack, kOrderFollow, kBiteWord, 0x01000000u | kProwl, 0x01000000u | kSpit, 0x01000000u | kAvoid,
    0, kOrderAggressive, kOrderDefensive, kOrderPassive};

inline ui_action::Spells pet_spells() {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, const char* name, auto edit) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        s.name = name;
        s.rank = "Rank 1";
        s.icon = "Interface\\Icons\\Pet_" + std::to_string(id);
        s.start_recovery_ms = 1500;
        s.start_recovery_category = 133;
        edit(s);
        d.insert(id, std::move(s));
    };
    add(kBite, "Bite", [](auto&) {});
    add(kProwl, "Prowl", [](auto& s) {
        s.active_icon_id = 9;
        s.active_icon = "Interface\\Icons\\Prowl_On";
    });
    add(kSpit, "Spit", [](auto& s) { s.attributes_ex2 = 0x20; });
    add(kAvoid, "Avoidance", [](auto& s) { s.passive = true; });
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

inline qnet::ObjectFields fields_of(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    return qnet::ObjectFields::from_pairs(pairs);
}

struct PetWorld {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player, pet, foe;

    PetWorld() {
        auto host = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(host.has_value());
        host->set_event_tap(true);
        w.insert_non_send_resource(std::move(*host));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(ui_action::UiErrorKeys{});
        w.insert_resource(pet_spells());
        w.insert_resource(spell::mods::SpellModifiers{});
        w.insert_resource(ui_script::UiClock{100.0, std::chrono::steady_clock::now()});
        // The targeting world of the attack order: faction 3 is the player's, 2 hostile.
        target::relations::Factions factions;
        factions.catalog.templates[2] = {.faction = 200, .faction_group = 1};
        factions.catalog.templates[3] = {.faction = 300, .faction_group = 4};
        w.insert_resource(std::move(factions));
        w.add_message<creature_anim::SheathRequest>();
        w.add_message<player::StandStateRequest>();
        w.insert_resource(creature_anim::QueuedMeleeSpell{});
        w.insert_resource(creature_anim::AutoRepeatActive{});
        w.insert_resource(ui_loot::LootState{});
        w.insert_resource(ui_loot::LootLatch{});
        w.insert_resource(target::scan::TabHistory{});
        w.insert_resource(target::Selection{});
        w.insert_resource(engine::FrameTime{});
        engine::Transform eye;
        eye.translation = {0.0f, 1.0f, 0.0f};
        w.spawn(engine::Camera{}, engine::Projection{engine::Perspective{0.785398f, 16.0f / 9.0f, 0.1f, 1000.0f}}, eye,
                quarnel_world::view::WorldCamera{});
        engine::platform::Window window;
        window.physical = {1280, 720};
        w.spawn(window, engine::platform::PrimaryWindow{});

        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{fields_of({{2, 0x19}, {46, 0x8}, {22, 100}, {28, 100}, {35, 3}})});
        index(kMe, player);
        pet = unit(kPet, -2.0f, 3);
        pet_flags(0);
        summoned_by(kMe);
        foe = unit(kFoe, -10.0f, 2);

        PetBar& bar = w.init_resource<PetBar>();
        bar.pet_guid = kPet;
        bar.actions = kBar;
        bar.spells = {kBiteWord, 0x01000000u | kProwl, 0x01000000u | kSpit, 0x01000000u | kAvoid};
        bar.generation = 1;
    }
    void index(uint64_t guid, engine::Entity e) { w.res_mut<qnet::GuidIndex>()->map[guid] = e; }
    engine::Entity unit(uint64_t guid, float z, uint32_t faction) {
        engine::Transform t;
        t.translation = {0.0f, 0.0f, z};
        const auto e = w.spawn(qnet::NetEntity{qnet::EntityKind::Unit, std::nullopt, 1.0f}, qnet::Guid{guid}, t,
                               qnet::ObjectStore{fields_of({{2, 0x9}, {22, 100}, {28, 100}, {35, faction}})});
        index(guid, e);
        return e;
    }
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    PetBar& bar() { return *w.res_mut<PetBar>(); }
    qnet::ObjectFields& me() { return w.get_mut<qnet::ObjectStore>(player)->fields; }
    qnet::ObjectFields& pet_fields() { return w.get_mut<qnet::ObjectStore>(pet)->fields; }
    static void set_guid(qnet::ObjectFields& f, uint16_t field, uint64_t guid) {
        f.insert(field, uint32_t(guid));
        f.insert(uint16_t(field + 1), uint32_t(guid >> 32));
    }
    void summoned_by(uint64_t owner) { set_guid(pet_fields(), 12, owner); }
    void charmed_by(uint64_t owner) { set_guid(pet_fields(), 10, owner); }
    void created_by(uint64_t owner) { set_guid(pet_fields(), 14, owner); }
    // The pet's unit flags beside the player-controlled flag it always carries.
    void pet_flags(uint32_t flags) { pet_fields().insert(46, flags | 0x8); }
    // A unit the player possesses: charmed by the player, with the possessed flag.
    void possess() {
        charmed_by(kMe);
        pet_flags(0x01000000);
    }
    // An aura of the spell in the pet's slot 0 with that flag nibble.
    void pet_aura(uint32_t spell, uint8_t flags) {
        pet_fields().insert(47, spell);
        pet_fields().insert(95, flags);
    }
    void select(uint64_t guid, engine::Entity entity) { *w.res_mut<target::Selection>() = {guid, std::nullopt, entity}; }
    void select_nothing() { *w.res_mut<target::Selection>() = {}; }

    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    // The commands sent, each in its debug form.
    std::vector<std::string> sent_text() {
        std::vector<std::string> out;
        for (const auto& c : sent()) out.push_back(c.debug());
        return out;
    }
    std::vector<std::string> errors() {
        auto keys = ui_action::testing::keys_of(*w.res<ui_action::UiErrorKeys>());
        w.res_mut<ui_action::UiErrorKeys>()->errors.clear();
        return keys;
    }
    std::vector<std::string> fired() {
        std::vector<std::string> out;
        for (auto& [name, args] : host().take_tapped_events()) out.push_back(name);
        return out;
    }
};

// A system registered once and run again and again, so its local state lasts between runs.
struct Registered {
    engine::World& w;
    engine::SystemId id;
    template <class F>
    Registered(engine::World& world, F f) : w(world), id(world.register_system("under test", f)) {}
    void run() { ASSERT_TRUE(w.run_system(id)); }
};

}  // namespace quarnel_app::ui_pet::testing
