// The per-frame bubble pass: queued lines become bubbles (one per speaker), bubbles live, fade in and
// out with their reading time and the speaker's distance from the player, and the live ones are
// stacked by distance from the camera and drawn as a framed box of the bubble art with a tail and
// the wrapped text, appended to the interface's overlay lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_app::ui_text::engine {
class TextEngine;
}

namespace quarnel_app::chat_bubble {

// Farther than this from the player's body (squared yards) a speaker is out of range.
inline constexpr float kRangeSquared = 400.0f;
// The bubble's box sits this far above the speaker's stand box.
inline constexpr float kAnchorLift = 0.7f;
// Once the reading time is over the bubble waits this long before it fades out.
inline constexpr float kLinger = 0.25f;
// Opacity changes by this much per second.
inline constexpr float kFadeRate = 4.0f;
// The stack index past which depths stop growing, so that no depth leaves 16 bits.
inline constexpr size_t kMaxStackIndex = 16319;

// Half-way cases rounded away from zero.
float nearest(float x);

// The sizes a bubble takes from the logical viewport, in logical pixels.
struct BubbleMetrics {
    float border = 0;  // edge size and insets of the frame
    float margin = 0;  // inner margin between frame and text
    float font = 0;    // font size; 0 or less draws nothing
    float wrap = 0;    // the widest a line may get before it wraps
    bool operator==(const BubbleMetrics&) const = default;
};
BubbleMetrics bubble_metrics(float viewport_width, float viewport_height);

// The width the text is wrapped at: the wrap width when the one-line text is wider, else the
// one-line width but never under two borders.
float text_width(float single_line, const BubbleMetrics& metrics);

// The box in logical pixels (y down): its bottom edge at the anchor, centred over it, its left and
// bottom edges on physical pixels of a window of scale factor `scale`.
struct BubbleBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BubbleBox&) const = default;
};
BubbleBox bubble_box(glm::vec2 anchor, float scale, glm::vec2 text_size, float margin);

// The opacity after one frame of `dt` seconds at `now`, or none when the bubble has faded out for
// good. `body_distance_sq` is the squared distance from the player's body, none without a body.
std::optional<float> next_alpha(const Bubble& bubble, float now, float dt, std::optional<float> body_distance_sq);

// One bubble to draw this frame.
struct Pending {
    engine::Entity speaker;
    uint64_t guid = 0;
    glm::vec2 screen{0.0f};     // the anchor's viewport position
    glm::vec2 viewport{0.0f};   // the viewport's logical size
    float camera_distance_sq = 0;
    glm::vec3 anchor{0.0f};
    glm::vec3 position{0.0f};
};

// Farthest first (the numbers' total order), equal distances by GUID ascending; stable.
void stack_sort(std::vector<Pending>& pending);

// The depth base of the i-th bubble of the stack.
uint64_t depth_base(size_t index);

// The quads of one bubble: background and border pieces, the tail and the text, in that order.
// The caller holds the text engine's lock.
std::vector<ui_pass::UiQuad> bubble_quads(ui_text::engine::TextEngine& engine, const Bubble& bubble,
                                          const Pending& pending, uint64_t depth, float scale, const BubbleArt& art,
                                          BubbleBox* drawn_box = nullptr, float* drawn_border = nullptr);

// Update, after the health plates, in the interface's overlay set: the whole pass.
void drive_bubbles(engine::World& world);

}  // namespace quarnel_app::chat_bubble
