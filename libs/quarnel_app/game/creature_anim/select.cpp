/*
 * Turns a unit's movement, stance and equipment into animation choices through fixed id tables and
 * ordered tests, where the first test that matches decides. unify reduces the possible movement
 * sources to one MovementState, the type that claimed_candidates and base_candidates read to pick
 * a candidate list. The routing functions look a single animation id up in the range tables, and
 * the rate and weight functions are plain arithmetic. Nothing is kept between calls, so results
 * depend on the arguments and the constant tables alone; reordering the tests changes which
 * animation wins.
 */
#include "quarnel_app/game/creature_anim/select.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_assets/model/anims/anims.hpp"

namespace quarnel_app::creature_anim::select {

namespace {

// Takes at most four ids, the size of Candidates::ids; the loop has no bounds check of its own, so
// a longer list needs a larger array first.
constexpr Candidates list(std::initializer_list<uint16_t> ids) {
    Candidates c;
    for (uint16_t id : ids) c.ids[c.len++] = id;
    return c;
}

// Each of these lists runs from the most specific id to 0, the common fallback. With kHoldBow, a
// model that has neither 109 nor 105 but has 25 gets 25.
const Candidates kStand = list({0});
const Candidates kStealthStand = list({120, 0});
const Candidates kSwimIdle = list({41, 0});
const Candidates kReady1H = list({26, 25, 0});
const Candidates kReady2H = list({27, 25, 0});
const Candidates kReady2HL = list({28, 25, 0});
const Candidates kReadyUnarmed = list({25, 0});
const Candidates kShuffleRight = list({12, 0});
const Candidates kShuffleLeft = list({11, 0});
const Candidates kLoadBow = list({105, 25, 0});
const Candidates kLoadRifle = list({106, 25, 0});
const Candidates kHoldBow = list({109, 105, 25, 0});
const Candidates kHoldRifle = list({110, 106, 25, 0});
const Candidates kHoldThrown = list({111, 25, 0});
const Candidates kLoadThrown = list({112, 25, 0});
const Candidates kChairLow = list({102, 0});
const Candidates kChairMedium = list({103, 0});
const Candidates kChairHigh = list({104, 0});
const Candidates kWalk = list({4, 0});
const Candidates kRun = list({5, 4, 0});
const Candidates kSprint = list({143, 5, 4, 0});
const Candidates kStealthWalk = list({119, 4, 0});
const Candidates kWalkBackwards = list({13, 4, 0});
const Candidates kFly = list({135, 0});
const Candidates kSwim = list({42, 41, 0});
const Candidates kSwimBackwards = list({45, 41, 0});
const Candidates kSwimRight = list({44, 42, 41, 0});
const Candidates kSwimLeft = list({43, 42, 41, 0});

// kMoving is the mask of the four low bits, which include kBackward and both strafe bits. The turn
// bits lie outside it, so a unit turning on the spot does not count as moving.
constexpr uint32_t kMoving = 0xF, kBackward = 0x2, kStrafeLeft = 0x4, kStrafeRight = 0x8, kTurnLeft = 0x10,
                   kTurnRight = 0x20, kJumping = 0x2000, kSwimming = 0x200000;

constexpr float kSprintSpeed = 11.0f;

// Inclusive id ranges.
struct Range {
    uint16_t lo, hi;
};
template <size_t N>
constexpr bool in(const Range (&ranges)[N], uint16_t id) {
    for (const auto& r : ranges)
        if (id >= r.lo && id <= r.hi) return true;
    return false;
}

// The swim idle 41 and the stealth walk 119 are left out, so their clips are not rescaled to the
// unit's speed.
constexpr Range kLocomotion[] = {{4, 5},   {11, 13},  {37, 39},  {42, 45},
                                 {135, 135}, {143, 143}, {187, 187}};
constexpr Range kMountPose[] = {{0, 1},     {3, 6},     {8, 13},    {37, 45},   {92, 95}, {119, 120},
                                {127, 127}, {131, 132}, {135, 135}, {143, 143}, {187, 187}};
constexpr Range kUpperBody[] = {{2, 2},     {8, 10},    {14, 36},   {46, 49},   {51, 74},   {76, 78},
                                {80, 90},   {105, 113}, {117, 118}, {122, 125}, {128, 130}, {133, 134},
                                {136, 138}, {185, 186}, {195, 195}};
// Upper-body ids that a jump keeps on the upper body: some casts and the attacks.
constexpr Range kUpperWhileJumping[] = {{10, 10}, {16, 24}, {30, 30}, {36, 36}, {59, 59}, {85, 88}, {117, 117}};
// Tested before kUpperBody in route_oneshot. This matters for 57, 58 and 118, which are in both
// tables and would otherwise be routed by the movement flags.
constexpr Range kAlwaysWhole[] = {{1, 1}, {6, 6}, {57, 58}, {118, 118}, {131, 132}};
constexpr Range kRangedSheathed[] = {{46, 46}, {49, 49}, {105, 107}, {109, 112}};

}  // namespace

// Returns the list that movement, stance or a chair demands, or nullopt when none of them does,
// which leaves base_candidates free to use an emote or an idle. Movement comes before the ready
// stances, and a melee stance before a ranged one.
std::optional<Candidates> claimed_candidates(const MovementState& s, float walk_speed,
                                             std::optional<uint16_t> melee_ready, std::optional<uint16_t> ranged) {
    const bool swimming = s.flags & kSwimming;
    const bool moving = s.flags & kMoving;
    if (swimming && moving) {
        if (s.flags & (kTurnLeft | kTurnRight)) return kSwimIdle;
        if (s.flags & kStrafeLeft) return kSwimLeft;
        if (s.flags & kStrafeRight) return kSwimRight;
        if (s.flags & kBackward) return kSwimBackwards;
        return kSwim;
    }
    if (s.flying) return kFly;
    if (s.flags & kBackward) return kWalkBackwards;
    if (moving && s.stealthed) return kStealthWalk;
    if (moving) {
        // The sprint limit is absolute while the run limit depends on the walk speed. With a walk
        // speed of 2.5, a speed of 5.0 still walks, 7.0 runs and 11.0 sprints.
        if (s.speed >= kSprintSpeed) return kSprint;
        if (s.speed > 2.0f * walk_speed) return kRun;
        return kWalk;
    }
    if (!swimming && (s.flags & kTurnLeft)) return kShuffleLeft;
    if (!swimming && (s.flags & kTurnRight)) return kShuffleRight;
    if (swimming && melee_ready) return kSwimIdle;
    if (!swimming && melee_ready) {
        switch (*melee_ready) {
            case 26: return kReady1H;
            case 27: return kReady2H;
            case 28: return kReady2HL;
            default: return kReadyUnarmed;
        }
    }
    if (ranged) {
        switch (*ranged) {
            case 105: return kLoadBow;
            case 106: return kLoadRifle;
            case 109: return kHoldBow;
            case 110: return kHoldRifle;
            case 111: return kHoldThrown;
            case 112: return kLoadThrown;
            default: return kReadyUnarmed;
        }
    }
    switch (s.stand_state) {
        case 4: return kChairLow;
        case 5: return kChairMedium;
        case 6: return kChairHigh;
        default: return std::nullopt;
    }
}

Candidates base_candidates(const MovementState& s, float walk_speed, std::optional<uint16_t> melee_ready,
                           std::optional<uint16_t> ranged, std::optional<uint16_t> emote_anim) {
    if (auto c = claimed_candidates(s, walk_speed, melee_ready, ranged)) return *c;
    // An emote plays only when nothing above claimed the unit. Its list holds the one id without
    // the 0 fallback, so the caller must cope with a model that has no such clip.
    if (emote_anim) return list({*emote_anim});
    if (s.flags & kSwimming) return kSwimIdle;
    if (s.stealthed) return kStealthStand;
    return kStand;
}

bool is_locomotion(uint16_t id) { return in(kLocomotion, id); }

// Judges the first choice only, not the id a model ends up with after fallback. A turn on the spot
// leads with 11 or 12 and counts, while swim idle leads with 41 and does not.
bool gait_is_locomotion(const MovementState& s, float walk_speed) {
    // Without a stance the claimed rules are the movement and chair rules alone.
    const Candidates c = base_candidates(s, walk_speed, std::nullopt, std::nullopt, std::nullopt);
    return c.len > 0 && is_locomotion(c.ids[0]);
}

std::optional<float> scaled_rate(const quarnel_assets::model::anims::AnimClip& clip, float speed, float scale) {
    const float product = std::fabs(scale) * clip.move_speed;
    // The negated comparison rejects a NaN product as well as zero, so the division below cannot
    // be by zero. A clip made for speed 2.5 at scale 2 and played at speed 7 gives 7 / 5 = 1.4.
    if (!(product > 0.0f) || !is_locomotion(clip.animation_id)) return std::nullopt;
    return speed / product;
}

float playback_rate(const quarnel_assets::model::anims::AnimClip& clip, float speed, float scale) {
    return scaled_rate(clip, speed, scale).value_or(1.0f);
}

float blend_lambda(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

float wound_weight(float t, float base) {
    // Solves for the weight whose share of weight plus base is s. At t = 0.5, s is 0.375 and the
    // weight 0.6 of base; at t = 1 it is 3 times base. The factor 0.75 keeps the divisor at 0.25
    // or more.
    const float s = 0.75f * blend_lambda(t);
    return base * s / (1.0f - s);
}

glm::quat swim_body_rotation(float yaw, uint32_t flags, float pitch) {
    const glm::quat turn = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    // Pitch tilts the body about its own x axis before the yaw turns it, so the order of the
    // product matters. Strafing alone sets neither of the bits in 0x3 and stays level.
    if ((flags & kSwimming) && (flags & 0x3)) return turn * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
    return turn;
}

// The two answers are independent: ids 8 to 10 set both, and an id in neither table, such as 7,
// sets none.
MountedRoute route_mounted(uint16_t id) { return {in(kMountPose, id), in(kUpperBody, id)}; }

bool route_oneshot(uint16_t id, uint32_t flags, bool seated) {
    if (in(kAlwaysWhole, id) || !in(kUpperBody, id)) return true;
    if (id == 61) return false;
    // The mask joins the moving, turning and swimming bits, so the legs stay free for the base
    // animation.
    if ((flags & 0x20003Fu) || seated) return false;
    // Reached only by a unit that is neither moving nor turning: in a jump, id 17 stays on the
    // upper body while id 14 takes the whole body.
    if ((flags & kJumping) && in(kUpperWhileJumping, id)) return false;
    return true;
}

SheathChange reconcile_sheath(uint8_t current, uint16_t anim, uint32_t weapon_flags, bool engaged, bool is_self,
                              uint8_t server_state, bool mounted) {
    // A true change means that a rule applied, not that the state differs: a mounted unit already
    // at 0 still gets {true, 0}.
    if (mounted || (weapon_flags & 0x4)) return {true, 0};
    if (current != 2) {
        if (weapon_flags & 0x10) return {true, 0};
        if ((weapon_flags & 0x20) || engaged) return {true, 1};
    } else if ((weapon_flags & 0x10) && !in(kRangedSheathed, anim)) {
        return {true, 0};
    }
    // Only other units fall back to the server's state; the local player keeps the current one.
    if (!is_self && current != server_state) return {true, server_state};
    return {false, current};
}

MovementState unify(const MovementState* own, const quarnel_app::net::motion::remote::RemoteMotion* remote,
                    const std::optional<PathView>& path, bool swimming, std::optional<uint32_t> extra_flags) {
    const bool flying = path && !path->ground;
    const uint32_t extra = extra_flags.value_or(0);
    MovementState out;
    // The sources are tried in order and never mixed. The player's own state is copied whole, so
    // swimming and extra_flags do not touch it.
    if (own) {
        out = *own;
    } else if (remote) {
        out.speed = remote->speed;
        out.vertical_speed = remote->vertical_speed;
        out.flags = remote->flags | extra;
    } else if (path) {
        float length = 0;
        for (size_t i = 1; i < path->points.size(); ++i) {
            const auto& a = path->points[i - 1];
            const auto& b = path->points[i];
            length += glm::length(glm::vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]));
        }
        // A path of no duration counts as a millisecond long.
        const float seconds = float(std::max(path->seconds, 0.001));
        const float speed = length / seconds;
        // Slower paths count as standing still. Points 5 units apart covered in 2 seconds give
        // 2.5, and bit 0x1 then makes the unit count as moving.
        if (speed > 0.1f) {
            out.speed = speed;
            out.flags = 0x1;
        }
        out.flags |= (swimming ? kSwimming : 0u) | extra;
    } else {
        out.flags = (swimming ? kSwimming : 0u) | extra;
    }
    // Set last so that the path decides flight for every source, even over the value copied from
    // own.
    out.flying = flying;
    return out;
}

}  // namespace quarnel_app::creature_anim::select
