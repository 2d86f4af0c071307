// The group's raid target icons as small camera-facing pictures over the marked units: one entity
// per icon index (0–7), each a quad showing its cell of the icon atlas, placed above the unit's head
// anchor and lifted further over its name label. A unit that shows a health plate gets no icon.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"

namespace engine {
class World;
}

namespace quarnel_app::raid_marks {

inline constexpr size_t kIcons = 8;
inline constexpr const char* kAtlasUrl = "mpq://interface/targetingframe/ui-raidtargetingicons.blp";

struct LiveMark {
    engine::Entity billboard;
    engine::Entity target;
};

struct RaidMarks {
    std::optional<engine::Handle<engine::StandardMaterial>> material;
    std::array<std::optional<engine::Handle<engine::Mesh>>, kIcons> meshes{};
    std::array<std::optional<LiveMark>, kIcons> marks{};
};

// On every icon entity.
struct RaidMarkBillboard {};

// The 1 × 1 yard quad of icon `icon` (0–7), standing on its bottom edge and facing +z, textured with
// the icon's quarter-by-quarter cell of the atlas (icons 0–3 in the top row, 4–7 below).
engine::Mesh icon_mesh(uint8_t icon);
// White, the atlas as base texture, alpha blended, unlit, both faces drawn.
engine::StandardMaterial icon_material(engine::Handle<engine::Image> atlas);

// How far above the head anchor the icon sits: nothing without a name label, else 0.2 yards (or
// 0.075 × the anchor's height over the unit when that is above 4 yards) per label line plus one.
float label_lift(float anchor_height, std::optional<size_t> label_lines);

// The icon's placement over `unit` facing the camera; none when the unit has no transform.
std::optional<engine::Transform> icon_placement(const engine::World& w, engine::Entity unit, const glm::quat& camera);

// Update: spawns, keeps and despawns the icon entities as the group's raid targets say.
void drive_raid_marks(engine::World& w);
// PostUpdate, after propagation: re-places every live icon over its unit, world transform included.
void place_raid_marks(engine::World& w);

struct RaidMarksPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::raid_marks::RaidMarksPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::raid_marks
