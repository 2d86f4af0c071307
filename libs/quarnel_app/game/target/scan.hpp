// Choosing targets without a click: tab targeting (nearest-first over the units within 41 yards,
// on-screen ones preferred, not repeating a pick of the last four seconds), the one commit that
// makes an object the selection, the attack request's pick, the auto-selection of whoever swings
// at a player with nothing selected, the memory of the last attackable target, and the creature
// types that keep critters out of tab targeting.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::target::scan {

inline constexpr float kRange = 41.0f;
inline constexpr double kForgetSeconds = 4.0;
inline constexpr float kFightingMeBonus = 3.0f;

enum class ScanSide : uint8_t { Enemy = 0, Friend = 1, Party = 2, Raid = 3 };
std::string_view side_name(ScanSide side);

struct Candidate {
    engine::Entity entity;
    uint64_t guid = 0;
    float score = 0;  // lower is better
    bool on_screen = false;
};

// The picks of the last scans, oldest first, and the side they were made for (255 before any).
struct TabHistory {
    std::vector<std::pair<uint64_t, double>> entries;
    uint8_t side = 255;
};

// The last selected target that could be attacked.
struct LastEnemy {
    std::optional<uint64_t> guid;
    bool operator==(const LastEnemy&) const = default;
};

// CreatureType.dbc's flags; absent when the table could not be read (critters then stay tab-able).
struct CreatureTypes {
    quarnel_formats::creature_types::CreatureTypeFlags flags;
};

// On screen first, then ascending score; equal keys keep their order.
void candidate_order(std::vector<Candidate>& candidates);

// What a scan reads.
struct TargetScan {
    engine::Query<engine::Entity, const net::NetEntity&, const net::Guid&, const engine::Transform&,
                  engine::Opt<const net::ObjectStore>, engine::Without<net::SelfPlayer>>
        objects;
    engine::Query<engine::Entity, const engine::Transform&, engine::Opt<const net::ObjectStore>,
                  engine::Opt<const net::Guid>, engine::With<net::SelfPlayer>>
        player;
    engine::Query<const engine::Camera&, const engine::Projection&, const engine::Transform&,
                  engine::With<quarnel_world::view::WorldCamera>>
        cameras;
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows;
    engine::Option<engine::Res<relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<CreatureTypes>> creature_types;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::ResMut<TabHistory> history;
    engine::Res<engine::FrameTime> time;
    using bundle = engine::Bundle<decltype(objects), decltype(player), decltype(cameras), decltype(windows),
                                  decltype(factions), decltype(reputations), decltype(group), decltype(names),
                                  decltype(creature_types), decltype(index), decltype(history), decltype(time)>;

    // An object's update fields by GUID, through the GUID index.
    [[nodiscard]] const net::ObjectFields* store_of(uint64_t guid) const;
};

// The two answers of a commit: whether the selection changed, and whether the commit itself carried
// the melee swing over to the new target.
struct Commit {
    bool changed = false;
    bool swing_taken = false;
};

// Ends the selection: drops it, releasing a loot window tied to it, telling the server, and ending
// the swing (and a next-swing spell waiting on it) when asked.
void clear(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack);
// Ends the selection as `clear` does after remembering it as the previous target.
void deselect(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack);

// Makes `guid` the selection (the one way clicks, names and tab targeting select).
Commit commit(Selection& selection, creature_anim::AttackSeam& seam, engine::Entity entity, uint64_t guid,
              const net::ObjectFields* fields, bool engaged, std::optional<uint64_t> self, bool keep_swing);

// Tab targeting; changes the selection at most once.
void cycle(ScanSide side, bool reverse, double now, TargetScan& scan, Selection& selection,
           creature_anim::AttackSeam& seam, bool engaged);

// True when QUARNEL_TAB_TRACE is present, whatever its value; read once.
bool tab_trace_on();

}  // namespace quarnel_app::target::scan

namespace quarnel_app::target {

// Whom an attack request hits.
struct AttackPick {
    engine::Query<const engine::Transform&, engine::Opt<const net::Guid>, engine::With<net::SelfPlayer>> player;
    engine::Query<engine::Entity, engine::With<creature_anim::Engaged, net::SelfPlayer>> engaged_players;
    using bundle = engine::Bundle<decltype(player), decltype(engaged_players)>;

    // Whether any player entity is in melee auto-attack.
    [[nodiscard]] bool engaged() const;
    std::optional<uint64_t> target(std::optional<uint64_t> explicit_guid, Selection& selection,
                                   scan::TargetScan& scan, creature_anim::AttackSeam& seam,
                                   ui_action::UiErrorKeys& errors);
};

}  // namespace quarnel_app::target

namespace quarnel_app::target::scan {

void auto_acquire_attacker(engine::MessageReader<creature_anim::SwingMessage> swings, engine::ResMut<Selection> selection,
                           engine::Query<engine::Entity, engine::With<net::SelfPlayer>> players,
                           engine::Query<const net::Guid&, engine::Opt<const net::ObjectStore>> attackers,
                           engine::Option<engine::Res<net::SelfGuid>> self, creature_anim::AttackSeam seam);
void remember_last_enemy(engine::Res<Selection> selection, engine::ResMut<LastEnemy> last,
                         engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> players,
                         engine::Query<const net::ObjectStore&> stores,
                         engine::Option<engine::Res<relations::Factions>> factions,
                         engine::Option<engine::Res<net::Reputations>> reputations);
void load_creature_types(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::target::scan
