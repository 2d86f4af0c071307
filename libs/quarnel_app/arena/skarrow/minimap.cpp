/*
 * Composes the round minimap as RGBA bytes on the CPU and keeps its HUD nodes up to date.
 * spawn_cluster builds the nodes; after that three systems share the MiniMap resource. map_buttons
 * turns presses into the zoom and open values, zone_text writes the coloured area name, and
 * compose loads the art, caches the tiles around the hero, calls paint and copies the result into
 * the image that the map body shows. Ground positions are engine x and z, drawn with x to the
 * right and z downwards, so the map stays put while the arrow turns.
 */
#include "quarnel_app/arena/skarrow/minimap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::skarrow::minimap {

namespace detail {

// The scales depend on each other: a tile of 533.3333 yards times 0.48 pixels a yard gives the 256
// pixels of kTileSide, and kGridHalf is 32 such tiles. kHalf is half of kSide. Changing one
// without its partners shifts the tiles against the arrow and the dots.
constexpr float kTileYards = 533.3333f;
constexpr float kGridHalf = 17066.666f;
constexpr float kTilePixelsPerYard = 0.48f;
constexpr float kHalf = 96.0f;
constexpr float kArrowSize = 45.81818f;
constexpr float kArrowRight = 0.69545454f, kArrowUp = 2.359091f;
constexpr float kIconSize = 10.909091f;
// Seconds between two composes, a twelfth of a second.
constexpr float kRecompose = 0.083333336f;

constexpr std::string_view kBorder = "Interface\\Minimap\\UI-Minimap-Border";
constexpr std::string_view kTimeOfDay = "Interface\\Minimap\\UI-TOD-Indicator";
constexpr std::string_view kMask = "Textures\\MinimapMask";
constexpr std::string_view kArrow = "Interface\\Minimap\\MinimapArrow";
constexpr std::string_view kIcons = "Interface\\Minimap\\ObjectIcons";
constexpr std::string_view kTileFolder = "textures\\Minimap\\";

// Clamped to 0..255 and truncated; NaN gives 0.
std::uint8_t byte_of(float v) { return v > 0.0f ? std::uint8_t(std::fmin(v, 255.0f)) : 0; }

// out = dst + (sample − dst) · alpha / 255 over red, green and blue; the picture's alpha stays.
void blend(std::uint8_t* dst, const std::array<float, 4>& s) {
    // With a picture value of 100, a sample of 200 and a sample alpha of 128 the result is 100 +
    // 100 · 128 / 255, about 150.2, stored as 150. Leaving the fourth byte alone keeps the mask's
    // soft edge under sprites.
    for (int c = 0; c < 3; ++c) dst[c] = byte_of(float(dst[c]) + (s[c] - float(dst[c])) * s[3] / 255.0f);
}

// Rows or columns from ⌊centre − half⌋ to ⌈centre + half⌉, kept within the picture.
std::pair<int, int> span(float centre, float half) {
    // A NaN or infinite centre has no defined conversion to int, so it gives an empty range and
    // nothing is drawn.
    if (!std::isfinite(centre)) return {0, 0};
    // The range is half-open: a centre of 96 with a half of 5.4545 gives 90 to 102, that is twelve
    // rows or columns.
    const float lo = std::max(0.0f, std::floor(centre - half));
    const float hi = std::min(float(kSide), std::ceil(centre + half));
    if (!(hi > lo)) return {0, 0};
    return {int(lo), int(hi)};
}

std::optional<Rgba> to_rgba(std::optional<quarnel_assets::world_assets::DecodedImage> d) {
    // coverage indexes the pixels without a check of its own, so an image whose byte count does
    // not match its size must be turned away here.
    if (!d || d->width == 0 || d->height == 0 || d->pixels.size() != std::size_t(d->width) * d->height * 4)
        return std::nullopt;
    return Rgba{std::move(d->pixels), d->width, d->height};
}

// A tile-pixel index from a floored coordinate, saturated far outside the grid (NaN: 0), so that
// a hero far off the map or at a broken position reads black instead of overflowing.
std::int32_t grid_index(float floored) {
    if (std::isnan(floored)) return 0;
    // The limit lies well inside the 32-bit range because paint also asks for the index plus one.
    return std::int32_t(std::clamp(floored, -1.0e9f, 1.0e9f));
}

// The turn about the up axis: the first angle of the rotation's Y-X-Z decomposition.
float yaw_of(const glm::quat& q) {
    // For a pure turn of 90 degrees about y, w and y are both about 0.7071, so this is atan2(1,
    // 0), a quarter turn.
    return std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

// One tile pixel of the 2 × 2 grid by global tile-pixel coordinates; black outside it or in an
// absent tile.
struct Grid {
    std::array<const std::vector<std::uint8_t>*, 4> tiles{};  // row-major: (0,0) (1,0) (0,1) (1,1)
    std::array<float, 3> at(std::int32_t gx, std::int32_t gy) const {
        // The shift rounds towards minus infinity, so pixel -1 falls in column -1 and reads black
        // instead of wrapping into column 0. Pixel 300 is column 1, and the mask below leaves 44
        // within that tile.
        const std::int32_t col = gx >> 8, row = gy >> 8;
        if (col < 0 || col > 1 || row < 0 || row > 1) return {0, 0, 0};
        const auto* t = tiles[std::size_t(row * 2 + col)];
        if (!t) return {0, 0, 0};
        const std::size_t i = (std::size_t(gy & 255) * kTileSide + std::size_t(gx & 255)) * 4;
        return {float((*t)[i]), float((*t)[i + 1]), float((*t)[i + 2])};
    }
};

// How much of a picture pixel the map covers, 0 to 255; paint stores it as the pixel's alpha, and
// the sprites skip pixels where it is 0.
std::uint8_t coverage(const std::optional<Rgba>& mask, std::uint32_t c, std::uint32_t r, float dx, float dy) {
    if (mask) {
        // Nearest lookup, rounded down: with a mask 256 wide, column 191 reads 191 · 256 / 192 =
        // 254. As c and r stay below kSide, the index stays inside the mask.
        const std::uint32_t mx = c * mask->width / kSide, my = r * mask->height / kSide;
        const std::uint8_t* p = &mask->pixels[(std::size_t(my) * mask->width + mx) * 4];
        // The smaller of red and alpha, so a mask can cut the disc through either channel.
        return std::min(p[0], p[3]);
    }
    // Without a mask the shape is a disc with a one-pixel soft rim: 95.5 pixels from the centre
    // leaves 0.5, stored as 127, and from 96 pixels on it is 0.
    return std::uint8_t(std::clamp(kHalf - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * 255.0f);
}

// Fetches the picture's tiles that are not cached yet; a missing entry, an undecodable file or a
// tile of another size is cached empty, so it is not asked for again.
void fetch_tiles(MiniMap& map, const quarnel_assets::WorldAssets& assets, std::uint32_t tx, std::uint32_t ty) {
    // A picture needs a block of two by two tiles. Earlier tiles stay cached while the hero moves,
    // until compose sees another map directory. map.art must be loaded before this runs, since the
    // file name comes from its translate table.
    for (std::uint32_t y = ty; y <= ty + 1; ++y)
        for (std::uint32_t x = tx; x <= tx + 1; ++x) {
            if (map.tiles.contains({x, y})) continue;
            std::optional<std::vector<std::uint8_t>> pixels;
            if (const auto hashed = map.art->translate.tile(map.directory, x, y)) {
                auto img = assets.decode_rgba(std::string(kTileFolder) + std::string(*hashed));
                // Grid::at indexes a tile by kTileSide with no bounds check, so just tiles of
                // exactly that size may enter the cache with pixels.
                if (img && img->width == kTileSide && img->height == kTileSide &&
                    img->pixels.size() == std::size_t(kTileSide) * kTileSide * 4)
                    pixels = std::move(img->pixels);
            }
            map.tiles.emplace(std::pair{x, y}, std::move(pixels));
        }
}

// The art of the first compose: false (and the map folded) when md5translate.trs cannot be read.
bool load_art(MiniMap& map, const quarnel_assets::WorldAssets& assets) {
    if (!assets.chain) {
        engine::log::warn("skarrow: md5translate.trs failed, no minimap");
        // Folding makes compose return at its first test, so the warning is not repeated twelve
        // times a second. Pressing the fold button opens the map again, and with it the load is
        // tried once more.
        map.open = false;
        return false;
    }
    auto translate = quarnel_formats::minimap_translate::load_minimap_translate(*assets.chain);
    if (!translate) {
        engine::log::warn("skarrow: md5translate.trs failed, no minimap");
        map.open = false;
        return false;
    }
    // A picture that does not decode does not fail the load: paint falls back to the computed disc
    // without a mask and leaves out the arrow or the dots.
    map.art = Art{to_rgba(assets.decode_rgba(kMask)), to_rgba(assets.decode_rgba(kArrow)),
                  to_rgba(assets.decode_rgba(kIcons)), std::move(*translate)};
    return true;
}

// A node placed by pixel offsets from its parent's top-left corner.
engine::Node absolute(float left, float top, float width, float height) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.left = engine::Val::px(left);
    n.top = engine::Val::px(top);
    n.width = engine::Val::px(width);
    n.height = engine::Val::px(height);
    return n;
}

// Alpha 0 keeps a node invisible while it has no texture; for the buttons, map_buttons sets white
// together with the first texture.
engine::ImageNode unfilled() {
    engine::ImageNode i;
    i.colour = glm::vec4(0.0f);
    return i;
}

void art(engine::Commands& commands, engine::Entity parent, engine::Node node, std::string_view path,
         std::array<float, 4> uv) {
    commands.spawn(std::move(node), unfilled(), hud::UiArt{path, uv}, engine::ChildOf{parent});
}

void button(engine::Commands& commands, engine::Entity parent, engine::Node node, MapButton which) {
    commands.spawn(std::move(node), unfilled(), engine::Button{}, engine::Interaction::None, which,
                   engine::ChildOf{parent});
}

// The disabled look wins over the pressed one: ZoomOut at zoom 0 gives the name ending in
// ZoomOutButton-Disabled even while it is held down. At the highest zoom index the same holds for
// ZoomIn.
std::string texture_of(MapButton b, std::uint8_t zoom, bool pressed) {
    std::string_view base, state = pressed ? "Down" : "Up";
    switch (b) {
        case MapButton::ZoomIn:
            base = "Interface\\Minimap\\UI-Minimap-ZoomInButton";
            if (zoom >= kMaxZoom) state = "Disabled";
            break;
        case MapButton::ZoomOut:
            base = "Interface\\Minimap\\UI-Minimap-ZoomOutButton";
            if (zoom == 0) state = "Disabled";
            break;
        case MapButton::Minimize:
            base = "Interface\\Buttons\\UI-Panel-MinimizeButton";
            break;
    }
    return std::string(base) + "-" + std::string(state);
}

using quarnel_assets::WorldAssets;
using Images = engine::Assets<engine::Image>;

// Works in two passes: the first gathers the new zoom and open values from fresh presses, the
// second picks textures from the values just stored, so a button that reaches its limit shows as
// disabled in the same frame.
void map_buttons(engine::Option<engine::ResMut<MiniMap>> map_res,
                 engine::Query<engine::Entity, engine::With<MapButton>, engine::Changed<engine::Interaction>> changed,
                 engine::Query<engine::Entity, const engine::Interaction&, const MapButton&, engine::Mut<engine::ImageNode>> buttons,
                 engine::Query<engine::Mut<engine::Node>, engine::With<MapBody>> bodies,
                 engine::Option<engine::ResMut<WorldAssets>> assets, engine::Option<engine::ResMut<Images>> images) {
    if (!map_res || !assets || !images) return;
    std::vector<engine::Entity> pressed_now;
    for (auto [e] : changed) pressed_now.push_back(e);
    std::uint8_t zoom = (*map_res).get().zoom;
    bool open = (*map_res).get().open;
    for (auto [e, interaction, which, image] : buttons) {
        // A press counts in the frame in which the interaction changes. Without the test against
        // the changed entities, a button held down would step the zoom or toggle the fold in each
        // frame.
        if (interaction != engine::Interaction::Pressed || std::ranges::find(pressed_now, e) == pressed_now.end()) continue;
        // Computed as int so that stepping down from 0 gives -1, which is raised to 0, instead of
        // wrapping to 255.
        if (which == MapButton::ZoomIn) zoom = std::uint8_t(std::min<int>(zoom + 1, kMaxZoom));
        if (which == MapButton::ZoomOut) zoom = std::uint8_t(std::max<int>(zoom - 1, 0));
        if (which == MapButton::Minimize) open = !open;
    }
    // Asking for edit marks the resource as changed, so it is left alone when the values are the
    // same.
    if (zoom != (*map_res).get().zoom || open != (*map_res).get().open) {
        (*map_res).edit().zoom = zoom;
        (*map_res).edit().open = open;
    }
    const MiniMap& map = (*map_res).get();
    // The art store answers a picture it loaded before (or found missing) from its cache; the stores
    // are marked only in the frame that loads one, since the interface lays itself out again in every
    // frame that marks the image store.
    Images& store = (*images).bypass_change_detection();
    const std::size_t held = store.len();
    for (auto [e, interaction, which, image] : buttons) {
        const auto texture = (*assets).bypass_change_detection().sprite_texture(
            texture_of(which, map.zoom, interaction == engine::Interaction::Pressed), store);
        // A longer store means that the lookup has just added an image, and this is where the
        // bypassed change marks are made up for.
        if (store.len() != held) {
            (*images).edit();
            (*assets).edit();
        }
        // A button whose texture cannot be found keeps its present look, and one that already
        // shows the right texture is not written, which leaves its change mark unset.
        if (!texture || image->image == *texture) continue;
        engine::ImageNode next = *image;
        next.image = *texture;
        next.colour = glm::vec4(1.0f);
        image.set(std::move(next));
    }
    const engine::Display display = map.open ? engine::Display::Flex : engine::Display::None;
    for (auto [node] : bodies)
        if (node->display != display) node.edit().display = display;
}

void zone_text(engine::Option<engine::Res<area::AreaTableRes>> areas,
               engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> current, engine::Res<Run> run,
               engine::Query<engine::Mut<engine::Text>, engine::With<ZoneText>> texts) {
    // While the area is unknown, here or in the lookup below, the last text stays on screen.
    if (!areas || !current || !(*current)->id) return;
    const auto look = zone_look((*areas)->catalog, *(*current)->id, run->race);
    if (!look) return;
    const engine::Text want =
        engine::Text::plain(look->text, glue::widgets::srgb(look->colour[0], look->colour[1], look->colour[2]));
    for (auto [text] : texts) text.set_if_neq(want);
}

// Runs each frame but mostly returns early. The order of the steps matters: a change of map
// empties the cache before tiles are fetched, the art must be there before fetch_tiles uses its
// table, and paint reads just what is cached by then.
void compose(engine::Option<engine::ResMut<MiniMap>> map_res, engine::Option<engine::Res<WorldAssets>> assets,
             engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>> catalog,
             engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> current,
             engine::Res<engine::State<Phase>> phase,
             engine::Query<const engine::Transform&, engine::With<Hero>> heroes,
             engine::Query<const engine::Transform&, const enemies::Enemy&> foes,
             engine::Option<engine::ResMut<Images>> images, engine::Res<engine::RealTime> time,
             engine::Local<float> next) {
    if (!map_res || phase->get() == Phase::Menu || !(*map_res).get().open) return;
    const float now = time->elapsed_secs();
    // The next turn is set before the remaining checks, so a frame that lacks a resource or a
    // single hero waits a full interval as well. A folded map returns earlier and leaves the time
    // alone, so it is redrawn soon after it opens.
    if (now < *next) return;
    *next = now + kRecompose;
    if (!assets || !catalog || !(*catalog)->catalog || !current || heroes.count() != 1) return;
    const auto dir = (*catalog)->catalog->directory((*current)->id);
    if (!dir) return;
    MiniMap& map = (*map_res).edit();
    if (map.directory != *dir) {
        // Tiles are keyed by x and y alone, so those of the former map would otherwise be drawn
        // under the same coordinates.
        map.tiles.clear();
        map.directory = std::string(*dir);
    }
    if (!map.art && !load_art(map, **assets)) return;
    const engine::Transform* hero = nullptr;
    // The count test above ensures that exactly one hero is visited, so the pointer is set when it
    // is read.
    for (auto [t] : heroes) hero = &t;
    const Viewer viewer{hero->translation.x, hero->translation.z, yaw_of(hero->rotation)};
    // paint works out the same first tile from the same radius and position, so the four tiles
    // fetched here are the four it draws.
    const auto [tx, ty] = first_tile(radius(map.zoom), viewer.x, viewer.z);
    fetch_tiles(map, **assets, tx, ty);
    std::vector<Blip> blips;
    for (auto [t, e] : foes) blips.push_back({t.translation.x, t.translation.z, e.dying});
    paint(map, viewer, blips);
    if (!images) return;
    // The length test guards the copy: an image that has gone or holds another number of bytes is
    // left as it is.
    if (engine::Image* img = (*images)->get_mut(map.image.id()); img && img->data.size() == map.pixels.size())
        std::memcpy(img->data.data(), map.pixels.data(), map.pixels.size());
}

}  // namespace detail

float radius(std::uint8_t zoom) { return quarnel_app::minimap::outdoor_radius_yd(zoom); }

std::array<float, 4> Rgba::sample(float u, float v) const {
    // An empty or short image samples as transparent black, which blend turns into no change.
    if (width == 0 || height == 0 || pixels.size() < std::size_t(width) * height * 4) return {0, 0, 0, 0};
    // fmin/fmax: a NaN coordinate lands on an edge texel instead of an undefined index.
    const float x = std::fmax(0.0f, std::fmin(u * float(width) - 0.5f, float(width - 1)));
    // The half step puts texel centres on whole numbers: with a height of 4, a v of 0.5 gives 1.5,
    // so rows 1 and 2 are mixed half and half.
    const float y = std::fmax(0.0f, std::fmin(v * float(height) - 0.5f, float(height - 1)));
    const std::uint32_t x0 = std::uint32_t(x), y0 = std::uint32_t(y);
    // On the last column or row the neighbour is the texel itself, which keeps the reads below
    // inside the image.
    const std::uint32_t x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const auto px = [&](std::uint32_t cx, std::uint32_t cy, int c) {
        return float(pixels[(std::size_t(cy) * width + cx) * 4 + std::size_t(c)]);
    };
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
        const float top = px(x0, y0, c) + (px(x1, y0, c) - px(x0, y0, c)) * fx;
        const float bottom = px(x0, y1, c) + (px(x1, y1, c) - px(x0, y1, c)) * fx;
        out[std::size_t(c)] = top + (bottom - top) * fy;
    }
    return out;
}

MiniMap MiniMap::with_image(engine::Assets<engine::Image>& images) {
    MiniMap m;
    // The byte buffer and the image below have the same size, which the copy at the end of compose
    // requires.
    m.pixels.assign(kPixelBytes, 0);
    engine::Image img = engine::Image::solid(kSide, kSide, {0, 0, 0, 0});
    img.desc.label = "skarrow minimap";
    img.keep_cpu = true;
    img.keep_gpu = true;
    m.image = images.add(std::move(img));
    return m;
}

engine::Entity spawn_cluster(engine::Commands& commands, engine::Entity hud_root, const std::string& font, MiniMap& map) {
    using detail::absolute;
    engine::Node root_node = absolute(0, 0, 192, 192);
    // The left offset of 0 from absolute has to be released, so that the right offset pins the
    // cluster to the right edge.
    root_node.left = engine::Val::automatic();
    root_node.right = engine::Val::px(0);
    const engine::Entity root = commands.spawn(root_node, engine::ChildOf{hud_root}).id();
    // The four numbers are left, right, top and bottom as fractions of the sheet: 0.75 of its
    // width over 192 pixels and 0.125 of its height over 32 pixels, the same scale both ways.
    detail::art(commands, root, absolute(0, 0, 192, 32), detail::kBorder, {0.25f, 1.0f, 0.0f, 0.125f});
    const engine::Entity holder = commands.spawn(absolute(29, 7, 128, 12), engine::ChildOf{root}).id();
    engine::Node name_node;
    name_node.width = engine::Val::percent(100);
    commands.spawn(ZoneText{}, name_node, engine::Text::plain("", glue::widgets::srgb(1.0f, 0.82f, 0.0f)),
                   engine::TextFont{font, 12, 400, std::nullopt}, engine::TextShadow{glm::vec2(1.0f, 1.0f), glm::vec4(0, 0, 0, 1)},
                   engine::TextLayout{engine::Justify::Center, false}, engine::ChildOf{holder});
    const engine::Entity body = commands.spawn(MapBody{}, absolute(35, 22, 140, 140), engine::ChildOf{root}).id();
    engine::Node fill;
    fill.width = engine::Val::percent(100);
    fill.height = engine::Val::percent(100);
    engine::ImageNode picture;
    // The node shares the handle held by the map, so what compose writes into the image shows here
    // without touching the node.
    picture.image = map.image;
    commands.spawn(fill, picture, engine::ChildOf{body});
    // The negative offsets let the ring reach past the 140-pixel body: its corner lands at (0, 20)
    // in the cluster.
    detail::art(commands, body, absolute(-35, -2, 192, 192), detail::kBorder, {0.25f, 1.0f, 0.125f, 0.875f});
    detail::button(commands, body, absolute(122, 91, 32, 32), MapButton::ZoomIn);
    detail::button(commands, body, absolute(96, 119, 32, 32), MapButton::ZoomOut);
    detail::art(commands, root, absolute(146, 19, 50, 50), detail::kTimeOfDay, {0.0f, 0.390625f, 0.0f, 0.78125f});
    // A child of the root, not of the body, so that it stays visible while the map is folded and
    // can open it again.
    detail::button(commands, root, absolute(161, -3, 32, 32), MapButton::Minimize);
    return root;
}

std::pair<std::uint32_t, std::uint32_t> first_tile(float r, float x, float z) {
    // The tile grid's axes run against the engine's, hence the negated z and x. Adding the radius
    // moves from the viewer to the picture's top-left corner, and the extra yard makes room for
    // the half tile pixel, about 1.04 yards, that bilinear sampling reaches further.
    return quarnel_wdt::world_to_tile(r - z + 1.0f, r - x + 1.0f);
}

void paint(MiniMap& map, const Viewer& hero, const std::vector<Blip>& foes) {
    using namespace detail;
    map.pixels.resize(kPixelBytes);
    // s is yards per picture pixel; k further down turns it into tile pixels per picture pixel.
    const float r = radius(map.zoom), s = 2.0f * r / float(kSide);
    const auto [tx, ty] = first_tile(r, hero.x, hero.z);
    Grid grid;
    // The grid borrows pointers into the cached tiles, which stay valid because nothing below
    // changes the cache. A tile that is missing or cached empty leaves a null pointer and reads
    // black.
    for (std::uint32_t row = 0; row < 2; ++row)
        for (std::uint32_t col = 0; col < 2; ++col)
            if (auto it = map.tiles.find({tx + col, ty + row}); it != map.tiles.end() && it->second)
                grid.tiles[row * 2 + col] = &*it->second;
    // The hero's place in tile pixels from the corner of the first tile. With tx 31 and hero.x 0
    // this is 533.3333 · 0.48 = 256, the seam between the two columns.
    const float ox = (kGridHalf - float(tx) * kTileYards + hero.x) * kTilePixelsPerYard;
    const float oy = (kGridHalf - float(ty) * kTileYards + hero.z) * kTilePixelsPerYard;
    const float k = kTilePixelsPerYard * s;
    static const std::optional<Rgba> kNoMask;
    const std::optional<Rgba>& mask = map.art ? map.art->mask : kNoMask;
    for (std::uint32_t rr = 0; rr < kSide; ++rr)
        for (std::uint32_t c = 0; c < kSide; ++c) {
            std::uint8_t* out = &map.pixels[(std::size_t(rr) * kSide + c) * 4];
            const float dx = float(c) + 0.5f - kHalf, dy = float(rr) + 0.5f - kHalf;
            const std::uint8_t a = coverage(mask, c, rr, dx, dy);
            // Uncovered pixels are cleared in full, as the buffer still holds the last picture,
            // and their zero alpha tells the sprite loops to stay out.
            if (a == 0) {
                std::memset(out, 0, 4);
                continue;
            }
            // Half a pixel comes off because texel centres lie at half steps; the floor is then
            // the upper-left of the four texels and the remainder the mixing weight.
            const float sx = k * dx + ox - 0.5f, sy = k * dy + oy - 0.5f;
            const float fgx = std::floor(sx), fgy = std::floor(sy);
            const std::int32_t gx = grid_index(fgx), gy = grid_index(fgy);
            const float fx = sx - fgx, fy = sy - fgy;
            const auto p00 = grid.at(gx, gy), p10 = grid.at(gx + 1, gy), p01 = grid.at(gx, gy + 1),
                       p11 = grid.at(gx + 1, gy + 1);
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t i = std::size_t(ch);
                const float top = p00[i] + (p10[i] - p00[i]) * fx;
                const float bottom = p01[i] + (p11[i] - p01[i]) * fx;
                out[i] = byte_of(top + (bottom - top) * fy);
            }
            out[3] = a;
        }
    if (!map.art) return;
    if (map.art->arrow) {
        // The arrow's centre sits slightly off the middle, and that offset turns with the hero. At
        // yaw 0 it is about (96.70, 93.64); after a quarter turn to the left it is about (93.64,
        // 95.30).
        const float cs = std::cos(hero.yaw), sn = std::sin(hero.yaw);
        blit(map.pixels, kHalf + kArrowRight * cs - kArrowUp * sn, kHalf - kArrowRight * sn - kArrowUp * cs, cs, sn,
             kArrowSize, *map.art->arrow);
    }
    if (!map.art->icons) return;
    const Rgba& icons = *map.art->icons;
    for (const Blip& foe : foes) {
        if (foe.dying) continue;
        const float ex = foe.x - hero.x, ez = foe.z - hero.z;
        if (!(std::sqrt(ex * ex + ez * ez) <= r)) continue;  // also a foe at a broken position
        // Yards to picture pixels. A foe exactly r to the right gives r / (2r / 192) + 96 = 192,
        // the picture's edge, and span cuts off the part of its dot beyond.
        const float cx = ex / s + kHalf, cy = ez / s + kHalf;
        const auto [row0, row1] = span(cy, kIconSize / 2.0f);
        const auto [col0, col1] = span(cx, kIconSize / 2.0f);
        for (int row = row0; row < row1; ++row)
            for (int col = col0; col < col1; ++col) {
                std::uint8_t* out = &map.pixels[(std::size_t(row) * kSide + std::size_t(col)) * 4];
                if (out[3] == 0) continue;
                // Maps the dot onto one cell of a sheet four cells wide and high, the second in
                // the top row: the dot's centre gives u 0.375 and v 0.125.
                const float u = ((float(col) + 0.5f - cx) / kIconSize + 0.5f) * 0.25f + 0.25f;
                const float v = ((float(row) + 0.5f - cy) / kIconSize + 0.5f) * 0.25f;
                blend(out, icons.sample(u, v));
            }
    }
}

void blit(std::vector<std::uint8_t>& pixels, float cx, float cy, float cs, float sn, float size, const Rgba& sprite) {
    // The loops index by kSide, so a smaller buffer is left untouched.
    if (pixels.size() < kPixelBytes) return;
    const float half = size / 2.0f;
    const auto [row0, row1] = detail::span(cy, half);
    const auto [col0, col1] = detail::span(cx, half);
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col) {
            std::uint8_t* out = &pixels[(std::size_t(row) * kSide + std::size_t(col)) * 4];
            if (out[3] == 0) continue;
            const float px = float(col) + 0.5f - cx, py = float(row) + 0.5f - cy;
            // Turns the pixel back into the sprite's own frame. After a quarter turn (cs 0, sn 1)
            // a pixel 10 to the left of the centre gets v = -10 / 45.8 + 0.5, about 0.28, so the
            // sprite's upper half points left.
            const float u = (px * cs - py * sn) / size + 0.5f, v = (px * sn + py * cs) / size + 0.5f;
            // span rounds outwards and a turned square does not fill its box, so pixels beyond the
            // sprite are passed over instead of being smeared with its edge texels.
            if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) continue;
            detail::blend(out, sprite.sample(u, v));
        }
}

std::optional<ZoneLook> zone_look(const quarnel_formats::area_table::AreaTableCatalog& areas, std::uint32_t area,
                                  std::uint8_t race) {
    const auto* row = areas.get(area);
    if (!row) return std::nullopt;
    // An area without a parent is its own zone. The name and the 0x80 flag come from the area
    // itself, the faction mask from the zone.
    const std::uint32_t zone = row->parent_id ? row->parent_id : area;
    ZoneLook look;
    look.text = std::string(areas.name(area).value_or(""));
    const bool alliance = race == 1 || race == 3 || race == 4 || race == 7;
    // The two mask bits swap roles with the hero's side: race 1 has 2 as its own and 4 as the
    // enemy's, race 2 the other way round.
    const std::uint32_t own = alliance ? 2 : 4, enemy = alliance ? 4 : 2;
    const auto* zone_row = areas.get(zone);
    const std::uint32_t group = zone_row ? zone_row->faction_group_mask : 0;
    // Red is tested first, so a zone mask holding both bits (6) is red for either side. With
    // neither bit nor the flag, the default colour of ZoneLook stays.
    if ((row->flags & 0x80) || (group & enemy))
        look.colour = {1.0f, 0.1f, 0.1f};
    else if (group & own)
        look.colour = {0.1f, 1.0f, 0.1f};
    return look;
}

engine::SystemConfigs make_map_buttons() { return engine::system<&detail::map_buttons>("skarrow::minimap::map_buttons"); }
engine::SystemConfigs make_zone_text() { return engine::system<&detail::zone_text>("skarrow::minimap::zone_text"); }
engine::SystemConfigs make_compose() { return engine::system<&detail::compose>("skarrow::minimap::compose"); }

}  // namespace quarnel_app::skarrow::minimap
