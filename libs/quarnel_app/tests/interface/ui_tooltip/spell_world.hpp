// A world the spell tooltip feed runs in, shared by its tests and its benchmark: the spell table
// built spell by spell, the player (and a pet and an attack target) with update fields set field by
// field, carried items, and a recording stand-in for the script host with the tooltip strings.
#pragma once

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_tooltip/spell_feed.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_tooltip::spell_world {

namespace qnet = ::quarnel_app::net;
namespace feed_world = ui_items::feed_world;
using feed_world::Fields;
using quarnel_formats::spells::SpellDisplay;
using spell_feed::SpellTooltipView;

constexpr uint64_t kMe = 0x10;
constexpr uint64_t kPet = 0xF140000000000020ull;
constexpr uint64_t kFoe = 0xF130000000000030ull;

// Player fields by index.
constexpr uint16_t kLevel = 34, kUnitFlags = 46, kRangedAttackTime = 128, kCombatReach = 130, kBytes2 = 138,
                   kBaseMana = 162, kBaseHealth = 163, kSummon = 8, kBlock = 1106, kDodge = 1107, kCrit = 1109;
constexpr uint16_t skill_field(uint8_t slot) { return uint16_t(718 + 3 * slot); }
constexpr uint16_t inv_field(uint8_t slot) { return feed_world::inv_field(slot); }
constexpr uint16_t pack_field(uint8_t slot) { return feed_world::pack_field(slot); }

inline uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

// The tooltip strings of the interface, close to the served game's.
inline std::map<std::string, std::string, std::less<>> tooltip_strings() {
    return {{"SPELL_RANGE", "%s yd range"},
            {"SPELL_CAST_TIME_SEC", "%.3g sec cast"},
            {"SPELL_CAST_TIME_MIN", "%.3g min cast"},
            {"SPELL_CAST_TIME_INSTANT", "Instant"},
            {"SPELL_CAST_TIME_INSTANT_NO_MANA", "Instant cast"},
            {"SPELL_CAST_CHANNELED", "Channeled"},
            {"SPELL_ON_NEXT_SWING", "Next melee"},
            {"SPELL_ON_NEXT_RANGED", "Next ranged"},
            {"SPELL_RECAST_TIME_SEC", "%.3g sec cooldown"},
            {"SPELL_RECAST_TIME_MIN", "%.3g min cooldown"},
            {"SPELL_REQUIRED_FORM", "Requires %s"},
            {"SPELL_EQUIPPED_ITEM", "Requires %s"}};
}

// The script host's tooltip side: the asks and subjects it is given, and every view handed to it.
struct RecordingPort final : spell_feed::SpellTooltipPort {
    uint64_t session_number = 1;
    std::map<std::string, std::string, std::less<>> strings = tooltip_strings();
    std::vector<uint32_t> asks[2];
    std::vector<uint32_t> subject_ids[2];
    std::vector<std::pair<uint32_t, SpellTooltipView>> sent[2];
    std::map<uint32_t, SpellTooltipView> held[2];

    uint64_t session() const override { return session_number; }
    std::vector<uint32_t> take_asks(bool pet) override { return std::exchange(asks[pet], {}); }
    std::vector<uint32_t> subjects(bool pet) override { return subject_ids[pet]; }
    void set_view(bool pet, uint32_t id, SpellTooltipView view) override {
        held[pet][id] = view;
        sent[pet].emplace_back(id, std::move(view));
    }
    std::optional<std::string> global_text(std::string_view key) const override {
        const auto it = strings.find(key);
        if (it == strings.end() || it->second.empty()) return std::nullopt;
        return it->second;
    }
    // The ids sent to one book since the last call, in order.
    std::vector<uint32_t> take_sent(bool pet) {
        std::vector<uint32_t> ids;
        for (const auto& [id, view] : sent[pet]) ids.push_back(id);
        sent[pet].clear();
        return ids;
    }
};

struct SpellWorld {
    engine::World w;
    RecordingPort port;
    engine::SystemId feed_id;
    quarnel_formats::spells::Displays displays;
    std::optional<engine::Entity> me;
    Fields player = Fields{}.guid(0, kMe).set(2, 0x19).set(kLevel, 60);
    uint64_t next_item = 0x4000000000000100ull;

    SpellWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<items::Items>();
        w.init_resource<spell::mods::SpellModifiers>();
        w.insert_resource(ui_action::Spells{});
        feed_id = w.register_system("feed_spell_tooltips",
                                    [this](engine::World& world, engine::Local<spell_feed::SpellFeedState> s) {
                                        spell_feed::run_spell_tooltips(world, *s, port);
                                    });
    }
    // One run of the feed as a system; a run the schedule refuses is a broken fixture.
    void feed() {
        if (!w.run_system(feed_id)) std::abort();
    }

    ui_action::Spells& spells() { return *w.res_mut<ui_action::Spells>(); }
    void add_spell(SpellDisplay spell) {
        displays.insert(spell.id, std::move(spell));
        spells().catalog = quarnel_formats::spells::SpellCatalog::from_displays(displays);
    }
    spell::mods::SpellModifiers& mods() { return *w.res_mut<spell::mods::SpellModifiers>(); }

    void show_player() {
        if (!me) {
            me = w.spawn(qnet::Guid{kMe}, qnet::ObjectStore{player.build()}, qnet::SelfPlayer{});
            w.res_mut<qnet::GuidIndex>()->map[kMe] = *me;
        } else {
            w.get_mut<qnet::ObjectStore>(*me)->fields = player.build();
        }
    }
    void set_player(uint16_t field, uint32_t value) {
        player.set(field, value);
        show_player();
    }
    void teach(uint32_t entry, std::string name, uint32_t item_class = 0, uint32_t subclass = 0) {
        items::ItemInfo info;
        info.name = std::move(name);
        info.class_ = item_class;
        info.subclass = subclass;
        w.res_mut<items::Items>()->insert_template(entry, std::move(info));
    }
    // An item object of the entry in a position field of the player.
    uint64_t carry(uint16_t field, uint32_t entry, uint32_t count = 1) {
        const uint64_t guid = next_item++;
        feed_world::add_item(w, guid, feed_world::item_fields(entry, count));
        player.guid(field, guid);
        show_player();
        return guid;
    }
    // A unit entity of that GUID with its fields, indexed.
    engine::Entity spawn_unit(uint64_t guid, const Fields& fields) {
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{fields.build()});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // The player fights the unit: the auto-attack's victim.
    void engage(engine::Entity attacker, uint64_t victim) { w.insert(attacker, creature_anim::Engaged{victim}); }
    // The unit runs forward at its run speed.
    void run_forward(engine::Entity e) {
        w.insert(e, qnet::motion::modes::UnitMoveModes{0x1});
        w.insert(e, qnet::UnitSpeeds{});
    }
    void stop(engine::Entity e) { w.insert(e, qnet::motion::modes::UnitMoveModes{0}); }
};

}  // namespace quarnel_app::ui_tooltip::spell_world
