/*
 * Runs the chat bubbles for one frame: queued lines become entries in the speaker map, the entries
 * are aged and faded, and the visible ones are sorted and turned into overlay quads. drive_bubbles
 * gathers the clock, body, scale and view into FrameInputs, which the ageing and drawing steps
 * share. A bubble's text, timing and opacity persist in Bubbles, while the Pending list and the
 * set of live speakers are rebuilt each frame. Ageing does not depend on drawing, so bubbles also
 * expire while the font, art or camera is missing.
 */
#include "quarnel_app/game/chat_bubble/drive.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/line.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script/backdrop.hpp"

namespace quarnel_app::chat_bubble {

namespace drive_detail {

namespace backdrop = quarnel_ui::script::backdrop;

// These names only fill in the Backdrop handed to backdrop::pieces; the quads themselves use the
// texture handles in BubbleArt.
constexpr const char* kBackground = "Interface\\Tooltips\\ChatBubble-Background";
constexpr const char* kBorder = "Interface\\Tooltips\\ChatBubble-Backdrop";

// Past this diagonal the bubbles grow at half the rate.
constexpr float kFullRateDiagonal = 1280.0f;
constexpr float kMaxFont = 32.0f;

// The transform points into the world's own storage, so a Speaker is looked up again for each use
// rather than kept between frames.
struct Speaker {
    engine::Entity entity;
    const engine::Transform* transform = nullptr;
};

// The replicated unit of a GUID, found by walking the replicated entities.
std::optional<Speaker> find_speaker(engine::World& w, uint64_t guid) {
    // This scans the replicated entities on each call, and it is called once per usable queued
    // line and once per live bubble.
    for (auto [e, id, transform] : w.query<engine::Entity, const net::Guid&, const engine::Transform&, engine::With<net::NetEntity>>())
        if (id.value == guid) return Speaker{e, &transform};
    return std::nullopt;
}

// The position that range is measured from; none when no single embodied entity exists, which
// refuses new lines and fades existing bubbles out.
std::optional<glm::vec3> body_position(engine::World& w) {
    auto bodies = w.query<const engine::Transform&, engine::With<net::Embodied>>();
    if (auto one = bodies.single()) return std::get<0>(*one).translation;
    return std::nullopt;
}

float distance_sq(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The world camera as the drawing needs it.
struct View {
    const engine::Projection* projection = nullptr;
    const engine::GlobalTransform* transform = nullptr;
    std::optional<glm::vec2> viewport;  // logical size; none while the target's size is unknown
};

float window_scale(engine::World& w) {
    auto windows = w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
    if (auto one = windows.single()) return std::get<0>(*one).scale();
    return 1.0f;
}

// No view at all means there is no single world camera. A view can still lack its viewport, and
// live_bubbles handles that case separately.
std::optional<View> world_view(engine::World& w, float factor) {
    const auto camera = world_touch::single_world_camera_view(w);
    if (!camera) return std::nullopt;
    return View{camera->projection, camera->transform, world_touch::logical_viewport(w, *camera->camera, factor)};
}

// Step 2: every queued line becomes its speaker's bubble or a traced refusal.
void take_lines(engine::World& w, BubbleQueue& queue, Bubbles& bubbles, std::optional<glm::vec3> body, float now) {
    // Taking the whole queue at once empties it whatever happens next, so a refused line is not
    // tried again on a later frame.
    std::vector<QueuedLine> lines = std::exchange(queue.lines, {});
    // Either resource may be absent: without plates no line is refused on their account, and
    // without a SelfGuid no line counts as the player's own.
    const auto* plates = w.res<vplates::VPlates>();
    const auto* self = w.res<net::SelfGuid>();
    for (QueuedLine& line : lines) {
        std::string text = strip_markup(line.text);
        const size_t words = count_words(text);
        if (text.empty() || words == 0) {
            trace_refusal(line.sender, "empty-text");
            continue;
        }
        const auto speaker = find_speaker(w, line.sender);
        if (!speaker) {
            trace_refusal(line.sender, "sender-not-a-live-unit");
            continue;
        }
        if (plates && plates->shows(speaker->entity)) {
            trace_refusal(line.sender, "v-plate-on-speaker");
            continue;
        }
        if (!body) {
            trace_refusal(line.sender, "no-local-player");
            continue;
        }
        const float d2 = distance_sq(speaker->transform->translation, *body);
        // The range is tested here on arrival and again every frame in next_alpha. A line from too
        // far away makes no bubble, so walking closer later does not reveal it.
        if (d2 > kRangeSquared) {
            trace_refusal(line.sender, fmt::format("out-of-range dist={:.1f}yd", std::sqrt(d2)));
            continue;
        }
        const BubbleKind* kind = bubble_kind(line.kind);
        const bool own = self && self->guid == line.sender;
        const auto* stand = w.get<dressing::StandBoxHeight>(speaker->entity);
        Bubble b;
        b.text = std::move(text);
        // A kind without a table entry falls back to white text.
        b.colour = kind ? kind->colour : glm::vec3(1.0f);
        b.born = now;
        b.duration = reading_time(words, own);
        // Without a stand box the height is 0 and the bubble sits kAnchorLift above the speaker's
        // position. A box of 2 yards on a speaker scaled by 1.5 gives 3.
        b.height = (stand ? stand->value : 0.0f) * speaker->transform->scale.y;
        b.alpha = 0;
        // Replaces any bubble the speaker already has, so a new line restarts the clock and fades
        // in from zero again.
        bubbles.by_speaker[line.sender] = std::move(b);
    }
}

// can_draw implies that view holds a value, and the code that dereferences view relies on this.
struct FrameInputs {
    float now = 0, dt = 0, scale = 1;
    std::optional<glm::vec3> body;
    std::optional<View> view;
    bool can_draw = false;  // font atlas, camera and art are all there
};

// Step 4: ages and fades every bubble, marks its speaker live and lists the drawable ones; the
// GUIDs of bubbles that end this frame go to `gone`.
std::vector<Pending> live_bubbles(engine::World& w, Bubbles& bubbles, BubblesActive& active, const FrameInputs& in,
                                  std::vector<uint64_t>& gone) {
    std::vector<Pending> pending;
    for (auto& [guid, bubble] : bubbles.by_speaker) {
        const auto speaker = find_speaker(w, guid);
        if (!speaker) {
            // A speaker that has left the world ends its bubble at once, without a fade. The GUID
            // is only noted, because erasing from the map here would disturb the loop over it.
            gone.push_back(guid);
            continue;
        }
        const glm::vec3 position = speaker->transform->translation;
        const std::optional<float> body_d2 = in.body ? std::optional(distance_sq(position, *in.body)) : std::nullopt;
        const auto alpha = next_alpha(bubble, in.now, in.dt, body_d2);
        if (!alpha) {
            gone.push_back(guid);
            continue;
        }
        bubble.alpha = *alpha;
        // The speaker counts as live even when the bubble is fully transparent, off the screen or
        // not drawable, so readers of BubblesActive see the bubble's life and not its visibility.
        active.speakers.insert(speaker->entity);
        if (!in.can_draw || bubble.alpha <= 0.0f) continue;
        const glm::vec3 anchor = position + glm::vec3(0.0f, bubble.height + kAnchorLift, 0.0f);
        if (!in.view->viewport) {
            trace_refusal(guid, "no-viewport");
            continue;
        }
        const glm::vec2 vp = *in.view->viewport;
        // The overlay projection gives nothing behind the camera and outside the viewport alike: a
        // speaker whose anchor is off the screen is refused for this frame.
        const auto screen = ui_pass::project_overlay(*in.view->projection, *in.view->transform, anchor, vp.x, vp.y);
        if (!screen) {
            trace_refusal(guid, "not-on-screen (behind the camera)");
            continue;
        }
        // The distance stored here is from the camera and sets the stacking order, unlike the
        // distance from the body above, which drives the fade.
        pending.push_back(Pending{speaker->entity, guid, *screen, vp,
                                  distance_sq(in.view->transform->translation(), position), anchor, position});
    }
    return pending;
}

void trace_drawn(const Bubble& bubble, const Pending& p, const BubbleBox& box, float border, float scale,
                 const View& view, bool to_stderr) {
    if (to_stderr)
        std::fprintf(stderr, "%s\n",
                     fmt::format("bubble-trace: viewport={:.0f}x{:.0f} frame=({:.1f},{:.1f})..({:.1f},{:.1f}) border={:.1f} "
                                 "alpha={:.2f} text=\"{}\"",
                                 p.viewport.x, p.viewport.y, box.left, box.top, box.right, box.bottom, border, bubble.alpha,
                                 bubble.text)
                         .c_str());
    // The stderr line and this trace have separate switches, so either can appear without the
    // other.
    if (!quarnel_assets::trace::enabled_for("bub")) return;
    const glm::vec3 cam = view.transform->translation();
    // Adding zero keeps a negated zero from printing as "-0.0000".
    const glm::vec3 fwd = -glm::normalize(glm::vec3(view.transform->m[2])) + glm::vec3(0.0f);
    quarnel_assets::trace::line(
        "bub", fmt::format("e={} vp=({:.2f},{:.2f}) anchor=[{:.4f},{:.4f},{:.4f}] cam=[{:.4f},{:.4f},{:.4f}] "
                           "fwd=[{:.4f},{:.4f},{:.4f}] pos=[{:.4f},{:.4f},{:.4f}] scr=({:.3f},{:.3f}) frame=({:.2f},{:.2f}) "
                           "scale={:.2f}",
                           p.speaker.index, p.viewport.x, p.viewport.y, p.anchor.x, p.anchor.y, p.anchor.z, cam.x, cam.y,
                           cam.z, fwd.x, fwd.y, fwd.z, p.position.x, p.position.y, p.position.z, p.screen.x, p.screen.y,
                           box.left, box.bottom, scale));
}

// Step 7: the stacked bubbles' quads, nearest last.
void draw_all(const Bubbles& bubbles, const std::vector<Pending>& pending, const FrameInputs& in,
              const ui_text::engine::gpu::UiFontAtlas& atlas, const BubbleArt& art, std::vector<ui_pass::UiQuad>& out) {
    const bool to_stderr = quarnel_app::switches::bubble_trace.equals("1");
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        const auto found = bubbles.by_speaker.find(p.guid);
        if (found == bubbles.by_speaker.end()) continue;
        BubbleBox box;
        float border = 0;
        std::vector<ui_pass::UiQuad> quads;
        {
            // The text engine stays locked just for measuring and laying out this bubble; the
            // inner block releases it before the tracing.
            const auto engine = atlas.lock();
            quads = bubble_quads(*engine, found->second, p, depth_base(i), in.scale, art, &box, &border);
        }
        // Empty when the viewport is so small that the font size rounds to zero; such a bubble is
        // neither traced nor drawn.
        if (quads.empty()) continue;
        trace_drawn(found->second, p, box, border, in.scale, *in.view, to_stderr);
        out.insert(out.end(), std::make_move_iterator(quads.begin()), std::make_move_iterator(quads.end()));
    }
}

ui_pass::UiQuad art_quad(const engine::Handle<engine::Image>& texture, ui_pass::UiRect rect, ui_pass::UiCorners uvs,
                         uint64_t depth, float alpha) {
    ui_pass::UiQuad q;
    q.texture = texture;
    q.rect = rect;
    q.uvs = uvs;
    q.z = depth;
    q.color = {1.0f, 1.0f, 1.0f, alpha};
    return q;
}

// The frame's pieces over the box, cut in the interface's upward y and turned back to screen y.
void frame_quads(const BubbleBox& box, float border, uint64_t depth, float alpha, const BubbleArt& art,
                 std::vector<ui_pass::UiQuad>& out) {
    backdrop::Backdrop drop;
    drop.bg_file = kBackground;
    drop.edge_file = kBorder;
    drop.tile = false;
    drop.tile_size = 0;
    drop.edge_size = border;
    drop.insets = {border, border, border, border};
    drop.bg_color = {1, 1, 1, 1};
    drop.border_color = {1, 1, 1, 1};
    // Negating y turns the downward screen axis upward: a box with top 100 and bottom 150 is
    // passed as -150 and -100, which keeps the bottom edge the smaller value.
    const quarnel_ui::layout::Rect rect{-box.bottom, box.left, -box.top, box.right};
    // The border's coordinates can be pulled in only when both pixel sizes are known; otherwise
    // they are used unchanged.
    const bool inset = art.border_width > 0 && art.border_height > 0;
    for (const backdrop::BackdropPiece& piece : backdrop::pieces(rect, drop)) {
        backdrop::Quad tex = piece.tex_coords;
        if (!piece.background && inset) tex = backdrop::inset_atlas_bleed(tex, float(art.border_width), float(art.border_height));
        // The bounds start at the first corner and widen over all of them, because negating y back
        // swaps which corner is lowest and the pieces' corner order is not assumed.
        ui_pass::UiRect r{piece.corners[0].x, -piece.corners[0].y, piece.corners[0].x, -piece.corners[0].y};
        for (const backdrop::Vec2& c : piece.corners) {
            r.min_x = std::fmin(r.min_x, c.x);
            r.max_x = std::fmax(r.max_x, c.x);
            r.min_y = std::fmin(r.min_y, -c.y);
            r.max_y = std::fmax(r.max_y, -c.y);
        }
        ui_pass::UiCorners uvs{};
        for (size_t k = 0; k < 4; ++k) uvs[k] = {tex[k].x, tex[k].y};
        out.push_back(piece.background ? art_quad(art.background, r, uvs, depth + 256, alpha)
                                       : art_quad(art.border, r, uvs, depth + 257, alpha));
    }
}

}  // namespace drive_detail

// Halves round away from zero, so 2.5 becomes 3.
float nearest(float x) { return std::round(x); }

// Sizes everything from the viewport's diagonal. For 1920 by 1080 the diagonal is about 2203,
// damped to 1280 + 923 / 2, about 1741; that gives a border of 24, a margin and font of 17 and a
// wrap width of 348. For a viewport of zero size the border's division gives NaN, which fmax turns
// into 1, while the font becomes 0 and bubble_quads draws nothing.
BubbleMetrics bubble_metrics(float vw, float vh) {
    const float d = std::sqrt(vw * vw + vh * vh);
    const float dd = d <= drive_detail::kFullRateDiagonal ? d : drive_detail::kFullRateDiagonal + (d - drive_detail::kFullRateDiagonal) / 2.0f;
    BubbleMetrics m;
    m.border = std::fmax(1.0f, nearest(vw / d * dd / 64.0f));
    m.margin = nearest(dd * 0.01f);
    m.font = std::fmin(m.margin, drive_detail::kMaxFont);
    m.wrap = nearest(dd * 0.2f);
    return m;
}

// A line longer than the wrap width takes that width; a shorter one keeps its own, but at least
// two borders. With wrap 348 and border 24, a width of 500 gives 348, 200 stays 200 and 30 becomes
// 48.
float text_width(float single_line, const BubbleMetrics& metrics) {
    return metrics.wrap < single_line ? metrics.wrap : std::fmax(single_line, 2.0f * metrics.border);
}

// Centres the box on the anchor horizontally and rests its bottom on it.
BubbleBox bubble_box(glm::vec2 anchor, float scale, glm::vec2 text_size, float margin) {
    const float width = std::ceil(text_size.x) + 2.0f * margin;
    const float height = std::ceil(text_size.y) + 2.0f * margin;
    BubbleBox box;
    // Left and bottom are snapped to whole physical pixels: at scale 1.5 a y of 101 is 151.5
    // physical, rounds to 152 and returns as about 101.33. Top and right follow from the size, so
    // the box does not change size as the speaker moves.
    box.left = nearest((anchor.x - width / 2.0f) * scale) / scale;
    box.bottom = nearest(anchor.y * scale) / scale;
    box.top = box.bottom - height;
    box.right = box.left + width;
    return box;
}

// Moves the opacity by one step and decides whether the bubble ends. Once reading time and linger
// are over it fades down and ends on reaching zero: with a step of 0.1, an alpha of 0.05 returns
// none. Before that, a bubble out of range, or without a known body, fades to zero but stays
// alive, so it can fade back in when the player returns.
std::optional<float> next_alpha(const Bubble& bubble, float now, float dt, std::optional<float> body_distance_sq) {
    const float step = kFadeRate * dt;
    if (now >= bubble.born + bubble.duration + kLinger) {
        const float alpha = bubble.alpha - step;
        if (alpha <= 0.0f) return std::nullopt;
        return alpha;
    }
    if (body_distance_sq && *body_distance_sq <= kRangeSquared) return std::fmin(1.0f, bubble.alpha + step);
    return std::fmax(0.0f, bubble.alpha - step);
}

void stack_sort(std::vector<Pending>& pending) {
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        // strong_order gives a total order even for NaN, which the sort needs to stay well
        // defined. Farther bubbles come first, and the GUID settles ties so that the map's
        // unspecified iteration order cannot make equal bubbles swap.
        const auto order = std::strong_order(a.camera_distance_sq, b.camera_distance_sq);
        if (order != 0) return order > 0;
        return a.guid < b.guid;
    });
}

// Each bubble takes four depths, 256 to 259 above its base, for background, border, tail and text.
// Bubble 0 uses 256 to 259 and bubble 1 uses 260 to 263, so they do not interleave; indices past
// kMaxStackIndex share the last base.
uint64_t depth_base(size_t index) { return 4u * uint64_t(std::min(index, kMaxStackIndex)); }

std::vector<ui_pass::UiQuad> bubble_quads(ui_text::engine::TextEngine& engine, const Bubble& bubble, const Pending& p,
                                          uint64_t depth, float scale, const BubbleArt& art, BubbleBox* drawn_box,
                                          float* drawn_border) {
    namespace layout = ui_text::layout;
    const BubbleMetrics m = bubble_metrics(p.viewport.x, p.viewport.y);
    if (m.font <= 0.0f) return {};
    layout::FontSpec font;
    font.size = m.font;
    // Measured twice: first unwrapped to find the natural width, then wrapped at the chosen width
    // to find the height. The same font and width must be used for the layout below, or the text
    // would not fit its box.
    const float single = layout::measure::measure_text(engine, bubble.text, false, 0.0f, font).width;
    const float t = text_width(single, m);
    const float h = layout::measure::measure_text(engine, bubble.text, true, t, font).height;
    const BubbleBox box = bubble_box(p.screen, scale, {t, h}, m.margin);

    std::vector<ui_pass::UiQuad> quads;
    drive_detail::frame_quads(box, m.border, depth, bubble.alpha, art, quads);
    const float cx = (box.left + box.right) / 2.0f, cy = (box.top + box.bottom) / 2.0f;
    // The tail is one border wide, ends at the box's centre line and overlaps the bottom edge by a
    // quarter: with a border of 24 it starts 6 above the edge and reaches 18 below it.
    quads.push_back(drive_detail::art_quad(
        art.tail, {cx - m.border, box.bottom - m.border / 4.0f, cx, box.bottom + 3.0f * m.border / 4.0f}, ui_pass::kUnitUvs,
        depth + 258, bubble.alpha));
    const layout::Box text_box{cx - t / 2.0f, cy - h / 2.0f, cx + t / 2.0f, cy + h / 2.0f};
    const ui_text::markup::Rgba colour{bubble.colour.r, bubble.colour.g, bubble.colour.b, bubble.alpha};
    auto glyphs = layout::layout_text_quads_inner(engine, bubble.text, text_box, colour, quarnel_ui::justify::Horizontal::Center,
                                                  quarnel_ui::justify::Vertical::Middle, depth + 259, font, true, nullptr);
    quads.insert(quads.end(), std::make_move_iterator(glyphs.begin()), std::make_move_iterator(glyphs.end()));
    if (drawn_box) *drawn_box = box;
    if (drawn_border) *drawn_border = m.border;
    return quads;
}

void drive_bubbles(engine::World& world) {
    using namespace drive_detail;
    auto* queue = world.res_mut<BubbleQueue>();
    auto* bubbles = world.res_mut<Bubbles>();
    auto* active = world.res_mut<BubblesActive>();
    if (!queue || !bubbles || !active) return;

    // 1. This frame's clock and the player's body.
    active->speakers.clear();
    // Without a frame clock both times stay 0, so no opacity changes that frame.
    FrameInputs in;
    if (const auto* time = world.res<engine::FrameTime>()) {
        in.dt = time->delta_secs();
        in.now = time->elapsed_secs();
    }
    in.body = body_position(world);

    // 2. New lines.
    if (!queue->lines.empty()) take_lines(world, *queue, *bubbles, in.body, in.now);

    // 3. The camera and the window's scale, only while there is a bubble.
    if (bubbles->by_speaker.empty()) return;
    in.scale = window_scale(world);
    in.view = world_view(world, in.scale);
    const auto* atlas = world.res<ui_text::engine::gpu::UiFontAtlas>();
    const auto* art = world.res<BubbleArt>();
    // A false value skips the drawing alone; live_bubbles still ages the bubbles and marks their
    // speakers.
    in.can_draw = atlas && art && in.view;

    // 4-5. Life and fading; the ended bubbles leave the map.
    std::vector<uint64_t> gone;
    std::vector<Pending> pending = live_bubbles(world, *bubbles, *active, in, gone);
    // Ended bubbles are erased after the loop over the map has finished.
    for (const uint64_t guid : gone) bubbles->by_speaker.erase(guid);
    if (pending.empty()) return;

    // 6-7. Stacking and drawing.
    auto* quads = world.res_mut<ui_pass::UiQuads>();
    // By now ageing, fading and removal are done, so a missing quad list costs this frame's
    // picture and nothing else.
    if (!quads) return;
    stack_sort(pending);
    // The dereferences hold because a pending bubble exists only if can_draw was true, which
    // requires the atlas, the art and the view.
    draw_all(*bubbles, pending, in, *atlas, *art, quads->overlay);
}

}  // namespace quarnel_app::chat_bubble
