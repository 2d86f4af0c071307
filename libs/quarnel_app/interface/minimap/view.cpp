// The minimap drawing.
#include "quarnel_app/interface/minimap/view.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <limits>
#include <numeric>
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_assets/world_assets/images.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace quarnel_app::minimap::view {

namespace {

inline constexpr engine::log::Target kLog{"quarnel_app::minimap"};

// Half the map's width: 32 tiles of 533.3333 yards. Tile 0 starts at this coordinate and tile
// numbers grow as the coordinate falls, so tile 32 starts at about 0.
constexpr float kMapEdge = 17066.666f;
constexpr float kTileYards = 533.3333f;

// A quad size that is negative or not finite skips the quad; each kind says so once.
bool size_ok(float size, const char* what) {
    if (std::isfinite(size) && size >= 0.0f) return true;
    static std::set<std::string> warned;
    if (warned.insert(what).second) engine::log::warn(kLog, "minimap: {} size {} is not drawable; skipping it", what, size);
    return false;
}

ui_pass::UiQuad base_quad(const MinimapWidget& widget) {
    ui_pass::UiQuad q;
    q.z = uint64_t(widget.z);
    q.color = {1, 1, 1, widget.alpha};
    return q;
}

glm::vec2 centre_of(const ui_pass::UiRect& r) { return {(r.min_x + r.max_x) * 0.5f, (r.min_y + r.max_y) * 0.5f}; }

ui_pass::UiRect square(glm::vec2 centre, float side) {
    return {centre.x - side * 0.5f, centre.y - side * 0.5f, centre.x + side * 0.5f, centre.y + side * 0.5f};
}

// The mask is paired with the widget's rectangle, not the quad's, so neighbouring tiles are cut by
// one common shape. Without a mask texture the quads go out unmasked.
std::optional<ui_pass::UiQuadMask> widget_mask(const MinimapWidget& widget, const MinimapAssets& assets) {
    if (!assets.mask) return std::nullopt;
    return ui_pass::UiQuadMask{*assets.mask, widget.rect};
}

// Served X, Y, Z of an engine point.
glm::vec3 served(glm::vec3 p) { return {-p.z, -p.x, p.y}; }

// Enlarges a tile by roughly half a yard so that it overlaps its neighbours: a span of 64 gives
// 128/127, or about 64.5 yards. Spans of half a yard or less return 1, where the division would
// give zero, infinity or a negative size.
float seam_factor(float span) {
    const float p = 2.0f * span;
    return p > 1.0f ? p / (p - 1.0f) : 1.0f;
}

uint32_t tile_index(float v) {
    // The tile grid of a coordinate, clamped to the map.
    return quarnel_wdt::world_to_tile(v, 0.0f).second;
}

// Returns the scale k even when no tile gets drawn, and 0 only for a map without a directory or a
// widget without size. With a 140 pixel widget at zoom 0 the radius is 233.33 yards, k is 70 /
// 233.33 = 0.3 and a tile is 160 pixels wide.
float emit_outdoor(const MapFrame& f, float d, MinimapTileCache& cache, const TileLoader& load, ui_pass::UiQuads& quads) {
    if (!f.directory) return 0.0f;
    const float r = view_radius_yd(f.zoom, f.inside_zoom, false);
    const float k = 0.5f * d / r;
    // The keys hold only tile numbers, so entries of another map would be mistaken for this one's.
    if (cache.map != f.map_id) {
        cache.outdoor.clear();
        cache.map = f.map_id;
    }
    const glm::vec3 tint = outdoor_tint(f.lights);
    const glm::vec3 p = served(f.player);
    const glm::vec2 c = centre_of(f.widget->rect);
    // Adding the radius gives the lower index because tile numbers run against the axis. At
    // coordinate 0 with a radius of 233.33 yards the range is 31 to 32.
    const uint32_t x0 = tile_index(p.y + r), x1 = tile_index(p.y - r);
    const uint32_t y0 = tile_index(p.x + r), y1 = tile_index(p.x - r);
    const auto mask = widget_mask(*f.widget, *f.assets);
    const auto& w = f.widget->rect;
    for (uint32_t ty = y0; ty <= y1; ++ty) {
        for (uint32_t tx = x0; tx <= x1; ++tx) {
            auto it = cache.outdoor.find({tx, ty});
            if (it == cache.outdoor.end()) {
                std::optional<ImageHandle> entry;
                if (auto hashed = f.assets->translate.tile(*f.directory, tx, ty)) entry = load(*hashed);
                it = cache.outdoor.emplace(std::pair{tx, ty}, std::move(entry)).first;
            }
            if (!it->second) continue;
            const float side = kTileYards * k;
            // Screen x follows falling served Y and screen y falling served X, each measured from
            // the tile's starting edge. For a player at Y = 0 and k = 0.3, tile 32 starts at the
            // widget's centre and tile 31 starts 160 pixels left of it.
            const float left = c.x + (p.y - (kMapEdge - kTileYards * float(tx))) * k;
            const float top = c.y + (p.x - (kMapEdge - kTileYards * float(ty))) * k;
            const ui_pass::UiRect rect{left, top, left + side, top + side};
            // Drops tiles that merely touch the widget's edge. The test is written as a negation
            // so that a position that is not a number is dropped too.
            if (!(std::min(rect.max_x, w.max_x) > std::max(rect.min_x, w.min_x) &&
                  std::min(rect.max_y, w.max_y) > std::max(rect.min_y, w.min_y)))
                continue;
            if (!size_ok(side, "outdoor tile")) continue;
            ui_pass::UiQuad q = base_quad(*f.widget);
            q.rect = rect;
            q.texture = *it->second;
            q.mask = mask;
            q.color = {tint, f.widget->alpha};
            q.gamma_texel = true;
            quads.overlay.push_back(std::move(q));
        }
    }
    return k;
}

// Lists the building's tiles for the composite and adds the one quad that shows it. The quad goes
// out even when no tile was listed.
float emit_interior(const MapFrame& f, float d, MinimapTileCache& cache, const TileLoader& load,
                    composite::MinimapComposite& out, ui_pass::UiQuads& quads) {
    const interior::InteriorView& iv = *f.interior;
    const float r = view_radius_yd(f.zoom, f.inside_zoom, true);
    if (cache.stem != iv.stem) {
        cache.interior.clear();
        cache.stem = iv.stem;
    }
    const float k = 0.5f * d / r;
    // Scales the composite so that 128 of its pixels cover one and a half radii; at a radius of 60
    // yards that is 128 / 90, about 1.42 pixels per yard.
    const float s = 128.0f / (1.5f * r);
    out.active = true;
    const size_t selected =
        list_interior_tiles(iv, f.player, r, s, f.assets->translate, cache, load, out);
    if (f.stats)
        std::fprintf(stderr, "%s", fmt::format("MM-STATS: radius {} yd, groups {}/{} selected, {} tiles composited\n", r,
                                               selected, iv.model ? iv.model->groups.size() : 0, out.tiles.size())
                                       .c_str());
    if (size_ok(d, "interior composite")) {
        ui_pass::UiQuad q = base_quad(*f.widget);
        q.rect = square(centre_of(f.widget->rect), d);
        q.texture = f.composite_image;
        q.mask = widget_mask(*f.widget, *f.assets);
        // Shows only the middle two thirds of the composite. Its half width stands for 1.5 radii,
        // and two thirds of that is exactly one radius, which matches k. Changing the 1.5 in the
        // scale above means changing these limits as well.
        constexpr float a = 1.0f / 6.0f, b = 5.0f / 6.0f;
        q.uvs = {glm::vec2{a, a}, glm::vec2{b, a}, glm::vec2{b, b}, glm::vec2{a, b}};
        quads.overlay.push_back(std::move(q));
    }
    return k;
}

}  // namespace

float widget_diameter(const ui_pass::UiRect& rect) {
    const float w = rect.width(), h = rect.height();
    return h < w ? h : w;
}

bool widget_usable(const MinimapWidget& widget) {
    const auto& r = widget.rect;
    return widget.placed && std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) &&
           std::isfinite(r.max_y) && std::isfinite(widget.alpha);
}

std::optional<uint8_t> parse_zoom_override(std::string_view text) {
    const auto v = quarnel_bytes::decimal_u32(text);
    // Larger numbers are refused before the cast, which would turn 256 into 0. Values from 6 to
    // 255 pass here and are clamped by view_radius_yd.
    if (!v || *v > 255) return std::nullopt;
    return uint8_t(*v);
}

glm::vec3 outdoor_tint(const std::optional<Lights>& lights) {
    if (!lights) return glm::vec3(1.0f);
    const glm::vec3 c = lights->ambient, e = lights->diffuse;
    // The weights add up to 256, so white ambient gives a brightness of 255 before the lift of 96
    // and the cap. Black ambient still gives g = 96 / 256 = 0.375, which keeps the tiles at 0.375
    // × 0.75, about 0.28, even with black diffuse light.
    const float g = std::min(255.0f, (77.0f * c.r + 151.0f * c.g + 28.0f * c.b) * 255.0f / 256.0f + 96.0f) / 256.0f;
    return (c + g * (glm::vec3(1.0f) - c)) * 0.75f + e * 0.25f;
}

size_t list_interior_tiles(const interior::InteriorView& iv, glm::vec3 player, float r, float s,
                           const quarnel_formats::minimap_translate::MinimapTranslate& translate,
                           MinimapTileCache& cache, const TileLoader& load, composite::MinimapComposite& out) {
    if (!iv.model) return 0;
    const auto& model = *iv.model;
    const auto& placement = iv.placement;
    // Composite pixels from the player, x to the right and y up.
    const auto offset = [&](glm::vec3 w) { return glm::vec2{(w.x - player.x) * s, (player.z - w.z) * s}; };
    // The building's turn on the map, taken from where its origin and a point one unit along its
    // local -z land. The player's position cancels out in the difference. An unrotated placement
    // gives (0, s), so theta is minus a quarter turn.
    const glm::vec2 a = offset(placement.apply({0, 0, 0})), b = offset(placement.apply({0, 0, -1}));
    const float theta = std::atan2(-(b.y - a.y), b.x - a.x);
    const auto selected = interior::interior_group_selection(model, placement, player, r, iv.group);
    const float hl = quarnel_world::wmo_portal::interior::world_to_file(placement, player).z;

    std::vector<uint32_t> order;
    for (uint32_t g = 0; g < selected.size(); ++g)
        if (selected[g]) order.push_back(g);
    // Sorts groups from the lowest middle height to the highest, with the player's own group last
    // so that it ends the list whatever its height.
    const auto key = [&](uint32_t g) {
        if (g == iv.group) return std::numeric_limits<float>::max();
        const auto& box = model.groups[g];
        return (box.bounds_min[2] + box.bounds_max[2]) * 0.5f - hl;
    };
    // strong_order ranks even values that are not numbers, which a plain less-than would leave
    // without the consistent order a sort needs. Groups of equal height stay in index order.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return std::strong_order(key(x), key(y)) < 0; });

    for (uint32_t g : order) {
        const auto& box = model.groups[g];
        const auto gx = quarnel_assets::minimap_grid::group_axis_grid(box.bounds_max[0] - box.bounds_min[0]);
        const auto gy = quarnel_assets::minimap_grid::group_axis_grid(box.bounds_max[1] - box.bounds_min[1]);
        if (gx.tiles == 0 || gy.tiles == 0) continue;
        const float mz = (box.bounds_min[2] + box.bounds_max[2]) * 0.5f;
        // Measured to the tile's centre, so the longer span is added to let a tile centred outside
        // the picture still reach into it.
        const float cull = std::max(gx.span, gy.span) * s + 128.0f;
        const glm::vec2 seam{seam_factor(gx.span), seam_factor(gy.span)};
        for (uint32_t tx = 0; tx < gx.tiles; ++tx) {
            for (uint32_t ty = 0; ty < gy.tiles; ++ty) {
                glm::vec2 lo{box.bounds_min[0] + float(tx) * gx.span, box.bounds_min[1] + float(ty) * gy.span};
                glm::vec2 hi{box.bounds_min[0] + float(tx + 1) * gx.span, box.bounds_min[1] + float(ty + 1) * gy.span};
                // The group's outer edges are pushed out by one yard, while inner edges stay on
                // the grid. With two tiles of span 30 the first runs from -1 to 30 and its centre
                // moves to 14.5.
                if (tx == 0) lo.x -= 1.0f;
                if (ty == 0) lo.y -= 1.0f;
                if (tx + 1 == gx.tiles) hi.x += 1.0f;
                if (ty + 1 == gy.tiles) hi.y += 1.0f;
                const glm::vec2 mid = (lo + hi) * 0.5f;
                // Turns the file's axes (x, y, z) into the engine's (-y, z, -x) before the
                // placement is applied. Distant tiles are skipped ahead of the cache lookup, so
                // they are never loaded on this path.
                const glm::vec2 uv = offset(placement.apply({-mid.y, mz, -mid.x}));
                if (std::sqrt(uv.x * uv.x + uv.y * uv.y) > cull) continue;
                const auto cache_key = std::tuple{g, tx, ty};
                auto it = cache.interior.find(cache_key);
                if (it == cache.interior.end()) {
                    std::optional<ImageHandle> entry;
                    // Group 7, tile 1, 0 is looked up as the stem followed by "_007_01_00.blp".
                    const std::string name = fmt::format("{}_{:03}_{:02}_{:02}.blp", iv.stem, g, tx, ty);
                    if (auto hashed = translate.get(name)) entry = load(*hashed);
                    it = cache.interior.emplace(cache_key, std::move(entry)).first;
                }
                if (!it->second) continue;
                // The list's length before the push numbers the tile, so the numbers follow the
                // group order sorted above.
                out.tiles.push_back(composite::CompositeTile{*it->second, uv, (hi - lo) * s * seam, out.tiles.size(), theta});
            }
        }
    }
    // Counts selected groups, including those that had no grid or no texture.
    return order.size();
}

// A floor plan takes precedence over the outdoor tiles. Check the returned scale before using it
// in blip_view, which divides by it.
float emit_map(const MapFrame& f, MinimapTileCache& cache, const TileLoader& load, composite::MinimapComposite& out,
               ui_pass::UiQuads& quads) {
    const float d = widget_diameter(f.widget->rect);
    if (f.interior) return emit_interior(f, d, cache, load, out, quads);
    return emit_outdoor(f, d, cache, load, quads);
}

BlipView blip_view(const MinimapWidget& widget, float k, glm::vec3 player, float ui_scale,
                   std::optional<glm::vec2> cursor, float window_height) {
    BlipView v;
    v.centre = centre_of(widget.rect);
    v.z = widget.z;
    v.diameter = widget_diameter(widget.rect);
    v.px_per_yd = k;
    v.radius_yd = 0.5f * v.diameter / k;
    v.alpha = widget.alpha;
    const glm::vec3 p = served(player);
    // Half a pixel in yards: at k = 0.3 the step is 1.667, so a player at 11 is placed at 11.667.
    const float step = 0.5f / k;
    v.player = {std::round(p.x / step) * step, std::round(p.y / step) * step};
    v.player_height = p.z;
    v.ui_scale = ui_scale > 0.0f && std::isfinite(ui_scale) ? ui_scale : 1.0f;
    v.cursor = cursor;
    // Flips y and then scales: in a window 1536 pixels high at scale 2, the cursor (200, 100)
    // becomes (100, 718). The fallback to 1 above keeps this division valid.
    if (cursor) v.cursor_ui = glm::vec2{cursor->x, window_height - cursor->y} / v.ui_scale;
    return v;
}

void emit_player_arrow(const MinimapWidget& widget, float f, const ImageHandle& arrow, ui_pass::UiQuads& quads) {
    const float d = widget_diameter(widget.rect);
    const float size = 0.23863634f * d;
    if (!size_ok(size, "player arrow")) return;
    // The offset is given in pixels of a widget 140.8 wide, then turned with the arrow. Facing 0
    // moves it right 0.51 and up 1.73; a quarter turn moves it left 1.73 and up 0.51.
    const float ox = d / 140.8f * 0.51f, oy = d / 140.8f * -1.73f;
    const glm::vec2 off{ox * std::cos(f) + oy * std::sin(f), -ox * std::sin(f) + oy * std::cos(f)};
    ui_pass::UiQuad q = base_quad(widget);
    q.rect = square(centre_of(widget.rect) + off, size);
    q.texture = arrow;
    q.rotation = -f;
    quads.overlay.push_back(std::move(q));
}

void emit_corpse_icon(const MinimapWidget& widget, float k, glm::vec2 player_xy, glm::vec2 corpse,
                      const ImageHandle& poi_icons, ui_pass::UiQuads& quads) {
    const float d = widget_diameter(widget.rect);
    const glm::vec2 delta{(player_xy.y - corpse.y) * k, (player_xy.x - corpse.x) * k};
    // The limit is 80 % of the radius. This quad has no mask, so the margin is what keeps the icon
    // inside the circle: at 140 pixels its centre stays within 56 and its corners within about 67
    // of 70.
    if (!(std::sqrt(delta.x * delta.x + delta.y * delta.y) <= 0.5f * d * 0.8f)) return;
    const float side = 0.11f * d;
    if (!size_ok(side, "corpse icon")) return;
    ui_pass::UiQuad q = base_quad(widget);
    q.rect = square(centre_of(widget.rect) + delta, side);
    q.texture = poi_icons;
    // The last column of the first row in the 8 × 8 grid, 7 / 8 = 0.875.
    q.uvs = {glm::vec2{0.875f, 0.0f}, glm::vec2{1.0f, 0.0f}, glm::vec2{1.0f, 0.125f}, glm::vec2{0.875f, 0.125f}};
    quads.overlay.push_back(std::move(q));
}

}  // namespace quarnel_app::minimap::view
