// The local player's death as the interface sees it: the death state pushed into the script host
// each frame with the death events it fires, the interface's death verbs turned into client
// commands, and the world's ghost look. The step cores are pure so the event ladder can be pinned
// without a session; the systems only gather their inputs.
//
// Systems: end_session_death_feed, feed_death (UiFeed), drain_death (after UiInput),
// drive_death_look.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::death {

namespace qnet = ::quarnel_app::net;

// The player releases automatically this long after dying.
inline constexpr double kAutoReleaseSecs = 360.0;
// A spirit healer this close (squared yards) counts as in range.
inline constexpr float kHealerRangeSq = 30.864693f;
// A ghost this close (squared yards) to the corpse location may reclaim it.
inline constexpr float kCorpseRangeSq = 1600.0f;

inline constexpr uint8_t kUnknown = 2;
enum class CorpseRange : uint8_t { Out = 0, In = 1, Instance = 2, None = 255 };

// What was announced to one interpreter; a reloaded interface hears the current state again.
struct DeathAnnounced {
    uint64_t guid = 0;
    uint8_t dead = kUnknown;
    uint8_t ghost = 0;
    uint32_t reclaim_count = 0, resurrect_count = 0, healer_count = 0;
    CorpseRange range = CorpseRange::None;
    std::optional<uint64_t> interpreter{};
};

struct DeathFeedState {
    std::optional<double> death_time{};  // real-time seconds when first seen as a corpse
    uint64_t last_guid = 0;
    uint8_t last_dead = kUnknown;
    uint8_t last_ghost = 0;
    DeathAnnounced announced;
};

// The player's own way back to life.
struct SelfRes {
    enum class Kind : uint8_t { None, Spell, Item } kind = Kind::None;
    std::string name{};
    uint32_t spell = 0;
    uint64_t item_guid = 0;
    uint32_t item_id = 0;
    uint8_t bag = 0, slot = 0;
};

// One frame's facts about the self player, gathered by the system.
struct FeedInputs {
    double now = 0.0;
    uint64_t self = 0;
    bool dead = false, ghost = false, release_running = false;
    uint32_t level = 0;
    std::optional<uint32_t> next_level_xp{};
    glm::vec3 player_position{0.0f};             // engine axes
    std::optional<glm::vec3> healer_position{};    // engine axes; none without a confirmation or its entity
    std::optional<uint32_t> current_map{};
    std::optional<std::string> resurrect_name{};   // the caster's name once it is known
    quarnel_ui::strings::Lookup globals{};         // the interface's global strings; none: no sickness text
    std::optional<std::string> self_res_name{};
    uint64_t interpreter = 0;
};

struct UiEvent {
    std::string name{};
    std::vector<UiEventArg> args{};
    bool operator==(const UiEvent&) const = default;
};

struct FeedOutputs {
    UiDeathState state;
    bool corpse_query = false;
    std::vector<UiEvent> events;
};

// The minutes of resurrection sickness at a level; 0 below level 11.
uint32_t sickness_minutes(uint32_t level);
// The corpse range of a ghost, from the corpse location of `net`.
CorpseRange corpse_range(const DeathNet& net, bool ghost, std::optional<uint32_t> current_map, glm::vec3 player);
// One frame of the feed: the state for the interface, whether the corpse is to be queried, and the
// events to fire in order; `state` carries the memory between frames.
FeedOutputs feed_step(const FeedInputs& in, const DeathNet& net, DeathFeedState& state);

// Where the self-resurrection option is looked for: the spell names, the carried items and their
// templates (a template not cached yet is asked for through `commands`).
struct SelfResSources {
    const quarnel_formats::spells::SpellCatalog* spells = nullptr;
    const qnet::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    qnet::NetCommands* commands = nullptr;
};

// The self-resurrection option of a dead player: the self-resurrection spell (named by the spell
// table, "UNKNOWN" when it lacks the spell), else the first carried item whose use casts a spell
// that resurrects its caster.
SelfRes resolve_self_res(const qnet::ObjectFields& me, const SelfResSources& from);

// The corpse reclaimed by the retrieve verb: the own corpse when known, else 0.
uint64_t reclaim_target(const DeathNet& net, const qnet::OwnCorpse* own);

using SelfPlayerQuery = engine::Query<const qnet::ObjectStore&, const engine::Transform&, engine::With<qnet::SelfPlayer>>;

void end_session_death_feed(engine::MessageReader<qnet::DisconnectedMessage> ended, engine::ResMut<DeathFeedState> state);
void feed_death(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, SelfPlayerQuery me,
                engine::Res<qnet::SelfGuid> self, engine::Res<DeathNet> net, engine::Res<engine::RealTime> time,
                engine::Option<engine::Res<names::NameCache>> names, engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                engine::Res<qnet::GuidIndex> index, engine::Query<const engine::Transform&> transforms,
                engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map, engine::Res<qnet::NetStatus> status,
                engine::ResMut<DeathFeedState> state, engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::Res<items::Items>> items, engine::Query<const qnet::ObjectStore&> stores,
                engine::Query<engine::Entity, engine::With<qnet::SelfPlayer>> self_entity);
// Exclusive: the self-resurrection of an item is an item use; one that its use would bind waits
// for the player's confirmation, which the items module's drain carries out.
void drain_death(engine::World& world);
void drive_death_look(engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> me,
                      engine::ResMut<quarnel_world::ffx_glow::FfxDeathFade> fade);

// The death feature: the server's death news (net.hpp), the feed and verbs for the interface, the
// ghost look.
struct DeathPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::death::DeathPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::death
