// Material animation lanes: a model material whose texture coordinates scroll, whose texture turns
// or scales, or whose colour is animated owns rows of the material animation table, names them in
// its anim_slots, and has them recomputed every frame it is visible. Rows are quantised (UV to
// 1/4096, colour to 1/255) so that changes too small to see write nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_world/mat_anim_table.hpp"

namespace quarnel_world::doodad_anim {

using quarnel_m2::models::key_anim::KeyAnim;
using quarnel_m2::models::key_anim::SeqLoops;
using Vec2Loops = SeqLoops<quarnel_m2::Vec2>;
using Cursor = std::optional<std::pair<size_t, float>>;  // sequence, seconds into it
using MaterialId = uint64_t;

// What the lanes need of the model materials: whether a material still exists (in the assets or
// parked), and writing one anim_slots component (0 = UV scroll, 1 = tint, 2 = transform), which
// hands back the material's UV-scroll seed (component 0) or static tint (component 1).
struct LaneMaterials {
    virtual ~LaneMaterials() = default;
    virtual bool exists(MaterialId m) const = 0;
    virtual std::optional<glm::vec3> set_anim_slot(MaterialId m, int component, uint16_t slot) = 0;
    // For the probe: the material's anim_slots (x, y, z) and whether it still waits parked.
    struct Shown {
        glm::vec3 slots{0.0f};
        bool parked = false;
    };
    virtual std::optional<Shown> shown(MaterialId) const { return std::nullopt; }
};

struct UvLoops {
    std::shared_ptr<const Vec2Loops> translation_per_seq;
    std::shared_ptr<const KeyAnim<quarnel_m2::Vec2>> translation_loop;
    std::shared_ptr<const SeqLoops<quarnel_m2::Vec4>> rotation_per_seq;
    std::shared_ptr<const Vec2Loops> scale_per_seq;

    // The texture offset a material builder seeds its UV scroll with: the first sequence's
    // translation at 0 when there is one, else the translation loop at 0, else (0, 0).
    glm::vec2 open_offset() const;
};

struct UvLoop {
    struct Loop {
        std::shared_ptr<const KeyAnim<quarnel_m2::Vec2>> translation;
    };
    struct Host {
        std::shared_ptr<const Vec2Loops> translation;
        engine::Entity host;
    };
    struct Effect {
        float created = 0;
        std::shared_ptr<const Vec2Loops> translation;
        std::shared_ptr<const KeyAnim<quarnel_m2::Vec2>> loop;
        engine::Entity effect;
    };
    std::variant<Loop, Host, Effect> v;
};

struct UvAffine {
    std::shared_ptr<const SeqLoops<quarnel_m2::Vec4>> rotation;
    std::shared_ptr<const Vec2Loops> scale;
    uint16_t slot = 0;
};

struct UvAnimEntry {
    std::optional<UvAffine> transform;
    UvLoop lane;
    glm::vec2 seed{0.0f};
    uint16_t slot = 0;

    glm::vec4 delta(float now, double global, const Cursor& cur) const;
    std::optional<glm::vec4> affine(float now, double global, const Cursor& cur) const;
};

struct TintAnimEntry {
    struct Seq {
        std::shared_ptr<const SeqLoops<quarnel_m2::Vec3>> tracks;
        engine::Entity host;
    };
    struct Loop {
        std::shared_ptr<const KeyAnim<quarnel_m2::Vec3>> curve;
    };
    std::variant<Seq, Loop> source;
    glm::vec3 base{1.0f};
    uint16_t slot = 0;

    glm::vec4 delta(float now, double global, const Cursor& cur) const;
};

struct UvAnimMaterials {
    std::map<MaterialId, UvAnimEntry> entries;
};
struct TintAnimMaterials {
    std::map<MaterialId, TintAnimEntry> entries;
};

// On drawn parts whose material carries a lane; the material is named here until model materials
// are components of their own.
struct AnimMatPart {
    MaterialId material = 0;
};

// v × q rounded to the nearest whole number (halves away from zero), ÷ q.
float quantise(float v, float q);

bool register_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                 UvLoop lane);
void attach_affine(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                   std::shared_ptr<const SeqLoops<quarnel_m2::Vec4>> rotation, std::shared_ptr<const Vec2Loops> scale);
void register_entity_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                        const UvLoops& loops, std::optional<engine::Entity> host);
void register_fx_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                    const UvLoops& loops, engine::Entity effect, float created);
bool register_tint(TintAnimMaterials& tint, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                   decltype(TintAnimEntry::source) source);

// The duty gate of QUARNEL_MATANIM_DUTY ("offset:period"): true when the lanes stand still at `real`.
std::optional<std::pair<double, double>> parse_duty(const char* value);
bool duty_stops(const std::optional<std::pair<double, double>>& duty, double real);

struct TickInputs {
    std::set<MaterialId> visible;  // materials of visible animated parts (far twins mapped to near)
    bool frozen = false;           // a capture run without live lanes
    bool any_marked_part = false;
    std::function<Cursor(engine::Entity)> cursor;  // an entity's sequence cursor
};

// The model materials behind the lanes, put here by the model-material plug-in.
struct LaneMaterialsRef {
    std::shared_ptr<LaneMaterials> materials;
};

// The cursor of an entity's player (none when it is gone or has no player and animations).
Cursor host_seq(const engine::World& w, engine::Entity e);

// tick_anim_materials as an exclusive system body: the dead-lane warning, the duty gate of
// QUARNEL_MATANIM_DUTY (read once), the capture freeze, the visible set from the parts, then
// tick_lanes.
void tick_anim_materials(engine::World& w);
// The same frame under the duty gate given.
void tick_anim_materials_gated(engine::World& w, const std::optional<std::pair<double, double>>& duty);
// Tests: lets the once-per-run warnings of the lanes be logged again.
void reset_lane_warnings();

// One frame of the lanes: gone materials give their slots back, Effect lanes always tick, the
// others only when visible and not frozen.
void tick_lanes(UvAnimMaterials& uv, TintAnimMaterials& tint, mat_anim_table::MatAnimTable& table,
                const LaneMaterials& mats, const TickInputs& in, float now, double global);

// ---- the one-shot probe (QUARNEL_MATANIM_PROBE) ----

// Unset: no probe; a number: the probe time in seconds; anything else: 20.
std::optional<double> parse_probe_at(const char* value);

// The probe's once-per-run state; the plug-in fills `at` from the environment.
struct MatAnimProbe {
    std::optional<double> at;
    bool done = false;
};

// One animated part as the probe shows it.
struct ProbePart {
    std::string label;    // "name#number" of its world object, "-" without one
    MaterialId material;  // the near-side material
    bool far = false;     // it wears the far-side twin
    engine::Visibility vis = engine::Visibility::Inherited;
    bool drawn = false;
};

struct ProbeInputs {
    const UvAnimMaterials& uv;
    const TintAnimMaterials& tint;
    const mat_anim_table::MatAnimTable& table;
    const LaneMaterials* mats;
    std::function<Cursor(engine::Entity)> cursor;
    float now = 0;
    double global = 0;
};

std::string probe_header(double at, size_t lines, size_t uv, size_t tint);
// One line per part and one per UV entry no part showed, sorted as texts.
std::vector<std::string> probe_lines(const ProbeInputs& in, std::span<const ProbePart> parts);

// The probe as an exclusive system body: once, in the first frame at or past the probe time with
// something to report, logs the header and every line at info level.
void matanim_probe(engine::World& w);

}  // namespace quarnel_world::doodad_anim
