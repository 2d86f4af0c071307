/*
 * Spawns the cover's entities once and afterwards only edits their components through queries. The
 * root is made in any case, but the framed parts need the bar's border texture, so each per-frame
 * step copes with nodes that do not exist. LoadingScreen carries the decisions in: show_cover
 * applies visibility, resolve_art paints the backdrop and draw_bar sizes the fill. resolve_art
 * also writes back, keeping loaded images and recording whether the search for this load is over.
 */
#include "quarnel_app/screens/loading_screen/cover_tree.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::loading_screen {

namespace {

// Node colours are linear; the display-referred node shaders encode them back to the stored bytes.
constexpr glm::vec4 kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};
const glm::vec4 kTipColour = glue::widgets::srgb(200.0f / 255, 200.0f / 255, 200.0f / 255, 215.0f / 255);
constexpr int32_t kCoverZ = 1000;

// Offsets count from the parent's lower left corner, since only left and bottom are set; with
// percentages the parts scale with the frame.
engine::Node absolute(engine::Val left, engine::Val bottom, engine::Val width, engine::Val height) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.left = left;
    n.bottom = bottom;
    n.width = width;
    n.height = height;
    return n;
}

engine::ImageNode stretched(engine::Handle<engine::Image> image, glm::vec4 colour) {
    engine::ImageNode i;
    i.image = std::move(image);
    i.colour = colour;
    i.mode.kind = engine::ImageMode::Stretch;
    return i;
}

// Hidden until show_cover raises it. Centring leaves equal black margins beside the frame on a
// window wider than 4 : 3.
engine::Entity spawn_root(engine::Commands& commands) {
    engine::Node n;
    n.position = engine::PositionType::Absolute;
    n.width = engine::Val::percent(100);
    n.height = engine::Val::percent(100);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    return commands.spawn(LoadingRoot{}, n, engine::BackgroundColor{kBlack}, engine::GlobalZIndex{kCoverZ},
                          engine::Visibility::Hidden)
        .id();
}

void spawn_frame(engine::Commands& commands, engine::Entity root, engine::Handle<engine::Image> border,
                 std::optional<engine::Handle<engine::Image>> fill) {
    engine::Node frame;
    // Both sizes follow the window's height, so a 1920 by 1080 window gets a 1440 by 1080 frame
    // with 240 pixels of black on either side.
    frame.width = engine::Val::vh(133.33334f);
    frame.height = engine::Val::vh(100);
    const engine::Entity f = commands.spawn(frame, engine::Visibility::Inherited, engine::ChildOf{root}).id();
    const auto pct = engine::Val::percent;
    commands.spawn(LoadingBackdrop{}, absolute(pct(0), pct(0), pct(100), pct(100)), stretched({}, kBlack),
                   engine::Visibility::Inherited, engine::ChildOf{f});
    engine::Node tip = absolute(pct(0), pct(0), pct(0), engine::Val::automatic());
    engine::TextFont font;
    font.font_size = 20;
    font.weight = 400;
    // Empty for the tip feature to fill; its one span carries the tip's colour.
    commands.spawn(LoadingTip{}, tip, engine::Text::plain("", kTipColour), font,
                   engine::TextShadow{{4, 4}, {0, 0, 0, 0.75f}}, engine::TextLayout{}, engine::Visibility::Hidden,
                   engine::ChildOf{f});
    // Without its texture the fill is the default plain white quad.
    commands.spawn(LoadingBarFill{}, absolute(pct(23.75f), pct(6.25f), pct(0), pct(2.5f)),
                   stretched(fill ? std::move(*fill) : engine::Handle<engine::Image>{}, kWhite),
                   engine::Visibility::Inherited, engine::ChildOf{f});
    // After the fill, so it draws above it.
    commands.spawn(LoadingBarBorder{}, absolute(pct(20), pct(5), pct(60), pct(5)), stretched(std::move(border), kWhite),
                   engine::Visibility::Inherited, engine::ChildOf{f});
}

// Called every frame, so it writes just on a difference; otherwise each frame would mark the
// component as changed.
void set_visibility(engine::Mut<engine::Visibility>& v, engine::Visibility want) { v.set_if_neq(want); }

}  // namespace

void setup_loading_screen(engine::Commands commands, engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                          engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images) {
    // Spawned before any check, so a cover exists even when the assets, the catalogue or the
    // textures are missing.
    const engine::Entity root = spawn_root(commands);
    if (!assets) return;  // no installation: a plain black cover
    // The bypass keeps texture loading, which needs mutable access, from marking the world assets
    // as changed.
    auto& world_assets = (*assets).bypass_change_detection();
    if (world_assets.chain) {
        auto catalog = quarnel_formats::loading_screen::load_loading_screens(*world_assets.chain);
        if (catalog) {
            engine::log::info("LoadingScreens.dbc: {} screens catalogued", catalog->paths.size());
            commands.insert_resource(LoadingScreenCatalogRes{
                std::make_shared<const quarnel_formats::loading_screen::LoadingScreenCatalog>(std::move(*catalog))});
        } else {
            engine::log::error("LoadingScreens.dbc unavailable — plain black cover, no art: {}",
                               catalog.error().to_string());
        }
    }
    std::optional<engine::Handle<engine::Image>> border, fill;
    if (images) {
        border = world_assets.sprite_texture(kBarBorderPath, **images);
        if (border) fill = world_assets.sprite_texture(kBarFillPath, **images);
    }
    if (!border) {
        engine::log::error("loading bar textures missing — plain black cover, no art");
        return;
    }
    spawn_frame(commands, root, std::move(*border), std::move(fill));
}

void show_cover(const LoadingScreen& s, CoverNodes& nodes) {
    if (auto root = nodes.roots.single())
        set_visibility(std::get<0>(*root), s.up ? engine::Visibility::Visible : engine::Visibility::Hidden);
    // The root stays visible during a blackout and only its parts are hidden, which leaves plain
    // black. Inherited, unlike Visible, lets a hidden root hide them too.
    const engine::Visibility parts = s.blackout ? engine::Visibility::Hidden : engine::Visibility::Inherited;
    if (auto backdrop = nodes.backdrops.single()) set_visibility(std::get<0>(*backdrop), parts);
    for (auto [v, node] : nodes.fills) set_visibility(v, parts);
    for (auto [v] : nodes.borders) set_visibility(v, parts);
}

void resolve_art(LoadingScreen& s, CoverArt& art, CoverNodes& nodes) {
    if (!s.up || s.blackout || s.art_resolved) return;
    auto backdrop = nodes.backdrops.single();
    // A black tint hides whatever image the node still holds, so the last load's art cannot show
    // under a new cover while this one's is unresolved.
    if (backdrop && std::get<1>(*backdrop).get().colour != kBlack) std::get<1>(*backdrop).edit().colour = kBlack;
    // Returns with the map kept, so the search is tried again next frame in case a missing
    // resource has arrived.
    if (!art.assets || !art.screens || !art.maps || !s.map) return;
    const uint32_t map = *s.map;

    std::optional<engine::Handle<engine::Image>> image;
    const auto* maps = (*art.maps).get().catalog.get();
    const auto* screens = (*art.screens).get().catalog.get();
    const auto id = maps ? maps->loading_screen_id(map) : std::nullopt;
    const auto path = id && screens ? screens->path(*id) : std::nullopt;
    if (path) {
        const std::string key(*path);
        // Keyed by path, so maps that share a screen share one loaded image. Failed loads are not
        // stored.
        if (auto it = s.backdrops.find(key); it != s.backdrops.end()) {
            image = it->second;
        } else if (art.images) {
            image = (*art.assets).bypass_change_detection().sprite_texture(key, **art.images);
            if (image) s.backdrops.emplace(key, *image);
        }
    }
    if (image && backdrop) {
        auto& node = std::get<1>(*backdrop).edit();
        node.image = std::move(*image);
        node.colour = kWhite;
        s.art_resolved = true;
        engine::log::info("loading screen: backdrop for map {} resolved", map);
        return;
    }
    // Not retried: this load stays black.
    engine::log::warn("loading screen: no backdrop for map {} — plain black this load", map);
    // With no map the check above returns early on later frames, and on_worldports has nothing
    // left to compare a snap with.
    s.map.reset();
}

void draw_bar(const LoadingScreen& s, CoverNodes& nodes) {
    if (!s.up || s.blackout) return;
    auto fill = nodes.fills.single();
    if (!fill) return;
    // A full bar is 52.5 percent of the frame: shown 0.5 gives 26.25, and shown 1 runs from the
    // fill's left edge at 23.75 to 76.25, inside the border's 20 to 80.
    const engine::Val width = engine::Val::percent(s.shown * 0.525f * 100.0f);
    if (std::get<1>(*fill).get().width != width) std::get<1>(*fill).edit().width = width;
}

}  // namespace quarnel_app::loading_screen
