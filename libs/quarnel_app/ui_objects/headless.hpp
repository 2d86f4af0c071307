// A script interface run inside a test app without the interface's own input routing and draw
// path (ui_script's input and extract/paint, which the programs run): one host of the frame object
// model as a resource, a small pointer feed (press, motion, release) that does what the pointer
// input does for raising and dragging, and the system that paints the settled frame tree into the
// interface quad pass every frame. Only tests build this scene.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/handle.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/ui_objects/painter.hpp"
#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_app/ui_text/engine/gpu.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::ui_objects {

// The resource: the interface host and the images its texture paths were loaded as.
struct ObjectScene {
    std::unique_ptr<quarnel_ui::script::UiScript> host;
    std::unordered_map<std::string, engine::Handle<engine::Image>> textures;
    std::optional<quarnel_ui::widget::FrameHandle> pressed;  // the frame the last press went to
    // The text height, in interface units, edit boxes and message frames draw their own lines at.
    float kind_text_height = 12;
};

// A host with every install step of the interface; the error of the first failing step. With a
// patch chain, its render probes answer from the archives (and the loose folder, when given):
// a texture exists and has a size when one of its image candidates decodes, a font when its file
// reads.
std::expected<ObjectScene, quarnel_ui::script::LuaError> make_object_scene(
    std::shared_ptr<const quarnel_formats::chain::Chain> chain = nullptr,
    std::optional<std::filesystem::path> loose_root = std::nullopt);

// The pointer at (x, y) in interface units: stored as the last pointer position, then the move
// and the sizing in progress follow it.
void pointer_motion(ObjectScene& scene, float x, float y);
// A button press at the last pointer position: the frame under it (mouse enabled, its hit
// rectangle containing the pointer) is raised; a press inside that frame's title region starts a
// move by the title; the frame's "OnMouseDown" runs with the button as arg1. Handler errors are
// recorded as script errors.
void pointer_press(ObjectScene& scene, std::string_view button);
// The release: a move by the title ends; "OnMouseUp" runs for the frame the press went to.
void pointer_release(ObjectScene& scene, std::string_view button);

// The scene's images of interface texture paths: each path is loaded through `assets` once and
// kept in the scene; none for a path not loaded before when there is no asset server.
TextureLookup scene_textures(ObjectScene& scene, engine::AssetServer* assets);

// Update, in the quad-append set: fits the interface's screen to the primary window, settles the
// layout and paints the frame tree into the overlay lane (texts through the font atlas when there
// is one; textures loaded through the asset server once per path).
void paint_object_scene(engine::ResMut<ui_pass::UiQuads> quads, engine::ResMut<ObjectScene> scene,
                        engine::Option<engine::ResMut<engine::AssetServer>> server,
                        engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>> atlas,
                        engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows);

}  // namespace quarnel_app::ui_objects
