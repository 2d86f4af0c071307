// The pre-game scene's state: the background model the "glue" booth shows, where the character and
// the pet stand in it, the scene's own light and camera, and the two stage roots under which the
// background and the pet are spawned (made by the booth set-up, never despawned).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/gpu/resources.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"

namespace quarnel_app::portrait::glue_booth {

// The longest a new background waits for its character, in seconds.
inline constexpr float kGlueSwapHoldSecs = 2.0f;

// A background that is loading and waits to replace the current one.
struct PendingSwap {
    engine::Handle<quarnel_assets::m2::M2Model> art;
    std::string name;
    float since = 0.0f;  // real-time seconds when the swap was first wanted
};

// The camera the background model carries.
struct SceneCamera {
    glm::vec3 position{0.0f};
    glm::vec3 target{0.0f};
    float roll = 0.0f;
    float fov = 0.0f;
    float near = 0.0f;
    float far = 0.0f;
};

struct CreateScene {
    std::optional<uint64_t> pet_revision;  // the pet bake whose pet stands in the scene
    std::optional<PendingSwap> pending;
    light::VariantCache variants;  // the character's and pet's materials in the scene's light
    std::optional<std::string> name;  // the current background's scene name
    glm::quat stage_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 stage_position{0.0f};
    float stage_scale = 1.0f;
    glm::quat pet_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 pet_position{0.0f};
    float pet_scale = 1.0f;
    std::optional<float> pillarbox;  // the widest aspect the picture may have
    std::optional<engine::Handle<quarnel_assets::m2::M2Model>> art;
    engine::Entity art_root;  // the background model's root
    engine::Entity pet_root;  // the pet's root
    light::LightBuffer light;  // "game_create_scene_light", made on the first build; null until then
    uint64_t light_revision = 0;  // rises with every build or light rewrite
    std::optional<SceneCamera> camera;
    std::optional<std::pair<float, float>> art_extent;  // the painted art's half width and height
    bool up = false;         // the background model is spawned
    bool built_fog = false;  // the fog switch the scene was built with
    bool lit_ghost = false;  // the ghost switch of the last light write
};

}  // namespace quarnel_app::portrait::glue_booth
