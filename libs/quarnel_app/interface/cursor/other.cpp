/*
 * Puts the cursor's image on the primary window. setup reads the known cursor files once; drive
 * then prefers the icon of what the interface cursor carries and otherwise uses the stem of
 * DisplayedCursor. DriveMemory keeps the name last handled, an icon path or a stem, so an
 * unchanged cursor costs no image lookup, and the icons that failed, so they are not decoded or
 * logged again. Payload images stay in PayloadCursorImages for reuse.
 */
#include "quarnel_app/interface/cursor/other.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::cursor::other {

namespace detail {

std::optional<engine::Entity> primary_window(engine::World& w) {
    for (auto [e] : w.query<engine::Entity, engine::With<engine::platform::PrimaryWindow>>()) return e;
    return std::nullopt;
}

void show(engine::World& w, engine::Entity window, const engine::Image& image) {
    engine::platform::CursorIcon icon{image.desc.w, image.desc.h, image.data, glm::uvec2(0)};
    // An equal icon stays in place, so the component is not inserted again for the same picture.
    if (const auto* now = w.get<engine::platform::CursorIcon>(window); now && *now == icon) return;
    w.insert(window, std::move(icon));
}

// The payload's cursor image, made on first use; none when it cannot be made.
const engine::Image* payload_image(engine::World& w, const std::string& icon, DriveMemory& memory) {
    auto* made = w.res_mut<PayloadCursorImages>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    if (!made || !images) return nullptr;
    if (auto it = made->by_icon.find(icon); it != made->by_icon.end()) return images->get(it->second.id());
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    // drive records an icon as failed after a null result, which limits the decoding of a broken
    // icon to one attempt.
    if (memory.failed.contains(icon) || !assets) return nullptr;
    const auto decoded = assets->decode_rgba(icon);
    if (!decoded) return nullptr;
    auto handle = images->add(quarnel_assets::blp::cursor_image(32, 32, box_filter_cursor(decoded->pixels, decoded->width, decoded->height)));
    // The id is read before the next line moves the handle into the map.
    const engine::Image* image = images->get(handle.id());
    made->by_icon.emplace(icon, std::move(handle));
    return image;
}

}  // namespace detail

CursorImages read_cursor_images(const quarnel_assets::WorldAssets& assets, engine::Assets<engine::Image>& images) {
    CursorImages out;
    for (const std::string_view stem : kCursorStems) {
        if (auto handle = assets.decode_cursor(cursor_path(stem), images)) out.by_stem.emplace(std::string(stem), std::move(*handle));
        else engine::log::warn("cursor {}.blp missing/undecodable — mode falls back", stem);
    }
    return out;
}

void setup(engine::World& w) {
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    // Without both resources no CursorImages is inserted, and drive then leaves the mode cursor
    // alone.
    if (!assets || !images) return;
    w.insert_resource(read_cursor_images(*assets, *images));
}

void drive(engine::World& w) {
    const auto window = detail::primary_window(w);
    if (!window) return;
    auto& memory = w.init_resource<DriveMemory>();
    const auto* loading = w.res<loading_screen::LoadingScreen>();
    const bool cover = loading && loading->up;
    std::optional<std::string> icon;
    if (const auto* slot = w.non_send_mut<ui_script::InstalledHost>(); slot) icon = payload_icon(slot->seam().cursor_payload(), cover);
    if (icon) {
        // Icon paths and stems share `last`. When the payload is dropped, the stem differs from
        // the remembered path and the mode cursor is put back.
        if (memory.last == *icon) return;
        if (const engine::Image* image = detail::payload_image(w, *icon, memory)) {
            detail::show(w, *window, *image);
            memory.last = *icon;
            return;
        }
        // insert reports true only the first time, so each icon is warned about once. Control then
        // falls through to the mode cursor.
        if (memory.failed.insert(*icon).second)
            engine::log::warn("cursor payload icon {} missing/undecodable — mode cursor kept", *icon);
    }
    const auto* stems = w.res<CursorImages>();
    const auto* shown = w.res<DisplayedCursor>();
    const auto* images = w.res<engine::Assets<engine::Image>>();
    if (!stems || !shown || !images) return;
    const std::string stem = stem_of(*shown);
    if (memory.last == stem) return;
    const auto has = [&](std::string_view s) { return stems->by_stem.find(s) != stems->by_stem.end(); };
    if (const auto chosen = image_stem(stem, has))
        if (const engine::Image* image = images->get(stems->by_stem.find(*chosen)->second.id()))
            detail::show(w, *window, *image);
    // The wanted stem is stored, not the fallback that was shown. UnableRepair may show the Repair
    // image, and remembering "Repair" would fail the comparison above on every frame.
    memory.last = stem;
}

}  // namespace quarnel_app::cursor::other
