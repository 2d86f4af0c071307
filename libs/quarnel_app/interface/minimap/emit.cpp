// The minimap drawing's start-up and per-frame shells: they gather what the steps read from the
// world and call the steps in their order.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/area_poi/area_poi.hpp"
#include "quarnel_app/game/poi_marker/poi_marker.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/minimap/blips.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::minimap::view {

namespace {

// Loads the minimap's art and tables once, then turns world state into interface quads, a hover
// record and possibly a ping on each frame. setup_minimap publishes MinimapAssets, and
// emit_minimap returns early until that resource exists. Each frame the map comes first, because
// the scale k that emit_map returns decides whether blips, dots, the corpse icon and the ping
// follow. The emitters share one BlipView and append to one UiQuads; those that can be hovered
// also share a local hover, which is stored in the world after the last dot.
inline constexpr engine::log::Target kSetupLog{"quarnel_app::minimap"};

TileLoader tile_loader(engine::AssetServer* server) {
    return [server](std::string_view hashed) {
        // The loader holds the bare server pointer, so it must not outlive the server. Without a
        // server it yields an empty handle instead of failing.
        if (!server) return ImageHandle{};
        return server->load_with_settings<engine::Image, quarnel_assets::blp::BlpLoaderSettings>(
            "mpq://textures/Minimap/" + std::string(hashed),
            [](quarnel_assets::blp::BlpLoaderSettings& s) { s.variant = quarnel_assets::blp::BlpVariant::MapTile; });
    };
}

// The drawable, mirrored objects other than the one the player controls.
std::vector<blips::MirroredObject> mirrored_objects(engine::World& w) {
    std::vector<blips::MirroredObject> out;
    // Positions come from the global transform, so objects parented to others still report world
    // coordinates. The store is borrowed from the world, not copied, which is why the list is
    // rebuilt for each frame's dots.
    for (auto [e, guid, net, gt, store] :
         w.query<engine::Entity, const net::Guid&, const net::NetEntity&, const engine::GlobalTransform&,
                 engine::Opt<const net::ObjectStore>, engine::Without<net::Embodied>>())
        out.push_back(blips::MirroredObject{e, guid.value, net.kind, gt.translation(), store});
    return out;
}

// 8. The tracking words of the player's own object (the first with SelfPlayer); zero without one.
blips::TrackingState tracking_state(engine::World& w) {
    // The loop returns on its first match. A creature word of 0x40 has bit 6 set and so tracks
    // creature type 7.
    for (auto [guid, store] : w.query<const net::Guid&, const net::ObjectStore&, engine::With<net::SelfPlayer>>()) {
        return blips::TrackingState{store.fields.player_track_creatures(), store.fields.player_track_resources(),
                                    store.fields.player_track_stealthed(), guid.value};
    }
    // The empty GUID matters as much as the zero words: emit_minimap passes its presence on as
    // has_player.
    return {};
}

}  // namespace

void setup_minimap(engine::World& w) {
    auto* assets = w.res_mut<quarnel_assets::WorldAssets>();
    auto* images = w.res_mut<engine::Assets<engine::Image>>();
    // Leaving here inserts no MinimapAssets, which keeps emit_minimap from drawing at all.
    if (!assets || !assets->chain || !images) return;
    // The tile table is the one file whose failure disables the minimap. The textures and the form
    // table below are optional, and each missing one costs only its own part.
    auto translate = quarnel_formats::minimap_translate::load_minimap_translate(*assets->chain);
    if (!translate) {
        engine::log::error(kSetupLog, "minimap: md5translate.trs failed, minimap disabled: {}", translate.error());
        return;
    }
    engine::log::info(kSetupLog, "minimap: md5translate.trs — {} tiles", translate->entries.size());
    MinimapAssets out;
    out.translate = std::move(*translate);
    out.mask = assets->mask_texture("Textures\\MinimapMask", *images);
    out.arrow = assets->sprite_texture("Interface\\Minimap\\MinimapArrow", *images);
    out.poi_icons = assets->sprite_texture("Interface\\Minimap\\POIIcons", *images);
    // The index serves as both the RimArrow value and the position in kRimArrowPaths, so the enum
    // and the path table must keep the same order.
    for (size_t i = 0; i < kRimArrowKinds; ++i)
        out.rim_art.set(RimArrow(i), assets->sprite_texture(kRimArrowPaths[i], *images));
    out.object_icons = assets->sprite_texture("Interface\\Minimap\\ObjectIcons", *images);
    if (!out.mask) engine::log::warn(kSetupLog, "minimap: MinimapMask.blp missing — the map will draw square");
    auto forms = quarnel_formats::spells::forms::load_shapeshift_forms(*assets->chain);
    // On failure the forms stay unset, and emit_tracking_dots is later given a null pointer for
    // them.
    if (forms) out.forms = std::move(*forms);
    else engine::log::warn(kSetupLog, "minimap: SpellShapeshiftForm.dbc failed — no shapeshift creature-type override: {}", forms.error());
    w.insert_resource(std::move(out));
}

namespace {

// The diagnostic switches, read once.
std::optional<uint8_t> read_zoom_override() {
    const auto v = quarnel_app::switches::mm_zoom.var();
    // An unset switch and a value the parser rejects both give no override, so the widget's own
    // zoom levels apply.
    return v ? parse_zoom_override(*v) : std::nullopt;
}
// Presence alone counts for this switch and the next: setting one to 0 still turns it on.
bool read_mm_stats() { return quarnel_app::switches::mm_stats.var().has_value(); }
bool read_blip_probe() { return quarnel_app::switches::mm_blip_probe.var().has_value(); }
const engine::env::Once<std::optional<uint8_t>> kZoomOverride(&read_zoom_override);
const engine::env::Once<bool> kMmStats(&read_mm_stats);
const engine::env::Once<bool> kBlipProbe(&read_blip_probe);

}  // namespace

void emit_minimap(engine::World& w) {
    // 1. The hover starts empty; the interface's click is taken whatever is drawn.
    if (auto* hover = w.res_mut<MinimapBlipHover>()) hover->clear();
    std::optional<glm::vec2> click;
    if (auto* slot = w.non_send_mut<ui_script::InstalledHost>(); slot)
        if (auto req = slot->seam().take_minimap_ping_request()) click = glm::vec2{req->first, req->second};

    // 2. Only a placed, drawable widget over a known map with the composite rig draws.
    const auto* widget = w.res<MinimapWidget>();
    const auto* assets = w.res<MinimapAssets>();
    const auto* map = w.res<quarnel_world::terrain::CurrentMap>();
    const auto* catalog = w.res<quarnel_world::terrain::MapCatalogRes>();
    const auto* player = w.res<player::Player>();
    auto* cache = w.res_mut<MinimapTileCache>();
    auto* comp = w.res_mut<composite::MinimapComposite>();
    auto* quads = w.res_mut<ui_pass::UiQuads>();
    if (!widget || !widget_usable(*widget) || !assets || !map || !catalog || !catalog->catalog || !player || !cache ||
        !comp || !quads)
        return;
    const float d = widget_diameter(widget->rect);
    // Written as a negated comparison so that a NaN diameter is turned away along with zero and
    // negative ones.
    if (!(d > 0.0f)) return;
    // Reset ahead of the rig check, so leaving for want of a rig also leaves the composite off.
    comp->active = false;
    const auto* rig = w.res<composite::CompositeRig>();
    if (!rig) return;

    // 3–7. The map: the building's composite indoors, the map's tiles outdoors.
    const auto* models = w.res<engine::Assets<interior::WmoModel>>();
    auto* server = w.res_mut<engine::AssetServer>();
    const auto* area = w.res<quarnel_world::wmo_portal::interior::CurrentAreaInterior>();
    std::vector<interior::PlacedWmo> placed;
    // Without an asset server the list stays empty, and the interior lookup below has no placed
    // building to work with.
    if (server) placed = interior::placed_wmos(w.query<const interior::WmoPortalInstance&>(), models, *server);
    // The terrain and indoor callbacks below capture this by reference, so it has to live until
    // the dots are done.
    const quarnel_world::terrain::WorldPoint point(w);
    MapFrame frame;
    frame.widget = widget;
    frame.assets = assets;
    frame.map_id = map->id;
    frame.directory = catalog->catalog->directory(map->id);
    frame.player = player->position;
    if (const auto* light = w.res<quarnel_world::lighting::GameLighting>()) frame.lights = Lights{light->ambient, light->diffuse};
    const std::optional<uint8_t> zoom_override = kZoomOverride.get();
    // One override replaces both the outdoor and the indoor zoom; without it each keeps the
    // widget's own value.
    frame.zoom = zoom_override.value_or(widget->zoom);
    frame.inside_zoom = zoom_override.value_or(widget->inside_zoom);
    frame.stats = kMmStats.get();
    // The flag is true only when the area resource exists and holds keys. Whether a result comes
    // back also tells the dots further down if the player is inside.
    frame.interior = interior::minimap_interior(*player, area && area->keys, placed,
                                                [&](glm::vec3 p) { return point.terrain_height_under(p); });
    frame.composite_image = rig->image;
    // k is the map's scale in pixels per yard. Steps that place something by world position need
    // it above zero; the player's arrow does not and is drawn regardless.
    const float k = emit_map(frame, *cache, tile_loader(server), *comp, *quads);

    // 9. The blips' view; landmarks and rim arrows.
    const auto* pois = w.res<area_poi::AreaPoiRes>();
    // While the switch is set this prints one line to stderr per drawn frame, not just once.
    if (k > 0.0f && kBlipProbe.get()) {
        const blips::TrackingState probe = tracking_state(w);
        const auto arrows = std::count_if(assets->rim_art.slots.begin(), assets->rim_art.slots.end(),
                                          [](const auto& slot) { return slot.has_value(); });
        std::fprintf(stderr, "%s",
                     fmt::format("BLIP-PROBE: arrow_art={} pois={} map={} wx={:.0f} wy={:.0f} px_per_yd={:.3f} track_c={:#x} "
                                 "track_r={:#x} track_s={}\n",
                                 arrows, pois ? pois->catalog.rows().size() : size_t{0}, map->id, -player->position.z,
                                 -player->position.x, k, probe.creatures, probe.resources, probe.stealthed)
                         .c_str());
    }
    // Null without a primary window. The view then gets a UI scale of 1, no cursor and a window
    // height of 0.
    const auto* window = [&]() -> const engine::platform::Window* {
        for (auto [win] : w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>()) return &win;
        return nullptr;
    }();
    std::optional<glm::vec2> cursor;
    // The cursor is in physical pixels and the view works in logical ones: (1600, 900) at scale 2
    // becomes (800, 450).
    if (window && window->cursor_physical) cursor = glm::vec2(*window->cursor_physical) / window->scale();
    const BlipView view = blip_view(*widget, k, player->position, ui_scale_of(window, w.res<ui_script::UiScaleCvar>()), cursor,
                                    window ? window->logical().y : 0.0f);
    MinimapBlipHover hover;
    const auto* death = w.res<death::DeathNet>();
    std::optional<glm::vec2> corpse;
    // A corpse on another map is left out here, which suppresses both its rim arrow and its icon,
    // since its coordinates mean nothing on this map.
    if (death && death->corpse_found && death->corpse_map == map->id)
        corpse = glm::vec2{death->corpse_position.x, death->corpse_position.y};
    const auto* group = w.res<ui_party::GroupState>();
    const auto* index = w.res<net::GuidIndex>();
    const blips::EntityTranslation translation = [&w](engine::Entity e) -> std::optional<glm::vec3> {
        // An entity without a global transform yields no position, which lets party_member_pos
        // fall back to the reported statistics.
        if (const auto* gt = w.get<engine::GlobalTransform>(e)) return gt->translation();
        return std::nullopt;
    };
    // emit_landmarks requires at least one rim arrow texture, so the check belongs to the caller.
    if (k > 0.0f && assets->rim_art.any()) {
        const auto* marker = w.res<poi_marker::PoiMarker>();
        blips::emit_landmarks(view, pois ? &pois->catalog : nullptr, marker ? marker->on_map(map->id) : nullptr, map->id,
                              assets->rim_art, assets->poi_icons, *quads, hover);
        // Both resources are passed by reference and must exist. The corpse's rim arrow goes
        // through this call too, so it depends on them as well.
        if (group && index)
            blips::emit_party_arrows(view, *group, *index, translation, corpse, assets->rim_art, *quads);
    }

    // 10. The player arrow.
    if (assets->arrow) emit_player_arrow(*widget, player->facing, *assets->arrow, *quads);

    // 11. The dots.
    const auto* names = w.res<names::NameCache>();
    const auto* templates = w.res<go_templates::GameObjectTemplates>();
    if (k > 0.0f && assets->object_icons) {
        const auto objects = mirrored_objects(w);
        const auto* givers = w.res<ui_quest::QuestGiver>();
        // Stands in when there is no quest-giver resource. Being static, it outlives the reference
        // bound to it on the next line.
        static const blips::QuestStatuses kNoStatuses;
        const blips::QuestStatuses& statuses = givers ? givers->statuses : kNoStatuses;
        const blips::TrackingState tracking = tracking_state(w);
        const blips::IndoorsAt indoors = [&point](glm::vec3 p) { return point.indoors_at(p); };
        const auto* locks = w.res<entities::Locks>();
        const bool inside = frame.interior.has_value();
        // Tracking dots need the name cache and the templates by reference, while locks and forms
        // may be null. Quest dots need none of these, so they sit outside the condition.
        if (names && templates)
            blips::emit_tracking_dots(view, tracking, objects, statuses, tracking.player_guid.has_value(), tracking.player_guid,
                                      *names, *templates, locks ? &locks->catalog : nullptr,
                                      assets->forms ? &*assets->forms : nullptr, *assets->object_icons, inside, indoors,
                                      *quads, hover);
        blips::emit_quest_dots(view, statuses, objects, tracking.player_guid.has_value(), tracking.player_guid,
                               *assets->object_icons, inside, indoors, *quads, hover);
        if (group && index)
            blips::emit_party_dots(view, *group, *index, translation, *assets->object_icons, *quads);
    }

    // 12. The hover the blips left.
    if (auto* out = w.res_mut<MinimapBlipHover>()) *out = std::move(hover);

    // 13. The corpse icon.
    if (assets->poi_icons && corpse && k > 0.0f) {
        // Turns engine axes into the served ones that the corpse uses: an engine position of (100,
        // 50, −200) becomes (200, −100, 50), and only the first two go to the icon.
        const glm::vec3 p{-player->position.z, -player->position.x, player->position.y};
        emit_corpse_icon(*widget, k, {p.x, p.y}, *corpse, *assets->poi_icons, *quads);
    }

    // 14. The click becomes the player's own ping.
    if (k > 0.0f && click)
        if (auto* ping = w.res_mut<ping::MinimapPing>()) ping::seat_click(view, *ping, click);
}

float ui_scale_of(const engine::platform::Window* window, const ui_script::UiScaleCvar* setting) {
    if (!window) return 1.0f;
    // A logical height of 768 counts as scale 1. At 1080 with a setting of 0.64 the result is
    // 1.40625 × 0.64 = 0.9.
    const float s = window->logical().y / 768.0f * (setting ? setting->scale : 1.0f);
    // A window of zero height or a setting of zero or less falls back to 1, so callers get a
    // positive scale.
    return s > 0.0f ? s : 1.0f;
}

}  // namespace quarnel_app::minimap::view
