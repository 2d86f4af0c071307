// Floating combat text: the short texts that rise over units when blows land or fail. Any module asks
// for one with a `CombatTextSpawn`; `float_combat_text` keeps the live texts in
// `WorldTexts`, anchors each over its unit once, moves, scales and fades it by its category's row,
// keeps the texts of a frame apart and appends their glyph quads, each over a dark drop shadow, to
// the interface's overlay lane.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/render2d/smart_rect.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::combat_text {

namespace law {

// How one category of text behaves: times in milliseconds, the rise in yards over the whole life,
// scales as fractions of the viewport diagonal, the packed default colour (only its low 24 bits
// count).
struct CategoryRow {
    float rise = 0;
    double fade_in_end_ms = 0;
    double fade_out_start_ms = 0;
    double lifetime_ms = 0;
    float start_scale = 0;
    float end_scale = 0;
    uint32_t colour = 0;
};

inline constexpr float kBaseScale = 0.0183333f;

// 0 plain damage, 1 "Absorb", 2 critical damage, 3 miss and avoidance words, 4 experience, 5 a
// long-lived notice. An absorption starts fading out (90 ms) before its fade-in ends (150 ms); the
// fade-in wins while both apply.
inline constexpr std::array<CategoryRow, 6> kCategories{{
    {2, 150, 760, 1500, kBaseScale, kBaseScale, 0xFFFFFFFFu},
    {2, 150, 90, 1500, kBaseScale, kBaseScale, 0xFFFFFFFFu},
    {0, 150, 1000, 1500, 0, 0.0275f, 0xFFFFFFFFu},
    {2, 150, 1000, 1500, kBaseScale, kBaseScale, 0xFFFFFFFFu},
    {0, 500, 2000, 4500, kBaseScale, kBaseScale, 0x8094008Bu},
    {0, 500, 2000, 4500, kBaseScale, kBaseScale, 0xFFE0CA0Au},
}};

inline constexpr uint8_t kCriticalCategory = 2;

// The row of a category; a value past the table (no sender writes one) behaves as plain damage.
const CategoryRow& category_row(uint8_t category);

}  // namespace law

// One live text. Its anchor is fixed at creation: the text does not follow its unit.
struct WorldText {
    std::string text;
    engine::Entity target;
    double born = 0;          // the frame clock's elapsed seconds at creation
    glm::vec3 anchor{0.0f};   // world yards, Y up
    uint32_t colour = 0;      // packed 0xRRGGBB in the low 24 bits
    uint8_t category = 0;
    uint8_t slot = 0;         // 0-3, unique among the live texts of one target
    bool operator==(const WorldText&) const = default;
};

inline constexpr uint8_t kSlotsPerTarget = 4;
// The anchor sits this far below the unit's overhead point.
inline constexpr float kAnchorDrop = 0.33333334f;

// The live texts, in creation order.
struct WorldTexts {
    std::vector<WorldText> texts;
};

// The face the interface names for combat text (`DAMAGE_TEXT_FONT`); none: the default face.
struct DamageTextFont {
    std::optional<std::string> path;
};

// The interface global `DAMAGE_TEXT_FONT` when it holds a string; nothing when it is absent, of
// another type, or cannot be read.
std::optional<std::string> read_damage_text_font(quarnel_ui::script::UiScript& ui_script);

// What the drawing pass keeps between frames: its message cursor and its placement bucket (emptied
// at the start of every pass; only the storage survives).
struct FloatTextPass {
    engine::MessageCursor spawns;
    smart_rect::SmartBucket bucket;
};

// ---- the rules, each alone ---------------------------------------------------------------------

// The lowest slot no live text of `target` holds; none when all four are taken.
std::optional<uint8_t> free_slot(const WorldTexts& texts, engine::Entity target);

// Age in milliseconds of a text at `now` (seconds).
double age_ms(const WorldText& text, double now);

// Removes every text whose age has reached its category's lifetime.
void expire_texts(WorldTexts& texts, double now);

// The critical pulse: 0.1, 2 and 1 times the end scale at t = 0, 0.1 and from 0.2 on, linear between.
float critical_pulse(float t);

// The text's scale at life fraction t, at least 0.001.
float text_scale(uint8_t category, float t);

// The text's alpha and its shadow's, 0-255.
struct Opacity {
    uint8_t text = 0;
    uint8_t shadow = 0;
    bool operator==(const Opacity&) const = default;
};
Opacity text_opacity(uint8_t category, double age_ms);

// The viewport a text is drawn into, in logical pixels, and what follows from it.
struct TextViewport {
    float width = 0, height = 0;
    float diagonal() const;
    float shadow_margin() const;    // the diagonal × 0.002, whole pixels
    glm::vec2 shadow_offset() const;  // width and height × 0.002, each in whole pixels
};

// Moves one laid-out text so that its horizontal middle and its bottom land on the free place the
// bucket finds near `at` (the projected point), claims that place, and returns the quads as drawn:
// the shadow copies first (when the shadow alpha is above 0), then the text. `quads` carry the
// text's colour; their alpha becomes the text's.
std::vector<ui_pass::UiQuad> place_text(std::vector<ui_pass::UiQuad> quads, glm::vec2 at, float scale, Opacity opacity,
                                        const TextViewport& viewport, smart_rect::SmartBucket& bucket);

// The order the drawing pass visits texts in: by target (ascending identifier), each target's texts
// from the highest slot down.
std::vector<size_t> visit_order(const WorldTexts& texts);

// Removes the texts at the given indices (any order, repeats allowed), keeping the order of the rest.
void drop_indices(WorldTexts& texts, std::vector<size_t> indices);

// ---- the system --------------------------------------------------------------------------------

// Update, in UiQuadAppend: reads this frame's spawn messages into new texts, expires old ones, and
// draws the rest through the one world camera when the font atlas and a viewport size are there.
void float_combat_text(engine::World& world);

}  // namespace quarnel_app::combat_text
