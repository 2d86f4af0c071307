// The cover's node tree: a black root over the whole window with a 4 : 3 frame as tall as the
// window, holding the map's art, the tip line and the loading bar (fill under its border). Spawned
// once at start-up; the driver shows it, resolves the art and moves the bar.
#pragma once

#include <optional>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/loading_screen.hpp"

namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::terrain {
struct MapCatalogRes;
}

namespace quarnel_app::loading_screen {

inline constexpr std::string_view kBarBorderPath = "Interface\\Glues\\LoadingBar\\Loading-BarBorder.blp";
inline constexpr std::string_view kBarFillPath = "Interface\\Glues\\LoadingBar\\Loading-BarFill.blp";

// Start-up: the root, and (with an installation whose bar border loads) the frame, art, tip and bar.
void setup_loading_screen(engine::Commands commands,
                          engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                          engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images);

struct CoverNodes {
    engine::Query<engine::Mut<engine::Visibility>, engine::With<LoadingRoot>> roots;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::ImageNode>, engine::With<LoadingBackdrop>> backdrops;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<LoadingBarFill>> fills;
    engine::Query<engine::Mut<engine::Visibility>, engine::With<LoadingBarBorder>> borders;
    using bundle = engine::Bundle<
        engine::Query<engine::Mut<engine::Visibility>, engine::With<LoadingRoot>>,
        engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::ImageNode>, engine::With<LoadingBackdrop>>,
        engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<LoadingBarFill>>,
        engine::Query<engine::Mut<engine::Visibility>, engine::With<LoadingBarBorder>>>;
};

struct CoverArt {
    engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>> maps;
    engine::Option<engine::Res<LoadingScreenCatalogRes>> screens;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    using bundle = engine::Bundle<engine::Option<engine::Res<quarnel_world::terrain::MapCatalogRes>>,
                                  engine::Option<engine::Res<LoadingScreenCatalogRes>>,
                                  engine::Option<engine::ResMut<quarnel_assets::WorldAssets>>,
                                  engine::Option<engine::ResMut<engine::Assets<engine::Image>>>>;
};

// The root shows while the cover is up; art and bar hide during a blackout.
void show_cover(const LoadingScreen& s, CoverNodes& nodes);
// Puts the map's art on the backdrop once per load; a map without art stays black for this load.
void resolve_art(LoadingScreen& s, CoverArt& art, CoverNodes& nodes);
// The fill's width from the bar's fraction.
void draw_bar(const LoadingScreen& s, CoverNodes& nodes);

}  // namespace quarnel_app::loading_screen
