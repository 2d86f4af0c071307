// Interface unit tokens ("target", "party1" … "party4", "player") as the targeting requests resolve
// them. Only the tokens those requests use so far are known; any other names nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_party/group_state.hpp"

namespace quarnel_app::ui_party {

// The GUID a token names through the selection and the group: "target", or "partyN", the N-th of the
// first four other members of the player's sub-group.
std::optional<uint64_t> player_token_guid(std::string_view token, const target::Selection& selection,
                                          const GroupState* group);

struct UnitTokens {
    engine::Option<engine::Res<GroupState>> group;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::Res<net::SelfGuid>> self;
    using bundle = engine::Bundle<decltype(group), decltype(index), decltype(self)>;

    // The streamed entity and GUID a token names ("player" is the player himself).
    [[nodiscard]] std::optional<std::pair<engine::Entity, uint64_t>> resolve(std::string_view token,
                                                                           const target::Selection& selection) const;
};

}  // namespace quarnel_app::ui_party
