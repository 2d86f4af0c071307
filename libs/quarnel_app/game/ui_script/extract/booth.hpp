// What the entry conversion hands to the portrait and model-pane renderers: the booth panes the
// frame's entries want drawn (by booth or unit name, with the aspect each is wanted at) and one tile
// request per model frame, for the renderer that draws model panes into its tile atlas and appends
// their quads after the paint. Both maps are main-world resources, inserted by those renderers; the
// conversion writes into them when they exist and the paint's full path empties the pane map first.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_app::portrait {
struct PortraitImages;
struct BoothPanes;
}

namespace quarnel_app::ui_script::extract {

using portrait::BoothPanes;

using ui_models::TileRequest;
using ui_models::UiModelTiles;

// The booth side of one conversion, taken from the portrait bridge: every member optional.
struct BoothBridge {
    const portrait::PortraitImages* portraits = nullptr;
    BoothPanes* panes = nullptr;
    UiModelTiles* tiles = nullptr;
};

}  // namespace quarnel_app::ui_script::extract
