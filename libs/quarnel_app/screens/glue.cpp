/*
 * Runs the widgets shared by the pre-game screens: it turns pointer states into clicks, paints
 * buttons and their highlights, keeps text outlines in step with their text, and fits the canvas
 * to the scene's picture. Clicks are worked out first in the frame and published in GlueClicks,
 * which is rebuilt on each run; the painting systems read the interaction states directly. Most
 * systems compare before they write, so an unchanged widget is left untouched. The free functions
 * at the end give screens their drag angle and their build or rebuild decision.
 */
#include "quarnel_app/screens/glue.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ui/material_node.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::glue {

namespace {

using widgets::BtnTexCoords;

constexpr float kDragRadiansPerPixel = 0.0104719764f;  // 0.6 degrees at 768 logical pixels high
constexpr float kReferenceHeight = 768;
const glm::vec4 kCaptionDisabled = widgets::srgb(0.5f, 0.5f, 0.5f), kCaptionHot{1, 1, 1, 1};
const glm::vec4 kDisabledTint = widgets::srgb(0.45f, 0.45f, 0.45f);
constexpr float kFallbackIdleAlpha = 0.05f, kFallbackHotAlpha = 0.14f;
// A node tree deeper than this is taken as broken rather than walked further.
constexpr int kMaxAncestors = 1024;

// Callers divide by the result, so zero, negative, infinite and NaN scales become 1.
float sane_scale(float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; }

// Null unless exactly one window matches; callers then fall back to a scale of 1 or to no insets.
const engine::platform::Window* primary_window(PrimaryWindows& windows) {
    if (windows.count() != 1) return nullptr;
    return &std::get<0>(*windows.single());
}

bool hot(engine::Interaction i) { return i != engine::Interaction::None; }

// The caption colours: grey when disabled, white when hot, gold otherwise.
void paint_captions(engine::Entity button, glm::vec4 colour, ButtonFaces& faces) {
    // Walks all descendants of the button with an explicit stack, not the button itself. The cap
    // of 65536 steps ends the walk even if the links form a loop.
    std::vector<engine::Entity> stack;
    if (auto kids = faces.children.get(button)) stack = std::get<0>(*kids).to_vector();
    for (size_t walked = 0; !stack.empty() && walked < (size_t(1) << 16); ++walked) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        if (auto caption = faces.captions.get(e)) {
            auto& text = std::get<0>(*caption);
            // Only the first run follows the button's state; later runs keep their own colours.
            if (!text->spans.empty() && text->spans[0].colour != colour) text.edit().spans[0].colour = colour;
        }
        if (auto kids = faces.children.get(e))
            for (engine::Entity k : std::get<0>(*kids)) stack.push_back(k);
    }
}

// A wanted zero matches zero in any unit except Auto, so a node already at 0 percent is not
// rewritten as 0 pixels. Other values must be equal pixel values.
bool same_zero(engine::Val v, float want) {
    if (want == 0) return v.kind != engine::Val::Auto && v.v == 0;
    return v == engine::Val::px(want);
}

}  // namespace

// A click is a press followed by a release over the same node, so presses are remembered between
// runs. Pressed, Pressed, Hovered gives a click on the third run; Pressed, None gives none.
void glue_clicks(engine::Local<HeldPresses> memo, engine::ResMut<GlueClicks> clicks,
                 engine::Query<engine::Entity, const engine::Interaction&> states) {
    GlueClicks& out = clicks.edit();
    // A click lasts for one run, so readers must look at it before the next.
    out.entities.clear();
    for (auto it = memo->held.begin(); it != memo->held.end();) {
        auto state = states.get(*it);
        if (state && std::get<1>(*state) == engine::Interaction::Pressed) {
            ++it;
            continue;
        }
        // Released over the node: a click; the pointer elsewhere or the node gone: none.
        if (state && std::get<1>(*state) == engine::Interaction::Hovered) out.entities.insert(*it);
        it = memo->held.erase(it);
    }
    // Added after the held presses are settled, so a press can become a click on the next run at
    // the earliest.
    for (auto [e, state] : states)
        if (state == engine::Interaction::Pressed) memo->held.insert(e);
}

void glue_button_visuals(engine::Option<engine::Res<art::GlueArt>> art_res, ButtonFaces faces) {
    static const art::GlueArt kNoArt{};
    const art::GlueArt& art = art_res ? **art_res : kNoArt;
    for (auto [e, state, disabled, image, background, fallback, coords] : faces.buttons) {
        const bool is_hot = hot(state);
        const art::SizedImage* shown = nullptr;
        glm::vec4 tint = widgets::kFaceWhite;
        // The up face decides whether art is used at all. Without it only the fallback background
        // changes, and the branches below may rely on it as the substitute for a missing down or
        // disabled face.
        if (!art.button_up) {
            if (fallback && background) {
                const float alpha = !disabled.v && is_hot ? kFallbackHotAlpha : kFallbackIdleAlpha;
                background->set_if_neq(engine::BackgroundColor{glm::vec4(1, 1, 1, alpha)});
            }
        } else if (disabled.v) {
            shown = art.button_disabled ? &*art.button_disabled : &*art.button_up;
            if (!art.button_disabled) tint = kDisabledTint;
        } else {
            shown = state == engine::Interaction::Pressed && art.button_down ? &*art.button_down : &*art.button_up;
        }
        if (shown && image) {
            const BtnTexCoords c = coords ? *coords : BtnTexCoords{};
            engine::ImageNode face = image->get();
            face.image = shown->image;
            face.colour = tint;
            face.rect = art::tc_rect(art.button_up->size.x, art.button_up->size.y, c.left, c.right, c.top, c.bottom);
            image->set_if_neq(face);
        }
        // Captions are coloured with or without art, and disabled wins over hot.
        paint_captions(e, disabled.v ? kCaptionDisabled : is_hot ? kCaptionHot : widgets::kGlueGold, faces);
    }
}

// Climbs from each highlight to its nearest button ancestor, which alone decides: lit when it is
// not disabled and is either hot or locked. A highlight with no button above it is hidden.
void glue_hilights(engine::Query<engine::Mut<engine::Visibility>, const engine::ChildOf&, engine::With<widgets::Hilight>> hilights,
                   engine::Query<const engine::ChildOf&> links,
                   engine::Query<const engine::Interaction&, engine::Opt<const widgets::GlueDisabled>,
                                 engine::Opt<const widgets::LockHighlight>, engine::With<engine::Button>>
                       buttons) {
    for (auto [visibility, link] : hilights) {
        bool lit = false;
        engine::Entity at = link.parent;
        for (int depth = 0; depth < kMaxAncestors; ++depth) {
            if (auto button = buttons.get(at)) {
                auto [state, disabled, lock] = *button;
                lit = !(disabled && disabled->v) && (hot(state) || (lock && lock->v));
                break;
            }
            auto up = links.get(at);
            if (!up) break;
            at = std::get<0>(*up).parent;
        }
        visibility.set_if_neq(lit ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
}

// A hovered button keeps its idle picture. Buttons with GlueBtn are left out because
// glue_button_visuals chooses theirs.
void art_swaps(engine::Query<const widgets::ArtSwap&, const engine::Interaction&, engine::Mut<engine::ImageNode>,
                             engine::Without<widgets::GlueBtn>>
                   buttons) {
    for (auto [swap, state, image] : buttons) {
        const auto& want = state == engine::Interaction::Pressed ? swap.pressed : swap.idle;
        if (image->image != want) image.edit().image = want;
    }
}

// Carries a changed text to the outline copies beside it under the same parent. Copies are
// excluded from the changed texts, so writing one does not start another round. Every copy under
// the parent takes the text, so a parent should hold one source text.
void sync_outlines(engine::Query<engine::Entity, const engine::Text&, const engine::ChildOf&, engine::Changed<engine::Text>,
                                 engine::Without<widgets::OutlineCopy>>
                       changed,
                   engine::Query<const engine::Children&> children,
                   engine::Query<engine::Mut<engine::Text>, engine::With<widgets::OutlineCopy>> copies) {
    for (auto [e, text, link] : changed) {
        auto siblings = children.get(link.parent);
        if (!siblings) continue;
        // A copy holds the whole visible text, whatever colours its runs have.
        std::string whole;
        for (const engine::TextSpan& s : text.spans) whole += s.text;
        for (engine::Entity sibling : std::get<0>(*siblings)) {
            auto copy = copies.get(sibling);
            if (!copy) continue;
            auto& t = std::get<0>(*copy);
            // A mere recolouring, such as paint_captions makes, also counts as a change but stops
            // here, and a copy keeps its own colour when its text is replaced.
            if (t->spans.size() == 1 && t->spans[0].text == whole) continue;
            const glm::vec4 colour = t->spans.empty() ? widgets::kOutlineBlack : t->spans[0].colour;
            t.set(engine::Text::plain(whole, colour));
        }
    }
}

// Offsets are in physical pixels: an offset of 1 becomes 0.5 logical pixels at a scale of 2, so
// the outline keeps its thickness on screen. Running each time picks up a changed scale.
void seat_outline_copies(PrimaryWindows windows, engine::Query<const widgets::OutlineCopy&, engine::Mut<engine::Node>> copies) {
    const engine::platform::Window* primary = primary_window(windows);
    const float s = primary ? sane_scale(primary->scale()) : 1.0f;
    for (auto [offset, node] : copies) {
        const engine::Val left = engine::Val::px(offset.x / s), top = engine::Val::px(offset.y / s);
        if (node->left == left && node->top == top) continue;
        engine::Node& n = node.edit();
        n.left = left;
        n.top = top;
    }
}

// Without a pillarbox both insets are 0 and the canvas fills the window. With a width of 2000, a
// scale of 2 and a canvas of 1600 starting at 200, each inset is 100 logical pixels.
CanvasInsets canvas_insets(uint32_t physical_width, uint32_t physical_height, float scale_factor) {
    // The canvas is as wide as the pre-game scene's picture beside it.
    namespace gb = portrait::glue_booth;
    const auto widest = gb::pillarbox_for(gb::window_aspect(physical_width, physical_height, scale_factor));
    if (!widest) return {};
    const float s = sane_scale(scale_factor);
    const uint32_t wide = std::max(physical_width, 1u);
    const gb::PillarboxColumns canvas = gb::pillarbox_columns(physical_width, physical_height, *widest);
    return {float(canvas.x) / s, float(wide - canvas.width - canvas.x) / s};
}

void fit_glue_canvas(PrimaryWindows windows, engine::Query<engine::Mut<engine::Node>, engine::With<GlueCanvas>> canvases) {
    if (canvases.is_empty()) return;
    CanvasInsets insets;
    if (const engine::platform::Window* primary = primary_window(windows))
        insets = canvas_insets(primary->physical.x, primary->physical.y, primary->scale());
    for (auto [node] : canvases) {
        if (same_zero(node->left, insets.left) && same_zero(node->right, insets.right)) continue;
        engine::Node& n = node.edit();
        n.left = engine::Val::px(insets.left);
        n.right = engine::Val::px(insets.right);
    }
}

// Scales by window height, so dragging across the same share of it turns the model equally: 100
// pixels give 60 degrees at a height of 768 and 30 at 1536. The height is held to at least 1 to
// avoid dividing by zero.
float drag_yaw(float dx, const engine::platform::Window* window) {
    float h = kReferenceHeight;
    if (window) h = std::max(1.0f, float(window->physical.y) / sane_scale(window->scale()));
    return dx * (kReferenceHeight / h) * kDragRadiansPerPixel;
}

// With a wait of 2 seconds and no art, 1.5 seconds elapsed gives Wait and 2.1 gives Build. Art
// arriving later gives one Rebuild, once the new tree records that it has art; art that goes away
// again causes none.
ScreenStep screen_step(std::optional<BuiltScreen> built, bool art_ready, float scale, double elapsed_secs,
                       double wait_secs) {
    if (built) {
        const bool late_art = art_ready && !built->art_ready;
        return late_art || built->scale != scale ? ScreenStep::Rebuild : ScreenStep::Keep;
    }
    return art_ready || elapsed_secs > wait_secs ? ScreenStep::Build : ScreenStep::Wait;
}

void GluePlugin::build(engine::App& app) {
    namespace labels = engine::labels;
    app.add_plugin(engine::UiMaterialPlugin<add_material::AddUiMaterial>{});
    app.init_resource<art::GlueArt>();
    app.add_systems(engine::Startup, engine::system<&glue_strings::load_glue_strings>("glue_strings::load_glue_strings")
                                         .after(quarnel_assets::AssetSet));
    app.init_resource<GlueClicks>();
    app.init_resource<dialog::GlueDialog>();
    app.add_message<dialog::GlueDialogAnswer>();
    // The game sounds play it; registered here too so the dialog can send it without them.
    app.add_message<sound::glue::GlueSound>();
    // After the focus stage, so the clicks come from this frame's interaction states.
    app.add_systems(engine::PreUpdate, engine::system<&glue_clicks>("glue::glue_clicks").after(labels::UiFocus));
    app.add_systems(engine::Update, engine::system<&backdrop::fit_backdrop_borders>("glue::backdrop::fit_backdrop_borders"));
    app.add_systems(engine::Update, engine::system<&seat_outline_copies>("glue::seat_outline_copies"));
    // Before layout, so new insets take effect in the same frame.
    app.add_systems(engine::PostUpdate, engine::system<&fit_glue_canvas>("glue::fit_glue_canvas").before(labels::UiLayout));
    // No order is set among the four systems of this set, so none may depend on another having run
    // first.
    app.add_systems(engine::Update, engine::system<&art_swaps>("glue::art_swaps").in_set(GlueVisuals));
    app.add_systems(engine::Update, engine::system<&glue_button_visuals>("glue::glue_button_visuals").in_set(GlueVisuals));
    app.add_systems(engine::Update, engine::system<&glue_hilights>("glue::glue_hilights").in_set(GlueVisuals));
    app.add_systems(engine::Update, engine::system<&sync_outlines>("glue::sync_outlines").in_set(GlueVisuals));
}

}  // namespace quarnel_app::glue
