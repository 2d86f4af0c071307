/*
 * Keeps the texts that float over units and turns them into overlay quads on each call of
 * float_combat_text. New spawn messages become entries in WorldTexts with a fixed world anchor, a
 * birth time and a slot; entries past their lifetime go; the rest are projected, laid out and
 * placed. Height, size and opacity are worked out afresh from a text's age. Texts drawn in the
 * same call share one SmartBucket, so the order from visit_order decides which claims its place
 * first. Birth times and the current time must come from the same clock, in seconds.
 */
#include "quarnel_app/game/combat_text/float.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/plain.hpp"

namespace quarnel_app::combat_text {

namespace float_detail {

constexpr float kMinScale = 0.001f;
constexpr float kShadowFraction = 0.002f;
// The name-plate attachment, reported by the spawn trace.
constexpr uint16_t kNamePlateAttachment = 18;

struct PulseSegment {
    float t_from, t_to, factor_from, factor_to;
};
// Times are fractions of the text's life; past the last segment critical_pulse keeps its factor of
// 1.
constexpr PulseSegment kPulse[] = {{0.0f, 0.1f, 0.1f, 2.0f}, {0.1f, 0.2f, 2.0f, 1.0f}};

// The world camera as the drawing pass needs it; none without the one camera, its projection and
// transform, or a viewport of positive size.
struct DrawView {
    const engine::Projection* projection = nullptr;
    const engine::GlobalTransform* transform = nullptr;
    TextViewport viewport;
};

// The camera's logical viewport: its viewport's physical size over the window's scale factor, or
// its render target's logical size.
std::optional<glm::vec2> logical_viewport(engine::World& w, const engine::Camera& camera) {
    auto windows = w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
    const auto one = windows.single();
    return world_touch::logical_viewport(w, camera, one ? std::get<0>(*one).scale() : 1.0f);
}

std::optional<DrawView> draw_view(engine::World& w) {
    const auto camera = world_touch::single_world_camera_view(w);
    if (!camera) return std::nullopt;
    const auto size = logical_viewport(w, *camera->camera);
    if (!size) return std::nullopt;
    return DrawView{camera->projection, camera->transform, TextViewport{size->x, size->y}};
}

std::string spawn_trace(const CombatTextSpawn& m, glm::vec3 anchor, bool attach18) {
    return fmt::format("spawn \"{}\" cat={} anchor={}v{} pos=({:.3f},{:.3f},{:.3f}) attach18={}", m.text, m.category,
                       m.target.index, m.target.gen, anchor.x, anchor.y, anchor.z, attach18);
}

// One spawn message becomes a live text, unless its target is full or gone.
void spawn_text(const engine::World& w, WorldTexts& texts, const CombatTextSpawn& m, double now) {
    // A new text for a full target is dropped; it does not push out an older one.
    const auto slot = free_slot(texts, m.target);
    if (!slot || !w.alive(m.target)) return;
    const auto* transform = w.get<engine::Transform>(m.target);
    if (!transform) return;
    // Worked out once and stored, so the text stays where the unit was at the spawn and does not
    // follow it.
    const glm::vec3 anchor =
        entities::world_units::overhead_anchor(w, m.target, *transform) - glm::vec3(0.0f, kAnchorDrop, 0.0f);
    engine::log::debug("fct: \"{}\" (cat {}) over {}v{}", m.text, m.category, m.target.index, m.target.gen);
    if (quarnel_assets::trace::enabled_for("fct")) {
        const auto* bones = w.get<entities::equipment::BoneAttach>(m.target);
        const bool attach18 = bones && bones->attachments.contains(kNamePlateAttachment);
        quarnel_assets::trace::line("fct", spawn_trace(m, anchor, attach18));
    }
    texts.texts.push_back(WorldText{m.text, m.target, now, anchor, m.colour.value_or(law::category_row(m.category).colour),
                                    m.category, *slot});
}

void take_spawns(const engine::World& w, WorldTexts& texts, FloatTextPass& pass, double now) {
    const auto* messages = w.res<engine::Messages<CombatTextSpawn>>();
    if (!messages) return;
    // Handled one at a time, so two spawns for one target in the same call get different slots.
    for (const CombatTextSpawn* m : messages->read(pass.spawns)) spawn_text(w, texts, *m, now);
}

ui_text::markup::Rgba unpack_colour(uint32_t packed) {
    // Reads 0xRRGGBB: 0xFF8000 gives 1, about 0.5 and 0. The top byte is ignored; place_text sets
    // the real alpha later.
    const auto channel = [packed](int shift) { return float((packed >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), 1.0f};
}

float clamp_centre(float c, float half, float extent) {
    // The bounds are sorted, so a box wider than the screen still has a valid range: half 500 in
    // 800 gives 300 to 500.
    const float lo = std::fmin(half, extent - half), hi = std::fmax(half, extent - half);
    return std::fmax(lo, std::fmin(c, hi));
}

void move_quads(std::vector<ui_pass::UiQuad>& quads, glm::vec2 by) {
    if (by == glm::vec2(0.0f)) return;
    for (ui_pass::UiQuad& q : quads)
        q.rect = {q.rect.min_x + by.x, q.rect.min_y + by.y, q.rect.max_x + by.x, q.rect.max_y + by.y};
}

// Lays the text out at the projected point and places it; nothing when it falls off the screen
// (the caller then drops it for good).
std::optional<std::vector<ui_pass::UiQuad>> draw_text(const WorldText& text, double now, const DrawView& view,
                                                      const ui_text::engine::gpu::UiFontAtlas& atlas,
                                                      const std::optional<std::string>& face,
                                                      smart_rect::SmartBucket& bucket) {
    const law::CategoryRow& row = law::category_row(text.category);
    const double age = age_ms(text, now);
    const float t = float(age / row.lifetime_ms);
    // The row's rise is the total climb over the life, so at half its life the text stands half of
    // it above the anchor.
    const glm::vec3 at = text.anchor + glm::vec3(0.0f, row.rise * t, 0.0f);
    const auto point = ui_pass::project_overlay(*view.projection, *view.transform, at, view.viewport.width, view.viewport.height);
    if (!point) return std::nullopt;

    const float scale = text_scale(text.category, t);
    ui_text::layout::FontSpec font;
    font.size = std::round(view.viewport.diagonal() * scale);
    font.path = face;
    // One line centred on the point: a box of no size never wraps, and the top is left unsnapped.
    const ui_text::layout::Box box{point->x, point->y, point->x, point->y};
    std::vector<ui_pass::UiQuad> quads;
    {
        const auto engine = atlas.lock();
        quads = ui_text::layout::layout_text_quads_inner(*engine, text.text, box, unpack_colour(text.colour),
                                                         quarnel_ui::justify::Horizontal::Center,
                                                         quarnel_ui::justify::Vertical::Middle, 0, font, true, nullptr);
    }
    return place_text(std::move(quads), *point, scale, text_opacity(text.category, age), view.viewport, bucket);
}

void draw_texts(WorldTexts& texts, double now, const DrawView& view, const ui_text::engine::gpu::UiFontAtlas& atlas,
                const std::optional<std::string>& face, FloatTextPass& pass, std::vector<ui_pass::UiQuad>& overlay) {
    // Claims hold for one call; left in, they would still count when this frame's texts are
    // placed.
    pass.bucket.clear();
    // Collected and removed after the loop, because removing at once would shift the indices that
    // visit_order returned.
    std::vector<size_t> gone;
    for (const size_t i : visit_order(texts)) {
        auto drawn = draw_text(texts.texts[i], now, view, atlas, face, pass.bucket);
        if (!drawn) {
            gone.push_back(i);
            continue;
        }
        overlay.insert(overlay.end(), std::make_move_iterator(drawn->begin()), std::make_move_iterator(drawn->end()));
    }
    drop_indices(texts, std::move(gone));
}

}  // namespace float_detail

namespace law {

// An unknown category uses row 0, so a message cannot index past the table.
const CategoryRow& category_row(uint8_t category) {
    return category < kCategories.size() ? kCategories[category] : kCategories[0];
}

}  // namespace law

std::optional<std::string> read_damage_text_font(quarnel_ui::script::UiScript& ui_script) {
    auto values = ui_script.eval_plain("return DAMAGE_TEXT_FONT");
    if (!values || values->empty()) return std::nullopt;
    if (const auto* text = std::get_if<quarnel_ui::script::plain::PlainValue::Str>(&values->front().value)) return *text;
    return std::nullopt;
}

std::optional<uint8_t> free_slot(const WorldTexts& texts, engine::Entity target) {
    // One bit per taken slot: slots 0 and 2 taken give binary 101, and the search returns 1, the
    // lowest gap.
    unsigned used = 0;
    for (const WorldText& t : texts.texts)
        if (t.target == target && t.slot < kSlotsPerTarget) used |= 1u << t.slot;
    for (uint8_t slot = 0; slot < kSlotsPerTarget; ++slot)
        if (!(used & (1u << slot))) return slot;
    return std::nullopt;
}

double age_ms(const WorldText& text, double now) { return (now - text.born) * 1000.0; }

void expire_texts(WorldTexts& texts, double now) {
    // Removing at exactly the lifetime keeps the age fraction in draw_text from passing 1.
    std::erase_if(texts.texts, [now](const WorldText& t) { return age_ms(t, now) >= law::category_row(t.category).lifetime_ms; });
}

// At t 0.05 the factor is 0.1 + 1.9 * 0.5 = 1.05, at 0.15 it is 1.5, and from 0.2 on it is 1. It
// multiplies the critical row's end_scale; the row's start_scale is not used.
float critical_pulse(float t) {
    float factor = 1.0f;
    for (const auto& s : float_detail::kPulse) {
        // The first segment takes its start; the later ones begin just past it.
        const bool inside = (&s == &float_detail::kPulse[0] ? t >= s.t_from : t > s.t_from) && t <= s.t_to;
        if (!inside) continue;
        factor = s.factor_from + (s.factor_to - s.factor_from) * ((t - s.t_from) / (s.t_to - s.t_from));
        break;
    }
    return factor * law::category_row(law::kCriticalCategory).end_scale;
}

float text_scale(uint8_t category, float t) {
    const law::CategoryRow& row = law::category_row(category);
    const float s = category == law::kCriticalCategory ? critical_pulse(t)
                                                       : row.start_scale + (row.end_scale - row.start_scale) * t;
    return std::fmax(s, float_detail::kMinScale);
}

// Works in three stages by age, on a scale of 0 to 255: fading in, steady at 255 with the shadow
// at 127, and fading out.
Opacity text_opacity(uint8_t category, double age) {
    const law::CategoryRow& row = law::category_row(category);
    const double t = age / row.lifetime_ms;
    double a = 0, c = 0;
    if (age < row.fade_in_end_ms) {
        // The fraction of the whole life, not of the fade-in window.
        const double since = std::fmax(t, 0.0);
        // With a life of 1000 ms, an age of 100 gives text 25 and shadow 12.
        a = std::fmin(255.0, std::floor(255.0 * since));
        c = std::fmin(127.0, std::floor(127.0 * since));
    } else if (age < row.fade_out_start_ms) {
        a = 255;
        c = 127;
    } else {
        // Runs from 0 at the start of the fade-out to 1 at the end of life. At 0.5 the text is 127
        // and the shadow value 191, which the minimum below lowers to 127, so a shadow is not
        // stronger than its text.
        const double f = (age - row.fade_out_start_ms) / (row.lifetime_ms - row.fade_out_start_ms);
        if (f > 1.0) {
            a = 0;
            c = 128;
        } else {
            a = std::clamp(std::floor(255.0 - 255.0 * f), 0.0, 255.0);
            c = std::clamp(std::floor(255.0 - 127.0 * f), 0.0, 255.0);
        }
    }
    return Opacity{uint8_t(a), uint8_t(std::fmin(a, c))};
}

float TextViewport::diagonal() const { return std::sqrt(width * width + height * height); }

// At 1920 by 1080 the diagonal is about 2203, so the margin is 4 and the offset below is 4 by 2.
float TextViewport::shadow_margin() const { return std::round(diagonal() * float_detail::kShadowFraction); }

glm::vec2 TextViewport::shadow_offset() const {
    return {std::round(width * float_detail::kShadowFraction), std::round(height * float_detail::kShadowFraction)};
}

// Fits the text's box to the screen and to the boxes claimed before it, then moves the quads
// there, sets their alpha and adds the shadow.
std::vector<ui_pass::UiQuad> place_text(std::vector<ui_pass::UiQuad> quads, glm::vec2 at, float scale, Opacity opacity,
                                        const TextViewport& viewport, smart_rect::SmartBucket& bucket) {
    using namespace float_detail;
    if (quads.empty()) return {};
    float left = quads.front().rect.min_x, right = quads.front().rect.max_x, bottom = quads.front().rect.max_y;
    for (const ui_pass::UiQuad& q : quads) {
        left = std::fmin(left, q.rect.min_x);
        right = std::fmax(right, q.rect.max_x);
        bottom = std::fmax(bottom, q.rect.max_y);
    }
    const float d = viewport.diagonal(), vw = viewport.width, vh = viewport.height;
    // The box is larger than the glyphs: at 1920 by 1080 a text 96 wide gets (96 + 4) * 2203 /
    // 1920 / 2, about 57 to each side. The height comes from the scale, not from the quads: 0.02
    // gives about 45 up and down.
    const float hx = (right - left + viewport.shadow_margin()) * d / vw / 2.0f;
    const float hy = scale * d * d / vh / 2.0f;
    const float cx = clamp_centre(at.x, hx, vw), cy = clamp_centre(at.y, hy, vh);
    const smart_rect::Rect placed = bucket.resolve({cx - hx, cy - hy, cx + hx, cy + hy}, vw, vh);
    // The box that resolve returns is claimed, not the one asked for, so later texts meet this one
    // where it really stands.
    bucket.claim(placed);
    const glm::vec2 centre{(placed.min_x + placed.max_x) / 2.0f, (placed.min_y + placed.max_y) / 2.0f};
    // The bottom of the text, not its middle, goes on the centre of the claimed box.
    move_quads(quads, centre - glm::vec2((left + right) / 2.0f, bottom));
    for (ui_pass::UiQuad& q : quads) q.color.a = float(opacity.text) / 255.0f;

    std::vector<ui_pass::UiQuad> drawn;
    if (opacity.shadow > 0) {
        drawn.reserve(quads.size() * 2);
        // Copied after the move, so the shadow starts from the final place. Shadows come first in
        // the result, so quads painted in list order put the text on top.
        drawn = quads;
        move_quads(drawn, viewport.shadow_offset());
        for (ui_pass::UiQuad& q : drawn) q.color = {0.0f, 0.0f, 0.0f, float(opacity.shadow) / 255.0f};
    }
    drawn.insert(drawn.end(), std::make_move_iterator(quads.begin()), std::make_move_iterator(quads.end()));
    return drawn;
}

// Returns indices and leaves the list as it is. Texts are grouped by target, and within a target
// the highest slot comes first: slots 0, 1, 2 are visited as 2, 1, 0.
std::vector<size_t> visit_order(const WorldTexts& texts) {
    std::vector<size_t> order(texts.texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const WorldText &x = texts.texts[a], &y = texts.texts[b];
        if (x.target.bits() != y.target.bits()) return x.target.bits() < y.target.bits();
        return x.slot > y.slot;
    });
    return order;
}

// Removes in place and keeps the order of the rest. The indices are sorted first, since
// visit_order need not give them in ascending order; dropping 3 and 1 from five texts moves
// entries 2 and 4 to places 1 and 2 and cuts the list to three. A repeated index is stepped over.
void drop_indices(WorldTexts& texts, std::vector<size_t> indices) {
    std::sort(indices.begin(), indices.end());
    auto& list = texts.texts;
    size_t kept = 0, next = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        while (next < indices.size() && indices[next] < i) ++next;
        if (next < indices.size() && indices[next] == i) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
}

void float_combat_text(engine::World& world) {
    using namespace float_detail;
    auto* texts = world.res_mut<WorldTexts>();
    auto* pass = world.res_mut<FloatTextPass>();
    if (!texts || !pass) return;
    const auto* time = world.res<engine::FrameTime>();
    const double now = time ? time->elapsed_secs_f64() : 0.0;

    const auto view = draw_view(world);
    // Done before the checks for atlas, camera and quads, so messages are still taken and texts
    // still expire when nothing can be drawn.
    take_spawns(world, *texts, *pass, now);
    expire_texts(*texts, now);

    const auto* atlas = world.res<ui_text::engine::gpu::UiFontAtlas>();
    if (texts->texts.empty() || !atlas || !view) return;
    auto* quads = world.res_mut<ui_pass::UiQuads>();
    if (!quads) return;
    const auto* face = world.res<DamageTextFont>();
    draw_texts(*texts, now, *view, *atlas, face ? face->path : std::nullopt, *pass, quads->overlay);
}

}  // namespace quarnel_app::combat_text
