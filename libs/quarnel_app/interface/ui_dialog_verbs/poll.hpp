// Keeps the area spirit healer in step with where the ghost stands: the guide within 20 yards is
// held and asked for its resurrection time; a held guide is let go beyond 22 yards, when it stops
// being replicated, or when the player is no longer a ghost.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"

namespace quarnel_app::ui_dialog_verbs {

inline constexpr float kPickYards = 20.0f, kKeepYards = 22.0f;
inline constexpr uint32_t kSpiritGuideNpcFlag = 0x40;

struct SpiritHealerWorld {
    engine::Query<const ::quarnel_app::net::ObjectStore&, const engine::Transform&,
                  engine::With<::quarnel_app::net::SelfPlayer>>
        player;
    engine::Query<engine::Entity, const ::quarnel_app::net::Guid&, const ::quarnel_app::net::NetEntity&,
                  const ::quarnel_app::net::ObjectStore&, const engine::Transform&,
                  engine::Without<::quarnel_app::net::SelfPlayer>>
        others;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Option<engine::Res<::quarnel_app::net::Reputations>> reputations;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    using bundle = engine::Bundle<decltype(player), decltype(others), decltype(factions), decltype(reputations),
                                  decltype(index)>;
};

// The ghost talked to a spirit guide: it becomes the held guide (a known time of the one held before
// is forgotten, with the out-of-range event and the aura cancel) and is asked for its time.
void click_spirit_guide(ScriptHost& vm, engine::ResMut<AreaSpiritHealer>& healer,
                        ::quarnel_app::net::NetCommands* out, uint64_t guide);

void poll_area_spirit_healer(ScriptHost vm, engine::ResMut<AreaSpiritHealer> healer, SpiritHealerWorld world,
                             Commands commands);

}  // namespace quarnel_app::ui_dialog_verbs
