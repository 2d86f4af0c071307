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

#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_app::portrait {
struct PortraitImages;
struct BoothPanes;
}

namespace quarnel_app::ui_script::extract {

using portrait::BoothPanes;

// One model frame drawn as a tile: what to pose and where the tile's quad goes.
struct TileRequest {
    std::string model;
    std::optional<std::string> icon;
    std::optional<uint32_t> camera;
    std::optional<quarnel_ui::widget::kinds::ModelFog> fog;
    quarnel_ui::widget::kinds::ModelLight light;
    std::array<uint32_t, 2> size_px{1, 1};
    ui_pass::UiRect rect;
    uint64_t z = 0;
    std::optional<ui_pass::UiRect> clip;
    float facing = 0;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> scaled_position{0, 0, 0};
    float own_alpha = 1;
    // s′·L·model_scale·1280·scale and s′·L·D·768·scale; s′·L·D·768; (1.6666666 ÷ D)·model_scale·scale.
    std::pair<float, float> view_extent{0, 0};
    float view_height = 0;
    float model_zoom = 0;
};

struct UiModelTiles {
    float window_scale = 1;  // written by the tick
    // By frame handle (index, generation); a later request of the same frame replaces the earlier.
    std::map<std::pair<uint32_t, uint32_t>, TileRequest> requests;
};

// The booth side of one conversion, taken from the portrait bridge: every member optional.
struct BoothBridge {
    const portrait::PortraitImages* portraits = nullptr;
    BoothPanes* panes = nullptr;
    UiModelTiles* tiles = nullptr;
};

}  // namespace quarnel_app::ui_script::extract
