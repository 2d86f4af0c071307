// Skyboxes in the world: which one the camera sees and how strongly, each named skybox built once
// into model-material parts, shown, faded or hidden every frame and kept on the camera with its
// spinning bone turning.
//
// Files:
//   plugin.hpp/.cpp  the plug-in, the resources and the systems
//   rules.hpp/.cpp   which named skybox the camera sees, its fade payload and its parts' rules
// Chain, as the schedules run it:
//   Update      resolve_camera_skybox → build_skybox → apply_skybox_visibility (SkyboxResolve,
//               after WmoPvsSet and LightingResolveSet)
//   PostUpdate  quarnel_world::skybox::follow_camera (BillboardPlace)
#pragma once

#include <optional>
#include <set>
#include <string>

#include <glm/vec3.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class World;
}

namespace quarnel_world::skybox {

struct CameraSkybox {
    std::optional<std::string> path;
    bool operator==(const CameraSkybox&) const = default;
};
struct SkyboxWeight {
    float value = 0;
};
// Paths built or tried, and among them those whose build failed (no model or no batches): a failed
// skybox draws nothing, so its weight is held at 0 and the dome, clouds and bodies stay.
struct BuiltSkyboxes {
    std::set<std::string> paths;
    std::set<std::string> failed;
};

struct SkyboxPart {
    std::string path;
    model_mat::MaterialHandle solid, fade;
};
struct SkyboxSpin {
    quarnel_m2::models::types::BoneSpin spin;
    glm::vec3 pivot{0.0f};  // engine axes
};

inline const engine::SetLabel SkyboxResolve = engine::declare_set("quarnel_world::skybox::SkyboxResolve");

void resolve_camera_skybox(engine::World& w);
void build_skybox(engine::World& w);
void apply_skybox_visibility(engine::World& w);
void follow_camera(engine::World& w);

struct SkyboxPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::skybox::SkyboxPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::skybox
