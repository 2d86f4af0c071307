// The interior lighting state of lit models: which of three laws lights a root (outdoor, indoor
// day/night, indoor baked probe) and the writer that applies a law to one drawn part (its material
// variant and its mesh tag's probe slot and interior-fog bit). Roots list their parts through the
// ClassifiedBy → LitParts relationship, kept in step by the component hooks.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/extended_material.hpp"
#include "quarnel_assets/materials/model.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"

namespace engine {
class World;
}

namespace quarnel_world::lighting::interior {

using ModelMaterial = engine::ExtendedMaterial<quarnel_assets::materials::GameModelExt>;
using MaterialHandle = engine::Handle<ModelMaterial>;
using wmo_portal::interior::PropLobeLight;

inline constexpr uint16_t kLawExterior = 0, kLawDayNight = 1, kLawBake = 2;
inline constexpr uint16_t kNoLaw = 0xFFFF;  // nothing written yet

// The part's law comes from this root.
struct ClassifiedBy {
    engine::Entity root;
};
struct LitParts {
    std::vector<engine::Entity> list;  // insertion order
};
// The emitter takes the root's interior light.
struct EmitterLitBy {
    engine::Entity root;
};
struct LitEmitters {
    std::vector<engine::Entity> list;
};

struct InteriorLit {
    std::optional<glm::vec3> bake_point;  // root-local; present only with an interior-lit twin
    MaterialHandle baked_material;
    MaterialHandle base_material;
    uint16_t law = kNoLaw;
    uint16_t probe_slot = 0;
    uint8_t interior_fog = 0;

    // Re-dressing: moves the part to new materials (a new baked twin only where the part has a
    // bake point) and answers the handle it must draw with now.
    const MaterialHandle& repoint(MaterialHandle base, std::optional<MaterialHandle> baked);
};

struct InteriorAnchor {
    std::optional<engine::Entity> wmo;
    uint16_t group = 0;
    glm::vec3 position{0.0f};
    uint32_t residency = 0;
    uint16_t law = kLawExterior;
    uint16_t probe_slot = 0;
    uint8_t interior_fog = 0;
    bool has_bake_point = false;

    std::string law_label() const;
};

struct BodyBakeCenter {
    glm::vec3 local{0.0f};
};
struct ContainmentAttach {};
struct BakeState {
    std::vector<PropLobeLight> lights;
    glm::vec3 floor{0.0f};
    glm::vec3 bake_position{0.0f};
};
struct ParticleLight {
    glm::vec3 colour{0.0f};
};
struct NodeAmbient {
    glm::vec3 colour{0.0f};
};

// Parts whose law must be written again at the classification's next run.
struct InteriorReauthor {
    std::vector<engine::Entity> list;
};

struct WmoResidency {
    std::set<uint64_t> resident;  // WMO model asset ids placed on the map
    uint32_t generation = 0;      // wraps

    // Steps the generation only when the set really changed (order does not matter).
    template <class Range>
    void update(const Range& ids) {
        std::set<uint64_t> next(std::begin(ids), std::end(ids));
        if (next == resident) return;
        resident = std::move(next);
        ++generation;
    }
};

// The part's new tag: rig bits 19-29 kept, alpha kept (63 for an untagged word), bits 6-18 the
// probe slot under the bake law and clear otherwise, bit 30 the interior fog, and bit 31 (the
// selection highlight, someone else's) kept as it was.
uint32_t law_tag(uint32_t old_tag, uint16_t law, uint16_t slot, uint8_t fog);

// Applies a law to one part; false when the part already carried it (and `force` is off). While
// the part fades it takes the fade twin of its base material, or of its interior-lit twin.
bool write_part_law(uint16_t law, uint16_t slot, uint8_t fog, InteriorLit& lit, MaterialHandle& material,
                    uint32_t& tag, bool force, const model_mat::FadeMaterials* fade);

// Applies a law to every part of a root that has InteriorLit, a model material and a mesh tag
// (fade twins only while the part fades). Every visited part is marked changed. Returns the parts
// that really changed.
uint64_t write_anchor_parts(engine::World& world, uint16_t law, uint16_t slot, uint8_t fog, const LitParts* parts);
// The same for one part (force on: the re-authoring queue); none when it does not match.
std::optional<bool> write_one_part(engine::World& world, engine::Entity part, uint16_t law, uint16_t slot, uint8_t fog,
                                   bool force);
bool part_matches(const engine::World& world, engine::Entity part);

// The relationships' hooks and InteriorLit's add hook (queues the part for re-authoring).
void install_interior_hooks(engine::World& world);

// The deferred seat of a first bake's slot: released again when the root is gone by then.
void seat_probe_slot(engine::World& world, engine::Entity root, uint16_t slot);

}  // namespace quarnel_world::lighting::interior
