// Corpses: a fresh corpse shows the dead character's own display; once it has turned to bones and
// its look is known it shows the death skeleton of its race and sex, shared by every such corpse.
// Every corpse is posed once: dead, or drowned when it lies under water.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_formats::characters::customization {
class CharCreateCatalog;
}

namespace quarnel_app::entities::corpse {

// (race, sex) → the skeleton display. Emptied on every map change like the other display caches.
struct BonesModels {
    std::map<std::pair<uint8_t, uint8_t>, display::DisplayModel> models;
};

// The corpse has been posed (whether or not its model had the clip).
struct CorpsePosed {};

struct Bones {
    uint8_t race = 0;
    bool female = false;
    bool operator==(const Bones&) const = default;
};
struct CorpseModel {
    std::optional<Bones> bones;
    std::optional<uint32_t> display;
    bool operator==(const CorpseModel&) const = default;
};

// Bones (race, female), a display id, or nothing (no fields, not a corpse, a bones corpse without
// its look, a fresh corpse without a display).
std::optional<CorpseModel> corpse_model(const net::NetEntity& entity, const net::ObjectFields* fields);
// The key of a bones corpse's skeleton in `BonesModels`: (race, 1 for female else 0); none unless
// `corpse_model` gives bones.
std::optional<std::pair<uint8_t, uint8_t>> bones_key(const net::NetEntity& entity, const net::ObjectFields* fields);
// The dead character's look while the corpse is not bones.
std::optional<std::array<uint8_t, 7>> corpse_char_look(const net::ObjectFields* fields);

// "World\Generic\PassiveDoodads\DeathSkeletons\" + prefix + Male/Female + "DeathSkeleton.mdx".
std::string death_skeleton_path(std::string_view race_prefix, uint8_t sex);

// Makes sure the cache holds (race, sex): the skeleton model when the race has a file prefix, else a
// display without a model so the race is not looked up again.
void ensure_bones_display(BonesModels& bones, const quarnel_formats::characters::customization::CharCreateCatalog& catalog,
                          uint8_t race, uint8_t sex, engine::AssetServer& server);

struct DeathPose {
    std::string_view name;
    uint16_t animation = 0;
    bool operator==(const DeathPose&) const = default;
};
inline constexpr DeathPose kDead{"Dead", 6}, kDrowned{"Drowned", 132};
// Drowned when a liquid surface lies more than two thirds of a yard above the corpse.
DeathPose death_pose(float corpse_height, std::optional<float> liquid_surface);

// Poses every unposed corpse once and marks it.
void pose_corpses(engine::World& world);

}  // namespace quarnel_app::entities::corpse
