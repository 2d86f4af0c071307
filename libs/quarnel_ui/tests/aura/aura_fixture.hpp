// A script host (with the helper `all`) with the player (GUID 1) and a target (GUID 42) in its unit-GUID table, and aura
// records built field by field, for the aura and player-buff tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/aura/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

constexpr uint64_t kAuraPlayerGuid = 1;
constexpr uint64_t kAuraTargetGuid = 42;

struct AuraHost : EvalHost {
    AuraHost() {
        unit::UnitGuids guids;
        guids.player = kAuraPlayerGuid;
        guids.target = kAuraTargetGuid;
        host.set_unit_guids(guids);
        // all(...): every value as tostring gives it, joined by ",", so nil results show.
        (void)host.run(
            "function all(...) local out = {} for i = 1, arg.n do out[i] = tostring(arg[i]) end "
            "return table.concat(out, ',') end");
    }
};

// An aura with the texture "tex/<spell id>" and one application unless changed.
struct AuraBuilder {
    aura::AuraState aura;
    AuraBuilder(uint32_t spell, bool helpful) {
        aura.spell_id = spell;
        aura.helpful = helpful;
        aura.name = "spell " + std::to_string(spell);
        aura.texture = "tex/" + std::to_string(spell);
        aura.applications = 1;
    }
    AuraBuilder& stacks(uint8_t n) { aura.applications = n; return *this; }
    AuraBuilder& dispel(std::string type) { aura.dispel_type = std::move(type); return *this; }
    AuraBuilder& unknown_spell() { aura.name.reset(); aura.texture.reset(); return *this; }
    AuraBuilder& cancelable() { aura.cancelable = true; return *this; }
    AuraBuilder& channeled() { aura.channeled = true; return *this; }
    AuraBuilder& until_cancelled() { aura.until_cancelled = true; return *this; }
    AuraBuilder& ends(double at) { aura.expires_at = at; return *this; }
    operator aura::AuraState() const { return aura; }
};

inline AuraBuilder buff(uint32_t spell) { return AuraBuilder(spell, true); }
inline AuraBuilder debuff(uint32_t spell) { return AuraBuilder(spell, false); }

}  // namespace quarnel_ui::script::testing
