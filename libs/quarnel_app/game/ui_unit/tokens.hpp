// The interface's unit tokens ("player", "pet", "target", "mouseover", "party2", "raidpet17",
// "targettarget" …) turned into the replicated unit they stand for, read afresh from the frame's
// state on every call: the GUID index, the local player, the selection, what the mouse hovers, the
// group roster and the pet bar. The script host's grammar parses the text; a token that names
// nothing gives nothing, never an error. Beside it the stricter lookup of another player for the
// requests that address players only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"

namespace quarnel_app::ui_unit {

// A resolved unit: its entity and its GUID.
using TokenUnit = std::pair<engine::Entity, uint64_t>;

// The GUID of another player that the text names, compared byte for byte (lower case only):
// "target" while a player is selected, or "party" with a number 1-4 (an optional plus sign, then
// digits), the member at that place among the roster members of the player's own sub-group.
// Anything else, "player" included, names nobody.
[[nodiscard]] std::optional<uint64_t> player_token_guid(std::string_view token, const target::Selection& selection,
                                                        const ui_party::GroupState* group);

struct UnitTokens {
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::Res<ui_pet::PetBar>> pets;
    engine::Option<engine::Res<target::Hovered>> hovered;
    engine::Option<engine::Res<target::HoveredObject>> hovered_object;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Query<const net::ObjectStore&> stores;
    engine::Query<engine::Entity, const net::Guid&, engine::With<net::SelfPlayer>> self;
    using bundle = engine::Bundle<decltype(index), decltype(pets), decltype(hovered), decltype(hovered_object),
                                  decltype(group), decltype(stores), decltype(self)>;

    // The local player's entity and GUID; none before the player exists.
    [[nodiscard]] std::optional<TokenUnit> me() const;
    // The entity the GUID index holds for the GUID.
    [[nodiscard]] std::optional<TokenUnit> held(uint64_t guid) const;
    // A group member's pet, from the owner's fields while the owner is in view, else from the
    // member statistics (a party pet only while its owner is online); the pet must be in view.
    [[nodiscard]] std::optional<TokenUnit> pet_of(uint64_t owner, bool raid) const;
    // The unit the token names, letters compared without regard to case; "npc" names nothing here
    // (the interaction NPC is fed under its own token).
    [[nodiscard]] std::optional<TokenUnit> resolve(std::string_view token, const target::Selection& selection) const;

private:
    [[nodiscard]] const net::ObjectFields* fields_of(engine::Entity entity) const;
    // The GUID of the member of the player's own sub-group at that place, or of the raid member at
    // that place in raid order (the player first).
    [[nodiscard]] std::optional<uint64_t> party_member(uint32_t index) const;
    [[nodiscard]] std::optional<uint64_t> raid_member(uint32_t index) const;
};

}  // namespace quarnel_app::ui_unit
