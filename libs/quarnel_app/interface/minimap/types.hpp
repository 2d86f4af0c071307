// The minimap's shared data: where the interface's minimap frame is, the art and tile index it
// draws with, the tile textures it keeps, the per-frame view handed to the blip emitters, the blip
// under the cursor, the stored zoom levels and the indoor flag, and the view radius of a zoom level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include <glm/vec2.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_formats/world_tables.hpp"

namespace quarnel_app::minimap {

using ImageHandle = engine::Handle<engine::Image>;

// Where the interface's minimap frame is this frame (resource). Written by the interface paint and
// by the diagnostic probe; cleared when the interface session ends.
struct MinimapWidget {
    bool placed = false;
    ui_pass::UiRect rect;  // logical window pixels, y down
    int64_t z = 0;         // the depth of every minimap quad
    float alpha = 1.0f;
    uint8_t zoom = 0;         // outdoor zoom level, 0 = widest
    uint8_t inside_zoom = 0;  // indoor zoom level
};

// The kinds of rim arrow, numbered as their art slots.
enum class RimArrow : uint8_t { Landmark = 0, Party = 1, Corpse = 2, Guide = 3 };
inline constexpr size_t kRimArrowKinds = 4;

// The rim arrow textures, one optional slot per kind.
struct RimArrowArt {
    std::array<std::optional<ImageHandle>, kRimArrowKinds> slots;

    // At least one kind has a texture.
    [[nodiscard]] bool any() const {
        for (const auto& s : slots)
            if (s) return true;
        return false;
    }
    // Replaces the texture of one kind (the old handle is released).
    void set(RimArrow kind, std::optional<ImageHandle> texture) { slots[size_t(kind)] = std::move(texture); }
    [[nodiscard]] const std::optional<ImageHandle>& get(RimArrow kind) const { return slots[size_t(kind)]; }
};

// The art paths of the rim arrows, by slot.
inline constexpr std::array<const char*, kRimArrowKinds> kRimArrowPaths{
    "Interface\\Minimap\\Rotating-MinimapArrow", "Interface\\Minimap\\Rotating-MinimapGroupArrow",
    "Interface\\Minimap\\Rotating-MinimapCorpseArrow", "Interface\\Minimap\\Rotating-MinimapGuideArrow"};

// What the minimap draws with (resource; inserted once at start-up, absent when the tile index
// could not be read, which leaves the minimap off for the run).
struct MinimapAssets {
    quarnel_formats::minimap_translate::MinimapTranslate translate;
    std::optional<ImageHandle> mask;          // "Textures\MinimapMask", or the interface's choice
    std::optional<ImageHandle> arrow;         // the player arrow
    std::optional<ImageHandle> poi_icons;     // an 8 × 8 grid of landmark icons
    RimArrowArt rim_art;
    std::optional<ImageHandle> object_icons;  // a 4 × 4 grid of dots
    std::optional<quarnel_formats::spells::forms::ShapeshiftForms> forms;
};

// The tile textures the minimap has asked for (resource). An entry without a texture records that
// the index names none, so a missing tile is looked up once per map or building.
struct MinimapTileCache {
    std::optional<uint32_t> map;
    std::map<std::pair<uint32_t, uint32_t>, std::optional<ImageHandle>> outdoor;  // (tile x, tile y)
    std::optional<std::string> stem;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::optional<ImageHandle>> interior;  // (group, x, y)
};

// One frame's minimap geometry, handed to the blip emitters.
struct BlipView {
    glm::vec2 centre{0.0f};
    int64_t z = 0;
    float diameter = 0;
    float px_per_yd = 0;  // k
    float radius_yd = 0;  // 0.5 × diameter / k
    float alpha = 1.0f;
    glm::vec2 player{0.0f};  // the player's X and Y (served axes) snapped to half a pixel
    float player_height = 0;
    float ui_scale = 1.0f;  // logical pixels per interface unit
    std::optional<glm::vec2> cursor;     // logical pixels
    std::optional<glm::vec2> cursor_ui;  // interface units, y up
};

// The blip under the cursor (resource), rewritten every frame by the minimap drawing.
struct HoverLandmark {
    std::string name;
    glm::vec2 at{0.0f};
    bool operator==(const HoverLandmark&) const = default;
};
struct HoverUnit {
    uint64_t guid = 0;
    glm::vec2 at{0.0f};
    bool other_floor = false;
    bool operator==(const HoverUnit&) const = default;
};
struct HoverLabel {
    std::string text;
    glm::vec2 at{0.0f};
    bool other_floor = false;
    bool operator==(const HoverLabel&) const = default;
};
struct MinimapBlipHover {
    std::variant<std::monostate, HoverLandmark, HoverUnit, HoverLabel> blip;
    [[nodiscard]] bool empty() const { return std::holds_alternative<std::monostate>(blip); }
    void clear() { blip = std::monostate{}; }
};

// The zoom levels kept from the settings "minimapZoom" and "minimapInsideZoom" (resource).
struct MinimapZoom {
    uint8_t outdoor = 3;
    uint8_t inside = 3;
};

// Whether the player stands where the minimap shows a building's floor plan (resource).
struct MinimapInside {
    bool inside = false;
};

// The minimap's view radius in yards for the zoom levels (each clamped to 5): indoors 150, 120, 90,
// 60, 40, 25; outdoors half the width of 14, 12, 10, 8, 6 or 4 map chunks.
float view_radius_yd(uint8_t outdoor_zoom, uint8_t indoor_zoom, bool inside);

}  // namespace quarnel_app::minimap
