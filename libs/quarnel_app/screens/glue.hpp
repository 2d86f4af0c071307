// The pre-game ("glue") screens' shared toolkit: the plug-in that sets up the art set, the click
// buffer, the modal dialog and the highlight material, and the per-frame systems that give every
// glue widget its behaviour (clicks, button faces and captions, highlights, pressed art, outline
// copies, the pillarboxed canvas).
//
// Files:
//   glue           this plug-in, the canvas and the behaviour systems
//   glue/art       the glue texture set
//   glue/backdrop  border strips cut into eight pieces that follow their node
//   glue/add_material  the additive highlight material
//   glue/widgets   the widget builders and the widget markers
//   glue/edit_field  one-line text fields drawn from an edit-box state
//   glue/dialog    the modal dialog and its answers
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::glue {

namespace art {
struct GlueArt;
}

// The root node of a pre-game screen, pillarboxed on very wide windows by fit_glue_canvas.
struct GlueCanvas {};

// The nodes clicked in this frame: complete when the stage before the update ends.
struct GlueClicks {
    std::unordered_set<engine::Entity> entities;
    [[nodiscard]] bool hit(engine::Entity e) const { return entities.contains(e); }
};

// The four painting systems (nothing else is ordered against it).
inline const engine::SetLabel GlueVisuals = engine::declare_set("GlueVisuals");

// What glue_clicks remembers between frames: the nodes pressed and not yet released.
struct HeldPresses {
    std::unordered_set<engine::Entity> held;
};

using PrimaryWindows = engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;

// A press followed by a release while the pointer is still over the node is a click, reported in
// the frame the release is first seen; dragging off before releasing cancels it.
void glue_clicks(engine::Local<HeldPresses> memo, engine::ResMut<GlueClicks> clicks,
                 engine::Query<engine::Entity, const engine::Interaction&> states);

// Button faces from the panel-button art and caption colours, by state.
struct ButtonFaces {
    engine::Query<engine::Entity, const engine::Interaction&, const widgets::GlueDisabled&,
                  engine::Opt<engine::Mut<engine::ImageNode>>, engine::Opt<engine::Mut<engine::BackgroundColor>>,
                  engine::Opt<const widgets::FallbackFace>, engine::Opt<const widgets::BtnTexCoords>,
                  engine::With<widgets::GlueBtn>, engine::Without<widgets::ArtSwap>>
        buttons;
    engine::Query<const engine::Children&> children;
    engine::Query<engine::Mut<engine::Text>, engine::With<widgets::GlueCaption>> captions;
    using bundle = engine::Bundle<decltype(buttons), decltype(children), decltype(captions)>;
};
void glue_button_visuals(engine::Option<engine::Res<art::GlueArt>> art, ButtonFaces faces);

// Highlight overlays shown while their button is enabled and hot or locked.
void glue_hilights(engine::Query<engine::Mut<engine::Visibility>, const engine::ChildOf&, engine::With<widgets::Hilight>> hilights,
                   engine::Query<const engine::ChildOf&> links,
                   engine::Query<const engine::Interaction&, engine::Opt<const widgets::GlueDisabled>,
                                 engine::Opt<const widgets::LockHighlight>, engine::With<engine::Button>>
                       buttons);

// The pressed art of image buttons.
void art_swaps(engine::Query<const widgets::ArtSwap&, const engine::Interaction&, engine::Mut<engine::ImageNode>,
                             engine::Without<widgets::GlueBtn>>
                   buttons);

// Copies the string of a changed text into the outline copies beside it.
void sync_outlines(engine::Query<engine::Entity, const engine::Text&, const engine::ChildOf&, engine::Changed<engine::Text>,
                                 engine::Without<widgets::OutlineCopy>>
                       changed,
                   engine::Query<const engine::Children&> children,
                   engine::Query<engine::Mut<engine::Text>, engine::With<widgets::OutlineCopy>> copies);

// Seats each outline copy its offset in physical pixels away from the text.
void seat_outline_copies(PrimaryWindows windows, engine::Query<const widgets::OutlineCopy&, engine::Mut<engine::Node>> copies);

// The left and right insets, in logical pixels, that keep a canvas no wider than 1.6720427 times
// the window height; both 0 on narrower windows. A zero or non-finite scale factor counts as 1.
struct CanvasInsets {
    float left = 0, right = 0;
    bool operator==(const CanvasInsets&) const = default;
};
CanvasInsets canvas_insets(uint32_t physical_width, uint32_t physical_height, float scale_factor);

// Every frame after the update, before the layout: pillarboxes each screen's root.
void fit_glue_canvas(PrimaryWindows windows, engine::Query<engine::Mut<engine::Node>, engine::With<GlueCanvas>> canvases);

// The yaw change in radians for a horizontal drag of dx logical pixels: 0.6 degrees per pixel at a
// window 768 logical pixels high, proportionally more on lower windows.
float drag_yaw(float dx, const engine::platform::Window* window);

// What a pre-game screen's builder does this frame. `built` is the standing tree's scale and whether
// the panel art was there when it was built (none: no tree yet). A tree is rebuilt on any change of
// the scale (exact comparison, so every height change rebuilds) and once when the art arrives late;
// the first tree waits for the art until the application has run `wait_secs`.
enum class ScreenStep : uint8_t { Wait, Keep, Build, Rebuild };
struct BuiltScreen {
    float scale = 1.0f;
    bool art_ready = false;
};
[[nodiscard]] ScreenStep screen_step(std::optional<BuiltScreen> built, bool art_ready, float scale, double elapsed_secs,
                                     double wait_secs = 1.0);

struct GluePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::glue::GluePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::glue
