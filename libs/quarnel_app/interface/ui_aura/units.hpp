// The auras of every unit other than the player that a unit token can name, and the token table
// itself. Once per frame the feed fills the GUIDs behind "pet", "target", "mouseover", "npc", the
// party, the raid and their pets, follows the targets of every unit in view (what "…target" tokens
// read), builds the visible aura list of each unit it reaches, hands the script host only the lists
// that changed, and names the tokens whose aura list changed for them since "UNIT_AURA" last fired.
//
// Every unit is handled at most once per frame however many tokens name it; unchanged inputs skip
// the list build, an unchanged list keeps its version, and only new versions are copied over.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quarnel_app/interface/ui_aura/rules.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::net {
struct Reputations;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_aura::units {

using ObjectFields = quarnel_protocol::messages::update_object::fields::ObjectFields;
using UnitGuids = quarnel_ui::script::unit::UnitGuids;
// The update fields of the unit with that GUID while it is in view; null otherwise.
using FieldsLookup = std::function<const ObjectFields*(uint64_t guid)>;

// The tokens "UNIT_AURA" can fire for, in firing order.
inline constexpr size_t kEventTokens = 91;
[[nodiscard]] const std::array<std::string_view, kEventTokens>& event_tokens();

// What one frame's feed reads.
struct UnitFeedContext {
    const FieldsLookup* lookup = nullptr;
    const ui_party::GroupState* group = nullptr;
    uint64_t player = 0;
    uint64_t pet = 0;
    uint64_t target = 0;
    uint64_t mouseover = 0;
    uint64_t npc = 0;
    const SpellCatalog* spells = nullptr;
    const ObjectFields* player_fields = nullptr;
    const target::relations::Factions* factions = nullptr;
    const net::Reputations* reputations = nullptr;
    bool player_changed = false;  // the player's own list changed this frame
    bool spells_changed = false;  // the spell table was replaced since the last feed
};

// One unit's list and what it was built from.
struct GuidList {
    std::vector<AuraInput> inputs;
    std::vector<AuraState> auras;
    uint64_t version = 0;
    uint64_t stamp = 0;  // the frame in which the unit was last handled
};

// The state for which "UNIT_AURA" last fired for one token.
struct TokenSlot {
    bool present = false;
    uint64_t guid = 0;
    uint64_t version = 0;
    bool operator==(const TokenSlot&) const = default;
};

struct UnitAuras {
    UnitGuids guids;
    std::vector<TokenSlot> token_slots;
    std::vector<AuraInput> scratch;
    std::vector<std::pair<uint64_t, bool>> work;  // (GUID, group member)
    std::unordered_map<uint64_t, GuidList> entries;
    std::unordered_map<uint64_t, uint64_t> pushed;
    uint64_t version_counter = 0;
    uint64_t player_version = 0;
    uint64_t frame = 0;
    bool spells_present = false;

    // One frame: fills and hands over the token table and the changed lists; the tokens whose
    // auras changed, in the order "UNIT_AURA" fires for them.
    std::vector<std::string_view> feed(quarnel_ui::script::UiScript& host, const UnitFeedContext& context);
    // The unit's current list; empty when it has none.
    [[nodiscard]] std::span<const AuraState> list(uint64_t guid) const;

private:
    void handle(uint64_t guid, bool member, const UnitFeedContext& context);
};

// The occupied slots of a unit in view, in slot order: only the harmful ones unless its buffs are
// visible, and with a catalog only spells the aura lists show.
void other_unit_inputs(const SpellCatalog* catalog, const ObjectFields& unit, bool buffs_visible,
                       std::vector<AuraInput>& out);
// A group member out of view: the auras its last statistics named, one application each and never
// cancelable.
void record_inputs(const SpellCatalog* catalog, std::span<const std::pair<uint8_t, uint32_t>> roster_slots,
                   std::vector<AuraInput>& out);
// Whether the player sees the unit's helpful auras.
[[nodiscard]] bool buffs_visible_on(const ObjectFields& unit, const ObjectFields* player,
                                    const target::relations::Factions* factions, const net::Reputations& reputations,
                                    const FieldsLookup& lookup);
// The party and raid parts of the token table.
void fill_group(UnitGuids& guids, const ui_party::GroupState& group, const FieldsLookup& lookup);

}  // namespace quarnel_app::ui_aura::units
