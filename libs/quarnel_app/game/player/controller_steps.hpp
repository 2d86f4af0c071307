// The control loop's parts that its files share: what every step of the frame reads (the frame, the
// facts learnt before anything moves, what the server's corrections leave), the camera's seat on
// the subject, and the three frames that follow the corrections: the parked frame (not yet placed,
// or the free camera), the undriven frame (a body the server drives or not yet the player's) and
// the driven frame, of which `control` (controller.cpp) runs one each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/input.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/ride.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::player::controller::detail {

namespace mf = move_flags;
using bindings::BindingsState;
using bindings::Input;

template <class M>
std::vector<M> take(engine::World& world, engine::MessageCursor& cursor) {
    std::vector<M> out;
    if (const auto* messages = world.res<engine::Messages<M>>())
        for (const M* m : messages->read(cursor)) out.push_back(*m);
    return out;
}

template <class M>
void write_all(engine::World& world, std::vector<M>& list) {
    if (list.empty()) return;
    if (auto* messages = world.res_mut<engine::Messages<M>>())
        for (M& m : list) messages->write(std::move(m));
    list.clear();
}

// What the frame reads of the body's store and components.
struct BodyState {
    std::optional<engine::Entity> entity;
    const net::ObjectFields* fields = nullptr;
    const net::UnitSpeeds* speeds = nullptr;
    bool taxi = false, mounted = false, dead = false, stunned = false;
    uint8_t stand_state = 0;
    std::optional<uint8_t> drunk;
};

// What the camera's tilt and head bob read of the subject beside the player's own state: the look
// bits of the frame and the body's taxi flight, mount and speeds.
struct SubjectFacts {
    uint32_t look_bits = 0;
    bool taxi = false, mounted = false;
    const net::UnitSpeeds* speeds = nullptr;
    // The far-sight subject the camera sits on in place of the body: its feet and pivot height.
    std::optional<std::pair<glm::vec3, float>> far_sight;
};

// What every step of the frame shares: the world, the loop's resources, the camera, the clock and
// the input state (the defaults stand in for missing bindings and camera control).
struct Frame {
    engine::World& world;
    Player& p;
    net::NetCommands& commands;
    ControlMemo& memo;
    engine::Entity cam_entity;
    FlyCam& cam;
    double now;
    float dt;
    const BindingsState& bindings;
    camera::CameraControl& cc;
};

// What the frame learns of the body and the view before anything moves.
struct Facts {
    std::optional<engine::Entity> body;
    bool viewing_other = false;
    camera::FollowConfig follow;
    input::LookInput look;
    BodyState b;
    bool may_act = false;
    float sway = 0.0f;
    const camera::MouseFrame* mouse = nullptr;
};

// What the server's corrections leave for the rest of the frame.
struct Corrected {
    ServerMoveResult result;
    std::optional<uint64_t> own;
    RideWorld rides;
};

// ---- the camera's seat (controller_seat.cpp) ---------------------------------------------------

// The camera's pivot height for the seat: the body's pivot, or none without one (the seat's default).
std::optional<float> pivot_height_of(engine::World& world, std::optional<engine::Entity> body, const Player& p);
// The camera seated on the subject's pivot (the far-sight subject's while it views one), kept clear
// of the water's surface, swinging behind the player on the frame's look bits, with the tilt, head
// bob and smart pivot when the camera's options are known.
void seat_camera(engine::World& world, engine::Entity cam_entity, FlyCam& cam, const Player& p, float dt,
                 std::optional<float> pivot_height, const camera::FollowConfig& follow, const SubjectFacts& facts);
SubjectFacts subject_facts(engine::World& world, const Facts& k);

// ---- the parked and undriven frames (controller_undriven.cpp) ----------------------------------

// Not yet placed, or the free camera: the mover is parked, a knockback is dropped, and the free
// camera flies on its own keys.
void parked(Frame& f, const ServerMoveResult& result);
// A body the server drives, or one not yet the player's to drive.
bool not_ours_to_drive(engine::World& world, const Player& p, std::optional<engine::Entity> body);
// The frame of a body the player does not drive: the camera sits on the subject and the mover
// stays parked (a server ride keeps its own stream).
void undriven(engine::World& world, Player& p, net::NetCommands& commands, const ServerMoveResult& result,
              std::optional<engine::Entity> body, engine::Entity cam_entity, FlyCam& cam, float dt,
              const camera::FollowConfig& follow, const SubjectFacts& facts);

// ---- the driven frame (controller_driven.cpp) --------------------------------------------------

// The frame of a body the player drives: the axes and turning, posture, the water, the step, the
// attachment and flags, the pose, the camera and the stream, in that order.
void driven(Frame& f, const Facts& k, const Corrected& c);

}  // namespace quarnel_app::player::controller::detail
