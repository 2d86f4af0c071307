// The steps of the per-frame animation driver, one function each (or one for a few steps that share
// their state), in the order `drive_animations` calls them. The driver gathers the frame's requests
// and each unit's inputs once; every step then works on those and on the unit's own records, so a
// test can run any step alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/oneshot.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::net::motion {
namespace facing {
struct FacingStep;
struct InteractNpc;
}  // namespace facing
namespace modes {
struct UnitMoveModes;
}
namespace remote {
struct RemoteMotion;
}
namespace spline {
struct Spline;
}
}  // namespace quarnel_app::net::motion
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::ui_loot {
struct LootKneel;
}

namespace quarnel_app::creature_anim::driver {

inline constexpr engine::log::Target kLog{"quarnel_app::creature_anim::driver"};

using ObjectFields = quarnel_app::net::ObjectFields;

// ---- gathering ---------------------------------------------------------------------------------

// One one-shot request: a swing (by its hit info) or an emote's animation, with its play order.
struct Request {
    bool swing = false;
    uint32_t hit_info = 0;
    uint16_t id = 0;
    bool armed = false;
    uint64_t seq = 0;
};

// The frame's requests by unit, read from the messages before any unit is driven.
struct FrameRequests {
    std::unordered_map<engine::Entity, std::vector<Request>> oneshots;
    // (a wound message came, the hit info of the impact).
    std::unordered_map<engine::Entity, std::pair<bool, uint32_t>> wounds;
    std::unordered_map<engine::Entity, uint32_t> defenses;  // the victim state
    std::unordered_set<engine::Entity> slowed;
    std::unordered_map<engine::Entity, uint16_t> recomputes;
    std::unordered_map<engine::Entity, std::pair<uint8_t, bool>> sheaths;  // (state, ceremony)
};

// Reads every message the driver takes, in a fixed order, and hands the riders' mount poses on
// (`data`: the animation data the mounts' ids resolve through, if loaded).
FrameRequests gather_requests(engine::World& w, DriveMemory& mem, const play::Catalog* data);
// A mounted rider's mount poses play on its mount model as well; an armed pose the mount already
// shows (its overlay, or its base id resolved through `data`) is not asked again.
void pass_mount_poses(const engine::World& w, std::unordered_map<engine::Entity, std::vector<Request>>& oneshots,
                      const play::Catalog* data);

// The resources every unit of the frame reads.
struct FrameResources {
    const play::Catalog* data = nullptr;
    const quarnel_formats::emotes::EmoteSoundCatalog* emotes = nullptr;
    const names::NameCache* names = nullptr;
    const quarnel_app::net::motion::facing::InteractNpc* interact = nullptr;
    const ui_loot::LootKneel* kneel = nullptr;
    float dt = 0;
    play::Rng* rng = nullptr;  // the driver does nothing without it
};
FrameResources gather_resources(engine::World& w);

// What one unit's frame reads from the world. A mount model moves as its rider does: the movement
// inputs come from the rider, the rest from the unit itself.
struct UnitInputs {
    const MountBody* mount_body = nullptr;
    engine::Entity src;  // whose movement the unit shows
    const MovementState* own = nullptr;
    const quarnel_app::net::motion::remote::RemoteMotion* remote = nullptr;
    const quarnel_app::net::motion::spline::Spline* spline = nullptr;
    const quarnel_app::net::motion::facing::FacingStep* facing = nullptr;
    const quarnel_app::net::motion::modes::UnitMoveModes* modes = nullptr;
    bool swimming = false;
    bool self = false;
    std::string_view label;  // "mount " for a mount model
    float scale = 1.0f;      // a mount model's times its rider's
    float walk = kDefaultWalkSpeed;
    const ObjectFields* fields = nullptr;
    const Wielded* wielded = nullptr;
    const CastHold* cast = nullptr;
    bool engaged = false;
};
UnitInputs gather_unit(const engine::World& w, engine::Entity e);

// ---- the steps, in order -----------------------------------------------------------------------

// 2. The update fields: death and the mount display, which the driver keeps.
struct FieldUpdate {
    bool dead = false;
    uint32_t mount_display = 0;
    uint32_t old_mount = 0;
    [[nodiscard]] bool mounted() const { return mount_display != 0; }
    [[nodiscard]] bool mount_changed() const { return mount_display != old_mount; }
};
FieldUpdate update_fields(AnimDriver& d, const ObjectFields* fields);

// 3. The merged movement state; a rider stands.
MovementState merged_state(const UnitInputs& in, bool mounted, std::vector<std::array<float, 3>>& path_buffer);

// 4. Jump tracking: the jump flag and the vertical speed against the last frame's.
struct JumpTrack {
    bool jumping = false;
    bool was_jumping = false;
    bool lift_crossed = false;  // the vertical speed rose past the lift threshold this frame
};
JumpTrack track_jump(AnimDriver& d, const MovementState& state);

// 5. Cost accounting: a unit is resting when nothing about it can change this frame.
bool unit_is_resting(const AnimDriver& d, engine::Entity e, const FrameRequests& requests, const FieldUpdate& fields,
                     bool cast, bool newly_attached, bool moving, const JumpTrack& jump);

// 6. Airborne; the lift latch is taken when the jump starts or the lift crosses.
bool track_airborne(AnimDriver& d, const MovementState& state, const JumpTrack& jump);

// 7. Turning in place marks the state with the turn's direction.
void turn_in_place(MovementState& state, const quarnel_app::net::motion::facing::FacingStep* facing, bool moving,
                   bool engaged, bool cast);

// 8. Whether the base may pick variations: not while casting, engaged, or on a steady id (attacks,
// ready stances, the held spell stances).
bool may_vary(const AnimDriver& d, const play::Anims& anims, const play::Catalog* data, bool cast, bool engaged);

// 9. The dead hold their death pose and nothing else; a unit streamed in dead starts at its end.
void hold_death_pose(engine::Entity e, AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                     const play::Anims& anims, const play::Catalog* data, play::Rng& rng, const ObjectFields& fields);

// 10. Mounting and dismounting end a swing and a full-body wound and let the gait choose afresh.
void apply_mount_change(AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                        const play::Anims& anims, const play::Catalog* data, play::Rng& rng, bool mounted);

// 11. The special the unit wants (jump, fall, a posture), and whether it kneels to loot.
struct WantedSpecial {
    std::optional<Special> wanted;
    bool looting = false;
};
WantedSpecial wanted_special(const AnimDriver& d, const MovementState& state, const ObjectFields* fields, bool self,
                             const ui_loot::LootKneel* kneel, bool mounted, bool moving, bool jumping);

// 12. A sheath state the server changed replaces the shown one.
void take_server_sheath(AnimDriver& d, const ObjectFields* fields);

// 13. A requested sheath state: shown at once, sent for the local player, with the ceremony when
// asked. A rider only sheathes.
void apply_sheath_request(engine::World& w, engine::Commands& commands, engine::Entity e, AnimDriver& d,
                          play::AnimationPlayer& player, const play::Anims& anims, const Wielded* wielded,
                          const play::Catalog* data, bool self, bool mounted, std::pair<uint8_t, bool> request);
void advance_ceremony(engine::Commands& commands, engine::Entity e, AnimDriver& d, play::AnimationPlayer& player,
                      const play::Anims& anims, const Wielded* wielded, const play::Catalog* data,
                      std::vector<SheathSwapMessage>& sheath_swaps);

// 14. Creatures whose template says they never show wounds.
bool never_shows_wounds(const names::NameCache* names, const ObjectFields* fields);

// 15. The defence animation of the frame's victim state; a parry shows nowhere on such creatures.
std::optional<uint16_t> defense_for(engine::Entity e, std::optional<uint32_t> victim_state, bool no_wound,
                                    const Wielded* wielded);

// 16. The one-shot list in the order the requests were made, swings turned into their attacks and
// the defence last; the unarmed show their fists for the two armed emotes.
void order_requests(engine::Entity e, std::vector<Request>* requests, std::optional<uint16_t> defense,
                    const Wielded* wielded, std::vector<std::pair<uint16_t, bool>>& list);

// 20. A new special cancels the waiting attack.
void note_special(AnimDriver& d, const std::optional<Special>& wanted);

// 21. A loop that played its drawn repeats rolls again (a special) or lets the gait choose.
void finish_drawn_repeats(AnimDriver& d, play::AnimationTransitions& tr, play::AnimationPlayer& player,
                          const play::Anims& anims, bool vary, play::Rng& rng);

// 22. A recompute request resets the mode unless the unit shows that animation or holds a special.
void apply_recompute(AnimDriver& d, const play::AnimationTransitions& tr, const play::Anims& anims, uint16_t anim);

// 23. NPC interaction: the hold that keeps the base while the partner talks, and its end.
void track_interaction(AnimDriver& d, const quarnel_app::net::motion::facing::InteractNpc* interact,
                       const quarnel_app::net::Guid* guid, uint32_t flags, bool airborne);

// 24. What the base mode machine works from this frame.
struct ModeFacts {
    const MovementState& state;
    const WantedSpecial& wanted;
    bool moving = false, vary = false, mounted = false, airborne = false, auto_repeat = false;
};
mode::ModeInputs base_mode_inputs(engine::Entity e, const UnitInputs& in, const FrameResources& res,
                                  const play::Anims& anims, const AnimDriver& d, const ModeFacts& facts);

// 28. The local player's state trace, written when it changed.
void trace_state(DriveMemory& mem, engine::Entity e, const AnimDriver& d, const play::AnimationTransitions& tr,
                 const play::Anims& anims, std::string_view label, const std::optional<Special>& wanted,
                 const MovementState& state, float scale);

// 29. What changed this frame, and the wound that gives its bones back.
void note_what_played(engine::Entity e, AnimDriver& d, play::AnimationPlayer& player, const UnitFrame& u,
                      bool cast_started, const Mode& start_mode, std::optional<uint16_t> start_gait);

// 30. The wound of the frame's impact, refused on creatures without wounds and under a rate aura.
void trigger_wound(const engine::World& w, engine::Entity e, AnimDriver& d, play::AnimationPlayer& player,
                   const play::Anims& anims, const play::Catalog* data, play::Rng& rng,
                   std::pair<bool, uint32_t> wound, bool engaged, bool no_wound, const MovementState& state,
                   bool mounted);

// 31. The sheath state the animation asks for; a ranged cast keeps the bow drawn.
void reconcile_sheath_state(engine::World& w, engine::Entity e, AnimDriver& d, const play::Anims& anims,
                            const play::Catalog* data, const UnitFrame& u, bool cast_started, const CastHold* cast,
                            bool engaged, bool self, bool mounted);

// 32. The drawn bow goes with the ranged stance, and its latch with movement.
void drop_drawn_bow(engine::Commands& commands, engine::Entity e, uint8_t start_sheath, uint8_t sheath,
                    uint32_t flags, bool latched);

}  // namespace quarnel_app::creature_anim::driver
