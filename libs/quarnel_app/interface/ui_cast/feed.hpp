// The cast-bar feed: once a frame, whether the player counts as casting goes to the script host, and
// the queued cast-bar edges become the interface's cast events in the order they arrived. The bar's
// fill, flash and fade are the interface scripts' own; the game side only hands over the edges with
// their millisecond values.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/ui_cast/edges.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::ui_cast {

using Instant = std::chrono::steady_clock::time_point;

// AttributesEx3 0x4: the cast bar shows no name for the spell.
inline constexpr uint32_t kHidesCastName = 0x00000004;
// AttributesEx3 0x2000: the spell's channel shows no bar.
inline constexpr uint32_t kNoChannelBar = 0x00002000;
// AttributesEx 0x20000000: the channel bar shows the spell's name instead of "CHANNELING".
inline constexpr uint32_t kChannelNamed = 0x20000000;

// What says whether the player is casting: the cast in flight, the next-swing spell, the running
// auto-repeat and the cast on the player's own unit.
struct CastingFacts {
    engine::Res<spell::inflight::PendingCast> pending;
    engine::Res<spell::inflight::QueuedMeleeSpell> queued;
    engine::Res<spell::inflight::AutoRepeatActive> auto_repeat;
    engine::Option<engine::Res<net::SelfGuid>> self;
    engine::Option<engine::Res<net::GuidIndex>> guids;
    engine::Query<const creature_anim::Casting&> casting;
    using bundle = engine::Bundle<decltype(pending), decltype(queued), decltype(auto_repeat), decltype(self),
                                  decltype(guids), decltype(casting)>;

    [[nodiscard]] bool player_casting(Instant now) const;
};

// One interface event with its arguments.
struct BarEvent {
    std::string name;
    std::vector<quarnel_ui::script::types::ScriptValue> args;
    bool operator==(const BarEvent&) const = default;
};

// The event an edge fires; none for a channel start that shows no bar (no duration, no spell table,
// no row, or a spell whose channel hides the bar). The channel label is read from the interface's
// globals only when a channel bar starts.
[[nodiscard]] std::optional<BarEvent> edge_event(const CastBarEdge& edge, const ui_action::Spells* spells,
                                                 const quarnel_ui::script::UiScript& host);

// Without a script host nothing happens and the edges stay queued. Otherwise the casting flag is set
// and every queued edge fires its event, oldest first, leaving the queue empty.
void feed_cast_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                   engine::ResMut<CastBarFeed> feed, engine::Option<engine::Res<ui_action::Spells>> spells,
                   CastingFacts facts);

}  // namespace quarnel_app::ui_cast
