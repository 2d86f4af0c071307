/*
 * Feeds pointer events into one interface host and turns its frame tree into overlay quads. A
 * press hits whatever lies under the position the last motion stored, so motion comes before
 * press; the press remembers its frame in the scene, and the release sends its event there and
 * forgets it. Script handlers are fired after the block that holds the model has ended. Painting
 * fits the screen, settles the layout, paints, and then lays out the texts, in that order, because
 * each step reads what the one before it wrote.
 */
#include "quarnel_app/ui_objects/headless.hpp"

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/assets/server.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/ui_objects/painter.hpp"
#include "quarnel_app/ui_text/engine/gpu.hpp"
#include "quarnel_app/ui_text/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/movable.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_objects {

namespace headless_detail {

using quarnel_ui::script::ids::ScriptId;
using quarnel_ui::script::model::Model;
using quarnel_ui::widget::FrameHandle;

// The interface's screen is 768 units high and as wide as the window's shape makes it.
constexpr float kScreenHeight = 768;

// The frame the pointer is over: the first in hit order that takes the mouse and whose hit
// rectangle holds the pointer.
std::optional<FrameHandle> frame_under_pointer(Model& model) {
    const auto order = quarnel_ui::order::traversal(model.arena);
    const float x = model.pointer[0], y = model.pointer[1];
    return quarnel_ui::order::hit_test(*order, [&](FrameHandle frame) {
        const quarnel_ui::widget::Frame* record = model.arena.frame(frame);
        // A frame that has no rectangle in the model cannot be hit, so the layout must be settled
        // before this is asked.
        const auto rect = model.frame_rects.find(frame);
        return record && record->mouse_enabled && rect != model.frame_rects.end() &&
               quarnel_ui::order::hit_rect_contains(rect->second, record->hit_rect_insets, x, y);
    });
}

// The title region is a region, so its rectangle is looked up among the region rectangles, not the
// frame ones. All four edges count as inside, and y grows upward: with left 100, right 300, bottom
// 700 and top 720, the pointer at (100, 720) is held and (100, 721) is not. A missing frame, title
// region or rectangle gives false.
bool title_region_holds_pointer(const Model& model, FrameHandle frame) {
    const quarnel_ui::widget::Frame* record = model.arena.frame(frame);
    if (!record || !record->title_region) return false;
    const auto rect = model.region_rects.find(*record->title_region);
    if (rect == model.region_rects.end()) return false;
    const float x = model.pointer[0], y = model.pointer[1];
    return x >= rect->second.left && x <= rect->second.right && y >= rect->second.bottom && y <= rect->second.top;
}

// No frame means the press or release has no target, and nothing runs. A failing handler does not
// stop the caller: its error is put on the host's error list.
void fire_mouse_handler(ObjectScene& scene, std::optional<ScriptId> frame, std::string_view handler, std::string_view button) {
    if (!frame) return;
    const quarnel_ui::script::types::ScriptValue argument{button};
    auto fired = quarnel_ui::script::event::fire_widget_handler(scene.host->lua(), *frame, handler,
                                                                std::span<const quarnel_ui::script::types::ScriptValue>(&argument, 1));
    if (!fired) scene.host->push_error(fired.error());
}

}  // namespace headless_detail

std::expected<ObjectScene, quarnel_ui::script::LuaError> make_object_scene(
    std::shared_ptr<const quarnel_formats::chain::Chain> chain, std::optional<std::filesystem::path> loose_root) {
    auto host = quarnel_ui::script::UiScript::create();
    if (!host) return std::unexpected(host.error());
    ObjectScene scene;
    // The host lives on the heap, so its address stays the same when the scene is moved into its
    // resource.
    scene.host = std::make_unique<quarnel_ui::script::UiScript>(std::move(*host));
    // Without a chain no probe is set and the loose folder goes unused. The probes hold their own
    // copies of the shared chain pointer and the folder, so both last as long as the probes do,
    // whatever the caller drops.
    if (chain) {
        namespace wa = quarnel_assets::world_assets;
        scene.host->set_texture_probe([chain, loose_root](std::string_view path) {
            return wa::sprite_dimensions(chain.get(), loose_root, path).has_value();
        });
        scene.host->set_texture_size_probe(
            [chain, loose_root](std::string_view path) { return wa::sprite_dimensions(chain.get(), loose_root, path); });
        scene.host->set_font_probe([chain, loose_root](std::string_view path) {
            return wa::read_chain_or_loose(chain.get(), loose_root, path).has_value();
        });
    }
    return scene;
}

// Nothing is settled and no handler runs here; the next press or paint settles the layout.
void pointer_motion(ObjectScene& scene, float x, float y) {
    quarnel_ui::script::model::ModelMut model = scene.host->model_mut();
    model->pointer = {x, y};
    quarnel_ui::script::object::movable::advance_move(*model, x, y);
    quarnel_ui::script::object::movable::advance_size(*model, x, y);
}

void pointer_press(ObjectScene& scene, std::string_view button) {
    // The hit test reads the rectangles the layout wrote, so changes made since the last paint
    // have to be settled first.
    quarnel_ui::script::object::layout_methods::settle(scene.host->lua());
    std::optional<headless_detail::ScriptId> target;
    {
        quarnel_ui::script::model::ModelMut model = scene.host->model_mut();
        // Written even when no frame is hit: a press on empty space clears the earlier target, and
        // the release after it fires nothing.
        scene.pressed = headless_detail::frame_under_pointer(*model);
        if (scene.pressed) {
            quarnel_ui::script::object::toplevel::raise(*model, *scene.pressed);
            if (headless_detail::title_region_holds_pointer(*model, *scene.pressed))
                quarnel_ui::script::object::movable::start_title_move(*model, *scene.pressed);
            // The script id is taken while the model is at hand, since the handler runs after this
            // block has let the model go.
            target = model->frame_id_of(*scene.pressed);
        }
    }
    headless_detail::fire_mouse_handler(scene, target, "OnMouseDown", button);
}

// The pointer's position is not looked at: a frame pressed and then dragged away from still gets
// its release.
void pointer_release(ObjectScene& scene, std::string_view button) {
    std::optional<headless_detail::ScriptId> target;
    {
        quarnel_ui::script::model::ModelMut model = scene.host->model_mut();
        // A move that was not started by the title is left running here.
        if (model->move_drag && model->move_drag->by_title) model->move_drag.reset();
        if (scene.pressed) target = model->frame_id_of(*scene.pressed);
    }
    // Cleared before the handler runs, so a second release without a new press finds no target.
    scene.pressed.reset();
    headless_detail::fire_mouse_handler(scene, target, "OnMouseUp", button);
}

// The returned lookup refers to the scene and the asset server without owning them, so it must not
// outlive either.
TextureLookup scene_textures(ObjectScene& scene, engine::AssetServer* assets) {
    return [&scene, assets](std::string_view path) -> std::optional<engine::Handle<engine::Image>> {
        // The key is the path exactly as written: the same file spelled with "\\" and with "/"
        // takes two entries.
        const std::string key(path);
        if (const auto found = scene.textures.find(key); found != scene.textures.end()) return found->second;
        // Images already in the scene are found before this check. The missing answer is not
        // stored, so a later call with a server still loads the path.
        if (!assets) return std::nullopt;
        engine::Handle<engine::Image> image = assets->load<engine::Image>(texture_asset_path(path));
        scene.textures.emplace(key, image);
        return image;
    };
}

void paint_object_scene(engine::ResMut<ui_pass::UiQuads> quads, engine::ResMut<ObjectScene> scene,
                        engine::Option<engine::ResMut<engine::AssetServer>> server,
                        engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>> atlas,
                        engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows) {
    ObjectScene& s = scene.edit();
    if (!s.host || windows.count() != 1) return;
    const auto [window] = *windows.single();
    const glm::vec2 logical = window.logical();
    // A window without area has no shape to fit, and the division below needs a height above zero.
    if (logical.x <= 0 || logical.y <= 0) return;
    // The height stays 768 and the width follows the window: 1600 by 900 gives 768 * 1600 / 900,
    // about 1365.3 units.
    s.host->model_mut()->set_screen_size(headless_detail::kScreenHeight * logical.x / logical.y, headless_detail::kScreenHeight);
    // After the new screen size, so that frames placed against the screen follow it, and before
    // painting, which reads the settled rectangles.
    quarnel_ui::script::object::layout_methods::settle(s.host->lua());

    engine::AssetServer* assets = server ? &(*server).edit() : nullptr;
    const TextureLookup lookup = scene_textures(s, assets);
    Painting painting;
    {
        quarnel_ui::script::model::ModelMut model = s.host->model_mut();
        painting = paint(*model, PaintView{logical.x, logical.y, s.kind_text_height}, lookup, 0);
    }
    ui_pass::UiQuads& lanes = quads.edit();
    for (ui_pass::UiQuad& q : painting.quads) lanes.overlay.push_back(std::move(q));
    // Without an atlas the texts are dropped for this frame; the quads above are already in the
    // lane.
    if (!atlas || painting.texts.empty()) return;
    // The lock is held through the whole loop, because every layout call below uses the text
    // engine behind it.
    auto text_engine = (*atlas).edit().lock();
    for (const PaintedText& t : painting.texts) {
        ui_text::layout::FontSpec font;
        font.size = t.size;
        const ui_text::layout::Box box{t.box.min_x, t.box.min_y, t.box.max_x, t.box.max_y};
        auto glyphs = ui_text::layout::layout_text_quads(*text_engine, t.text, box, {t.color.r, t.color.g, t.color.b, t.color.a},
                                                         t.justify.horizontal, t.justify.vertical, t.z, font, false);
        for (ui_pass::UiQuad& q : glyphs) lanes.overlay.push_back(std::move(q));
    }
}

}  // namespace quarnel_app::ui_objects
