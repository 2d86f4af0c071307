// The bridge's outbound side: each frame the outbox, the chat lines the chat windows collected and
// the interface events the script host tapped are taken; while a harness is attached they are
// emitted with the change notifications of the session state, the map and the zone, and a frame
// snapshot of the world around the player follows at the configured rate.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tools/webbridge/bridge.hpp"
#include "quarnel_app/tools/webbridge/snapshot.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::area {
struct ZoneInfo;
}
namespace quarnel_app::ui_chat::frames {
struct ChatWindows;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::webbridge {

// The own character: its store, its movement and whether it rides.
using OwnQuery = engine::Query<const net::ObjectStore&, engine::Opt<const creature_anim::MovementState>,
                               engine::Opt<const entities::mount::MountChild>, engine::With<net::SelfPlayer>>;
// Every other replicated entity with a body.
using OthersQuery =
    engine::Query<const net::Guid&, const net::NetEntity&, const engine::Transform&, engine::Opt<const net::ObjectStore>,
                  engine::Opt<const creature_anim::MovementState>, engine::Without<net::SelfPlayer>>;

// What the frame reads of the game, all read-only; every resource may be absent.
struct BridgeReadout {
    engine::Option<engine::Res<engine::State<char_select::ClientState>>> state;
    engine::Option<engine::Res<net::NetStatus>> net;
    engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map;
    engine::Option<engine::Res<engine::FrameTime>> time;
    engine::Option<engine::Res<player::Player>> player;
    engine::Option<engine::Res<net::SelfGuid>> self_guid;
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<target::Hovered>> hovered;
    engine::Option<engine::Res<spell::inflight::PendingCast>> pending_cast;
    engine::Option<engine::Res<spell::inflight::ActiveChannel>> channel;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> classes;
    OwnQuery own;
    OthersQuery others;
    using bundle = engine::Bundle<decltype(state), decltype(net), decltype(map), decltype(time), decltype(player),
                                  decltype(self_guid), decltype(selection), decltype(hovered), decltype(pending_cast),
                                  decltype(channel), decltype(names), decltype(factions), decltype(reputations),
                                  decltype(classes), OwnQuery, OthersQuery>;

    [[nodiscard]] snapshot::RowTables tables() const;
    // One replicated entity's record (see snapshot::unit_row).
    [[nodiscard]] PlainValue unit_row(uint64_t guid, const net::NetEntity& entity, const engine::Transform& transform,
                                      const net::ObjectStore* store, const creature_anim::MovementState* movement,
                                      const net::ObjectStore* own_store, float distance) const;
};

// "login", "charselect", "charcreate", "inworld".
std::string_view state_name(char_select::ClientState state);
// A chat event name without its "CHAT_MSG_" prefix, or the whole name when it has none.
std::string_view chat_kind_text(std::string_view event_name);
// A facing reduced into [0, 2π).
double reduced_facing(float facing);

// What one frame hands the sink, in order: the events, then the snapshot if one is due.
struct FrameOutput {
    std::vector<std::pair<std::string, PlainValue>> events;
    std::optional<PlainValue> frame;
};

// The frame's inputs besides the readout: the zone and whether it changed since the last run, and
// whether a map change was pending.
struct FrameNews {
    const area::ZoneInfo* zone = nullptr;
    bool zone_changed = false;
    bool map_changed = false;
};

// One frame of the outbound side, without the sink: takes the outbox, the collected chat events
// and the tapped interface events, and returns what to emit (nothing while detached).
FrameOutput publish(const BridgeReadout& readout, const BridgeConfig& config, BridgeMemo& memo, BridgeOutbox& outbox,
                    quarnel_ui::script::UiScript* host, ui_chat::frames::ChatWindows* chat, const FrameNews& news);

// The frame snapshot alone (steps after the throttle): `seq` is the memo's, already counted.
PlainValue build_frame(const BridgeReadout& readout, const BridgeConfig& config, const BridgeMemo& memo,
                       const area::ZoneInfo* zone);

using HostParam = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using ChatParam = engine::Option<engine::ResMut<ui_chat::frames::ChatWindows>>;
using ZoneParam = engine::Option<engine::Res<area::ZoneInfo>>;
using MapChanges = engine::Option<engine::MessageReader<quarnel_world::terrain::MapChange>>;

// The system's work short of the sink: reads the pending map changes and whether the zone changed
// since the last run, then `publish`.
FrameOutput collect_frame(const BridgeReadout& readout, const BridgeConfig& config, engine::ResMut<BridgeMemo>& memo,
                          engine::ResMut<BridgeOutbox>& outbox, HostParam& host, ChatParam& chat, const ZoneParam& zone,
                          MapChanges& map_changes);

// The system, in BridgeOut: collect_frame, then every event and the frame to the sink.
void publish_frame(BridgeReadout readout, engine::Res<BridgeConfig> config, engine::ResMut<BridgeMemo> memo,
                   engine::ResMut<BridgeOutbox> outbox, HostParam host, ChatParam chat, ZoneParam zone,
                   MapChanges map_changes);

}  // namespace quarnel_app::webbridge
