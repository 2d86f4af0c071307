// The approach walk: a click on a unit or game object beyond its reach walks the player there so the
// click's action (talk, loot, use, skin) can run on arrival. Each frame `steer_approach` turns the
// player toward the target and raises `auto_forward`; on arrival the verb and target are recorded
// for the click dispatch. Purely local: nothing is sent until the interaction itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::player::approach {

enum class ApproachVerb : uint8_t { Talk = 0, Loot = 1, Use = 2, Skin = 3 };
std::string_view name(ApproachVerb verb);

enum class ApproachState : uint32_t { Approaching = 0, Turning = 1, Idle = 2 };

// What `AutoMove::start` answers.
inline constexpr uint8_t kStartRefused = 0;
inline constexpr uint8_t kStartTooFar = 1;  // the click dispatch raises "ERR_AUTOFOLLOW_TOO_FAR"
inline constexpr uint8_t kStartStarted = 2;

// Target classes the click dispatch passes with the verb.
inline constexpr uint8_t kTalkUnit = 0;
inline constexpr uint8_t kUnit = 1;
inline constexpr uint8_t kCorpse = 2;
inline constexpr uint8_t kGameObject = 3;

struct Approach {
    ApproachState state = ApproachState::Idle;
    float turn_rate = 0;  // chosen at the first turn
    uint64_t target = 0;
    float reach = 0;
    glm::vec3 last_position{0.0f};
    bool aligned = false;
    bool drove = false;
    ApproachVerb verb = ApproachVerb::Talk;
    // The last arrival, for the click dispatch to carry out.
    std::optional<ApproachVerb> arrival_verb;
    uint64_t arrival_target = 0;
    bool auto_interact = false;  // the AutoInteract setting

    [[nodiscard]] bool idle() const { return state == ApproachState::Idle; }
    void reset() { state = ApproachState::Idle; }
};

// Whether the verb may act on the target class.
bool fits(ApproachVerb verb, uint8_t target_class);

// The self player as `start` and `can_auto_interact` see it: its GUID and store.
struct SelfFacts {
    uint64_t guid = 0;
    const net::ObjectStore* store = nullptr;
};

struct StartResult {
    uint8_t answer = kStartRefused;
    bool stand_up = false;  // the player sits or kneels: ask to stand
};
StartResult start(Approach& approach, follow::FollowState& follow, const Player& player,
                  std::optional<SelfFacts> self, ApproachVerb verb, uint64_t target, uint8_t target_class,
                  glm::vec3 target_position, float reach);

bool can_auto_interact(bool auto_interact, const net::ObjectStore* self_store, const Player& player);

// The approach's parameter for the click dispatch.
struct AutoMove {
    engine::Query<const net::Guid&, const net::ObjectStore&, engine::With<net::SelfPlayer>> self;
    engine::ResMut<Approach> approach;
    engine::ResMut<follow::FollowState> follow;
    engine::ResMut<Player> player;
    engine::MessageWriter<StandStateRequest> stand;
    using bundle = engine::Bundle<decltype(self), decltype(approach), decltype(follow), decltype(player),
                                  decltype(stand)>;

    uint8_t start(ApproachVerb verb, uint64_t target, uint8_t target_class, glm::vec3 target_position, float reach);
    [[nodiscard]] bool can_auto_interact() const;

private:
    [[nodiscard]] std::optional<SelfFacts> self_facts() const;
};

// What one frame of the walk reads.
struct ApproachFrame {
    float dt = 0;
    float speed = 0;  // the body's current movement speed
    bool cancels = false;
    std::optional<glm::vec3> target;  // none: gone
    bool target_is_unit = false;
    bool target_taxi = false;
    bool target_dead = false;
};
void steer(Approach& approach, Player& player, const ApproachFrame& frame);

// The body's current speed from its speeds and the movement flags (0 without a direction bit).
float current_speed(const net::UnitSpeeds& speeds, uint32_t move_flags);

void steer_approach(engine::Option<engine::Res<engine::FrameTime>> time, engine::Res<net::GuidIndex> index,
                    engine::Query<const net::UnitSpeeds&, engine::With<net::Embodied>> speeds,
                    engine::Query<const engine::Transform&, engine::Opt<const net::ObjectStore>,
                                  engine::Opt<const net::NetEntity>>
                        targets,
                    follow::FollowInput input, engine::ResMut<Approach> approach, engine::ResMut<Player> player);

// The AutoInteract setting (names compared without regard to case).
void apply_cvar(std::string_view name, std::string_view value, Approach& approach);
void on_cvar(engine::Trigger<cvars::CvarChanged> event, engine::ResMut<Approach> approach);

// Inserts `Approach` (idle, no arrival, auto interact off) and registers the settings observer.
void plugin(engine::App& app);

}  // namespace quarnel_app::player::approach
