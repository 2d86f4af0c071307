// The booth registry: twenty small off-screen scenes, each a stage root on a render layer of its
// own and a camera that sees only that layer and renders into the booth's image. The interface
// draws the images (PortraitImages) and reports which it drew (BoothPanes); the game-side windows
// write the per-window requests below, and the booth systems read them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_app/game/ui_script/extract/booth.hpp"

namespace quarnel_app::portrait {

namespace booth {

// The short turn animation a model-pane booth plays while its model is rotated, and the crossfade
// back to standing.
struct BoothTurn {
    std::optional<uint16_t> request;  // posted by the booth's sync, taken by the turn driver
    bool held = false;
    uint16_t held_anim = 0;
    double hold_until = 0;  // real-time seconds
    bool fading = false;
    double fade_end = 0;  // real-time seconds
    uint32_t fade_from = 0;  // animation-graph node fading out
    float fade_len = 0;      // seconds
    std::optional<uint32_t> current;  // animation-graph node armed last
};

// The turns a model-pane booth asks for while its model is rotated: ShuffleLeft and ShuffleRight.
inline constexpr uint16_t kShuffleLeft = 11;
inline constexpr uint16_t kShuffleRight = 12;

// The turn asked for as the facing moves from `last` to `facing`: right when it grows, left when it
// shrinks, Stand (0) when the two are unordered (a NaN).
[[nodiscard]] constexpr uint16_t shuffle_toward(float last, float facing) {
    return facing > last ? kShuffleRight : facing < last ? kShuffleLeft : uint16_t(0);
}

// A stage turned by `facing` radians about the vertical axis.
[[nodiscard]] inline glm::quat facing_rotation(float facing) {
    return glm::quat(std::cos(facing / 2.0f), 0.0f, std::sin(facing / 2.0f), 0.0f);
}

}  // namespace booth

// One booth. Systems that show something in it keep what they last built here; the gating decides
// from the wait fields whether its camera renders.
struct Booth {
    std::optional<uint64_t> party_guid;   // the party member a party portrait holds
    std::optional<double> textures_since;  // real-time seconds: the wait for pending textures began
    std::optional<double> settle_since;    // real-time seconds: the wait for pipelines began
    booth::BoothTurn turn;
    std::optional<float> last_facing;
    std::vector<engine::Handle<engine::Image>> pending_textures;  // the model's textures not loaded yet
    std::optional<LookKey> look;  // what the portrait was last built from
    std::optional<SnapKey> snap;  // what the body booth was last built from
    engine::Handle<engine::Image> image;
    engine::Entity stage;
    engine::RenderLayers layers;
    uint32_t pane_epoch = 0;
    uint32_t wake = 0;  // frames the booth must still render
    float pane_aspect = 1.0f;
    bool pane_seen = false;
    bool is_pane = false;   // shows a model for an interface model frame
    bool settling = false;  // a model was just spawned: render until its pipelines are ready
    bool has_rig = false;   // the stage carries a posed rig
    bool parked = false;    // the rig's animation is parked
};

// Booth name → record; empty until the start-up set-up has run.
struct Booths {
    std::unordered_map<std::string, Booth> map;

    [[nodiscard]] Booth* find(std::string_view name) {
        const auto it = map.find(std::string(name));
        return it == map.end() ? nullptr : &it->second;
    }
    [[nodiscard]] const Booth* find(std::string_view name) const {
        const auto it = map.find(std::string(name));
        return it == map.end() ? nullptr : &it->second;
    }
};

// The booth and portrait images the interface drew in its last paint: name → width ÷ height of the
// drawn rectangle.
struct BoothPanes {
    std::unordered_map<std::string, float> requests;
};

// How the interface reaches the booths and the model tiles.
struct BoothBridge {
    engine::Option<engine::Res<PortraitImages>> portraits;
    engine::Option<engine::ResMut<BoothPanes>> panes;
    engine::Option<engine::ResMut<ui_script::extract::UiModelTiles>> tiles;
    using bundle = engine::Bundle<engine::Option<engine::Res<PortraitImages>>, engine::Option<engine::ResMut<BoothPanes>>,
                                  engine::Option<engine::ResMut<ui_script::extract::UiModelTiles>>>;
};

// The primary window's width ÷ height.
struct GxAspect {
    float v = 4.0f / 3.0f;
};

// What a booth system needs to frame its camera for an interface pane.
struct BoothFraming {
    engine::Option<engine::Res<BoothPanes>> panes;
    engine::Option<engine::Res<GxAspect>> aspect;
    using bundle = engine::Bundle<engine::Option<engine::Res<BoothPanes>>, engine::Option<engine::Res<GxAspect>>>;
};

// Whether visible model panes at rest may render every second frame only ("boothHalfRate").
struct PaneRate {
    bool half = true;
};

// The frozen party portraits, oldest first.
struct PortraitBakes {
    std::vector<uint64_t> order;
    std::unordered_map<uint64_t, engine::Handle<engine::Image>> map;
};

// On every booth camera: the booth it renders.
struct BoothCam {
    std::string name;
};

// The booth cameras as the booth systems place them (see aim).
using BoothCameraPlaces = engine::Query<const BoothCam&, engine::Mut<engine::Transform>, engine::Mut<engine::Projection>>;

// On a stage root whose model has a skeleton, with its evaluated pose.
struct StageRig {};

// ModelRevision, the dressing counter of a unit's model, comes with the look keys (look.hpp).

// The booths in creation order: name, image side in pixels, render layer and camera order.
struct BoothRow {
    std::string_view name;
    uint32_t side;
    uint32_t layer;
    int order;
};
inline constexpr std::array<BoothRow, 20> kBoothTable{{
    {"player", 256, 2, -100},     {"target", 256, 3, -99},      {"targettarget", 256, 4, -98}, {"pet", 256, 5, -97},
    {"npc", 256, 6, -96},         {"party1", 256, 7, -95},      {"party2", 256, 8, -94},       {"party3", 256, 9, -93},
    {"party4", 256, 10, -92},     {"partypet1", 256, 11, -91},  {"partypet2", 256, 12, -90},   {"partypet3", 256, 13, -89},
    {"partypet4", 256, 14, -88},  {"LOOT", 256, 15, -87},       {"paperdoll", 512, 16, -86},   {"inspect", 512, 17, -85},
    {"petdoll", 512, 18, -84},    {"stable", 512, 19, -83},     {"glue", 1024, 20, -80},       {"dressup", 512, 21, -79},
}};
// The unit-portrait booths are the first fourteen rows.
inline constexpr size_t kPortraitBooths = 14;
// The hidden booth of the render warm-up pass.
inline constexpr uint32_t kWarmBoothLayer = 22;
inline constexpr int kWarmBoothOrder = -78;

// The stable window's model: the selected slot's pet.
struct StableBooth {
    std::optional<uint32_t> display;    // the creature display of the selected slot
    std::optional<engine::Entity> pet;  // the live pet, when the selected slot is the active one
    float facing = 0.61f;
};

// The model shown for a stabled pet that has no live entity.
struct StableStandIn {
    std::optional<uint32_t> display;
    std::optional<engine::Entity> stand_in;
    bool built = false;
};

// The paper-doll model: the player's own model, turned to the facing the window's model frame asks
// for (the tabard designer writes its model frame's facing here).
struct PaperDollBooth {
    float facing = 0.61f;  // radians
};

// The pet panel's model: the player's pet, turned to the facing the panel's model frame asks for.
struct PetDollBooth {
    std::optional<engine::Entity> pet;  // none without a pet whose object is known
    float facing = 0.61f;               // radians
};

// The inspect window's model: the inspected player, turned to the facing its model frame asks for.
struct InspectBooth {
    std::optional<engine::Entity> unit;  // none while nobody is inspected or the player is not in sight
    float facing = 0.61f;                // radians
};

}  // namespace quarnel_app::portrait
