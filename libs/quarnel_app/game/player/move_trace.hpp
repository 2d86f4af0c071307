// The diagnostic voice of the player's movement: one operation per kind of event, each one line of
// the trace file under its tag. Every operation returns at once while the trace is off, so the
// movement code calls them every frame; only `settle` also speaks to the ordinary log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::player::move_trace {

// One mover step, as the controller's mover reports it.
struct StepRecord {
    bool looked_for_ground = false;
    std::optional<float> snap_distance = std::nullopt;  // none: looked and found nothing
    float normal_y = 1.0f;
    float reach = 0;
    float horizontal = 0;  // horizontal distance of the step
    float rise = 0;        // height change of the step
    std::optional<float> climb = std::nullopt;
    bool left_surface = false;
    bool rooted = false;
    bool creep = false;
    float old_y = 0, new_y = 0;
    bool grounded = false;
    bool walk = false;
    float vertical_speed = 0;
};

// The numbering of one caller's ride lines: the frame of its ride (0 on the first line after a
// restart) and the chord, the straight distance from where its previous line stood.
class RideLines {
public:
    // The frame number and chord of a line at `position`; the count moves on.
    std::pair<uint64_t, float> next(const glm::vec3& position);
    void restart() {
        frame_ = 0;
        last_.reset();
    }

private:
    uint64_t frame_ = 0;
    std::optional<glm::vec3> last_;
};

void mover_claim(std::string_view label, uint64_t guid);
void gait(std::string_view source, bool walking, bool dead, bool rooted, bool on_spline);
void ride(uint64_t frame, bool flying, const glm::vec3& served_position, std::optional<float> height, float wire_height,
          std::optional<float> ground, float chord);
void sent(quarnel_app::net::MoveKind kind, uint32_t flags, float orientation, const glm::vec3& served_position);
void swim(float height, float surface, bool swimming, float body_height);
void frame(const StepRecord& step);
void settle(bool resident, double seconds, const glm::vec3& served_position);
void skipped(uint32_t lag_ms, uint64_t guid);
void posture(std::string_view source, uint8_t state, uint8_t previous, uint32_t flags);
void knockback(bool refused, const quarnel_protocol::messages::movement::JumpInfo& launch);

// The frame line of a step, or nothing when it is not worth a line (pure; `was_grounded` is the
// previous step's grounded flag).
std::optional<std::string> frame_line(const StepRecord& step, bool was_grounded);

// Tests only: forgets the previous step.
void reset_for_tests();

std::string_view name(quarnel_app::net::MoveKind kind);

}  // namespace quarnel_app::player::move_trace
