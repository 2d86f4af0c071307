// A headless app around the aura feed: the unit feeds' test app (a real interpreter with its event
// tap on, replicated units whose fields a test sets) with the aura resources, a real clock the test
// moves, a spell table the test fills and the aura slots written into a unit's update fields.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_aura/feed.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_aura::aura_app {

using ui_unit::unit_app::Pairs;
using ui_unit::unit_app::unit_pairs;

// One occupied aura slot: the stored stack count is one below the count the lists show.
struct Slot {
    uint8_t slot = 0;
    uint32_t spell = 0;
    uint8_t flags = 0x9;  // cancelable, with a high bit so the slot counts as occupied
    uint8_t stored_stack = 0;
    uint8_t level = 0;
};

// The unit's fields with the aura slots written into them.
inline Pairs with_auras(Pairs pairs, const std::vector<Slot>& slots) {
    std::map<uint16_t, uint32_t> words;
    for (const Slot& s : slots) {
        words[uint16_t(47 + s.slot)] = s.spell;
        words[uint16_t(95 + s.slot / 8)] |= uint32_t(s.flags & 0xF) << (4 * (s.slot % 8));
        words[uint16_t(101 + s.slot / 4)] |= uint32_t(s.level) << (8 * (s.slot % 4));
        words[uint16_t(113 + s.slot / 4)] |= uint32_t(s.stored_stack) << (8 * (s.slot % 4));
    }
    for (const auto& [field, value] : words) pairs.emplace_back(field, value);
    return pairs;
}

// A spell row with a name and nothing else set.
inline quarnel_formats::spells::SpellDisplay spell_row(uint32_t id, std::string name) {
    quarnel_formats::spells::SpellDisplay d;
    d.id = id;
    d.name = std::move(name);
    return d;
}

inline ui_action::Spells spells_of(const std::vector<quarnel_formats::spells::SpellDisplay>& rows) {
    quarnel_formats::spells::Displays displays;
    for (const auto& r : rows) displays.insert(r.id, r);
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}};
}

struct AuraApp : ui_unit::unit_app::UnitApp {
    AuraApp() {
        w.insert_resource(engine::RealTime{});
        w.init_resource<AuraDurations>();
        w.init_resource<PlayerAuraCache>();
        w.init_resource<AuraFeedMemory>();
        app.add_systems(engine::Update, engine::system<&feed_auras>("feed_auras"));
    }
    // Moves the real clock on.
    void wait(double seconds) {
        w.res_mut<engine::RealTime>()->advance_by(
            std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(seconds)));
    }
    double real_now() { return w.res<engine::RealTime>()->elapsed_secs_f64(); }
    // A duration message for the slot, handled now.
    void duration(uint8_t slot, uint32_t ms) { w.res_mut<AuraDurations>()->set(slot, ms, real_now()); }
    const std::vector<CachedAura>& cache() { return w.res<PlayerAuraCache>()->auras; }
};

}  // namespace quarnel_app::ui_aura::aura_app
