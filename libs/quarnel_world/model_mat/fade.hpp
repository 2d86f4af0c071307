// How visible a model is: the fade components on parts and models, the curves that turn time and
// distance into alpha, the value with which the entity layer hands a running fade to freshly
// spawned parts, and the two lookups other subsystems read a model's alpha through. A part's alpha
// reaches the GPU through its mesh tag's alpha field and through its choice of opaque or blended
// material (tag alpha has no effect on an opaque one).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/world_unit.hpp"

namespace engine {
class World;
class EntityCommands;
}  // namespace engine

namespace quarnel_world::model_mat {

enum class FadeCurve : uint8_t { EaseIn = 0, Teardown = 1 };

struct RenderFade {
    float start = 0, duration = 0, from = 0, to = 0;
    FadeCurve curve = FadeCurve::EaseIn;

    static RenderFade appear(float start) { return {start, 2.0f, 0.0f, 1.0f, FadeCurve::EaseIn}; }
    static RenderFade teardown(float now, float alpha) { return {now, 2.0f, alpha, 0.0f, FadeCurve::Teardown}; }
    // (now − start) / duration, or 1 for a duration of 0 or less.
    float progress(float now) const;
    float alpha_at(float progress) const;
    bool operator==(const RenderFade&) const = default;
};

struct PendingAppearFade {
    float since = 0, not_before = 0;
    bool operator==(const PendingAppearFade&) const = default;
};

struct UnitAppearFade {
    enum Kind : uint32_t { Waiting = 0, Running = 1 } kind = Waiting;
    float a = 0, b = 0;  // Waiting: since, not_before; Running: start
    static UnitAppearFade waiting(float since, float not_before) { return {Waiting, since, not_before}; }
    static UnitAppearFade running(float start) { return {Running, start, 0}; }
    bool operator==(const UnitAppearFade&) const = default;
};

// −1: the removal was asked for and its fade is not armed yet; ≥ 0: when the fade-out started.
struct DespawnFade {
    float started = -1.0f;
};

struct ModelFade {
    float v = 1;
    bool operator==(const ModelFade&) const = default;
};
struct ModelAlpha {
    float v = 1;
    bool operator==(const ModelAlpha&) const = default;
};
struct ParentModel {
    engine::Entity e;
};

struct FadeMaterials {
    MaterialHandle base, blend;
    std::optional<MaterialHandle> interior_blend, prefill;
};

struct DoodadFade {
    MaterialHandle opaque, blend;
    float radius = 0;
    glm::vec3 center{0.0f};
};

using world_unit::ViewerUnit;
using world_unit::WorldUnit;

// from + (to − from) · c³, c = t clamped to 0..1.
float fade_alpha(float from, float to, float t);
// x = (1 − progress) · from clamped to 0..1, then smoothstep.
float teardown_fade_alpha(float from, float progress);

float model_render_alpha(float now, const std::optional<UnitAppearFade>& appear, bool despawning, float despawn_start,
                         float model_fade, float viewer_fade);

// (radius + offset, + width) of the band the radius falls in; none above 7 yards. A NaN radius
// takes the last band.
std::optional<std::pair<float, float>> fade_band(float radius);
// 1 above 7 yards, else 1 − (distance − radius − offset) / width clamped to 0..1.
float doodad_fade_alpha(float radius, float distance);

struct SeedMaterials {
    MaterialHandle base;
    std::optional<MaterialHandle> blend;
};
struct DressMaterials {
    MaterialHandle base;
    std::optional<MaterialHandle> blend, interior_blend, prefill;
};

struct PartFade {
    enum Kind : uint32_t { Shown = 0, Pending = 1, Running = 2 } kind = Shown;
    float a = 0, b = 0;  // Pending: since, not_before; Running: start

    static PartFade shown() { return {}; }
    static PartFade pending(float since, float not_before) { return {Pending, since, not_before}; }
    static PartFade running(float start) { return {Running, start, 0}; }

    // The material and alpha a new part starts with.
    std::pair<MaterialHandle, float> seed(const SeedMaterials& m, float now) const;
    // Queues the components that let the new part follow its model's fade; true when it queued any.
    bool dress(engine::EntityCommands& part, const DressMaterials& m) const;
};

// The alpha of a model entity times its ancestors' (at most 8 entities along ParentModel).
float model_alphas_get(const engine::World& w, engine::Entity e);
// A unit's render alpha on demand; 1 when the entity is not found.
float unit_render_alpha(const engine::World& w, engine::Entity e);

}  // namespace quarnel_world::model_mat
