// The liquid model every wet thing asks: each drawn liquid surface's grid in the served game's
// world coordinates (x, y horizontal, z up), which room a liquid belongs to, the claim rule that
// decides whether a surface counts for an asker, the point queries (surface height, wet cell,
// description) and the eye's verdict whether it is under water, magma or slime.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_formats/liquid.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace engine {
class App;
class FrameTime;
template <class C>
struct Opt;
template <class... C>
struct With;
}

namespace quarnel_world::view {
struct WorldCamera;
}

namespace quarnel_world::liquid {

using quarnel_formats::light::Submersion;
using quarnel_formats::liquid::LiquidKind;
using quarnel_formats::liquid::LiquidMesh;
using wmo_portal::WmoRoom;

inline constexpr float kFloatMax = std::numeric_limits<float>::max();

bool is_water(LiquidKind k);
Submersion submersion_of(LiquidKind k);
const char* kind_name(LiquidKind k);
const char* submersion_name(Submersion s);

struct WetCell {
    uint32_t col = 0, row = 0;
    float fu = 0, fv = 0;
};

// The vertex grid of one surface: width × height points row-major, one wet flag per cell.
struct LiquidGrid {
    std::vector<glm::vec3> vertices;
    std::vector<bool> wet;
    uint32_t width = 0, height = 0;
    glm::vec2 origin{0.0f}, col_step{0.0f}, row_step{0.0f};
    bool has_basis = false;
    float inv_det = 0;
    float top_z = -kFloatMax;

    std::optional<WetCell> wet_cell_at(float x, float y) const;
    // (lowest, highest) z over the corners of the wet cells.
    std::pair<float, float> wet_z_range() const;
};

// The room a WMO liquid belongs to, and the lowest world z of its group's box.
struct WmoPool {
    WmoRoom room;
    float floor_z = -std::numeric_limits<float>::infinity();
    // The box is the group's (min, max) corners in the WMO's local served coordinates.
    static WmoPool make(WmoRoom room, const engine::Transform& placement,
                        std::optional<std::pair<glm::vec3, glm::vec3>> box);
};

// On every liquid surface entity: its grid, the rectangle its wet cells span and its kind.
struct WaterChunkInfo {
    std::optional<WmoPool> pool;
    LiquidGrid grid;
    float min_x = kFloatMax, max_x = -kFloatMax, min_y = kFloatMax, max_y = -kFloatMax;
    LiquidKind kind = LiquidKind::Still;

    // Mismatched sizes give the empty record, which no query ever finds.
    static WaterChunkInfo make(std::optional<WmoPool> pool, LiquidKind kind, uint32_t width, uint32_t height,
                               std::vector<glm::vec3> vertices, std::vector<bool> wet);
    std::optional<float> surface_z_at(float x, float y) const;
    bool rect_valid() const { return min_x <= max_x && min_y <= max_y; }
    // f(c00, c10, c01, c11) for every wet cell, in storage order.
    void for_each_wet_cell(const std::function<void(glm::vec3, glm::vec3, glm::vec3, glm::vec3)>& f) const;
};

// A local served point through an entity's engine transform into served world coordinates.
glm::vec3 world_game(const engine::Transform& t, glm::vec3 p);
WaterChunkInfo wet_footprint(const LiquidMesh& mesh, const engine::Transform& t, std::optional<WmoPool> pool);

// What room an asker is in, for liquid purposes.
struct LiquidClaim {
    enum class Kind : uint8_t { Outdoors, Inside, Unknown } kind = Kind::Outdoors;
    WmoRoom room;
    std::optional<LiquidKind> flooded;
    bool operator==(const LiquidClaim&) const = default;
    static LiquidClaim outdoors() { return {}; }
    static LiquidClaim unknown() { return {Kind::Unknown, {}, std::nullopt}; }
    static LiquidClaim inside(WmoRoom r, std::optional<LiquidKind> f) { return {Kind::Inside, r, f}; }
    std::string debug() const;
};

// The portal pass's record of a WMO instance (none when the entity has none).
using PortalLookup = std::function<const wmo_portal::WmoPortalInstance*(engine::Entity)>;

std::optional<LiquidKind> flood_of(engine::Entity instance, uint16_t group, const PortalLookup& portals);
// `record`: none when the unit has no room record; a record without a room is outdoors.
LiquidClaim unit_claim(const std::optional<std::optional<WmoRoom>>& record, const PortalLookup& portals);
LiquidClaim camera_claim(const wmo_portal::CameraInteriorClaim& claim, const PortalLookup& portals);
LiquidClaim player_claim(const std::optional<WmoRoom>& room, const PortalLookup& portals);

// Whether a surface counts for an asker of `claim` probing at served height `probe_z`.
bool counts_for(const WaterChunkInfo& chunk, const LiquidClaim& claim, float probe_z);

// The heights of the candidate surfaces that count for the claim at the point.
std::vector<float> surfaces_at(const LiquidClaim& claim, glm::vec3 point, std::span<const WaterChunkInfo* const> chunks);
// Lines describing the liquids at a point (served x, y, feet z), for a chat debug command.
std::vector<std::string> describe_at(const LiquidClaim& claim, glm::vec3 point,
                                     std::span<const std::pair<engine::Entity, const WaterChunkInfo*>> chunks);

// The eye's verdict of this frame.
struct Underwater {
    Submersion value = Submersion::Dry;
    bool operator==(const Underwater&) const = default;
};
struct SubmergedEye {
    float depth = 0;  // yards from the eye's lowest probe point up to the surface
    float eye_z = 0;  // the camera's served z
    bool operator==(const SubmergedEye&) const = default;
};

// The pure part of the verdict: the probe height of a camera, and the hit among the surfaces.
float probe_height(const engine::Transform& camera, const engine::Projection* projection);
struct Verdict {
    Submersion submersion = Submersion::Dry;
    float depth = 0;
};
Verdict submersion_verdict(std::span<const WaterChunkInfo* const> chunks, const LiquidClaim& claim, glm::vec2 eye_xy,
                           float probe_z);

// The fog dump line of one frame (without the trailing line break).
std::string submersion_dump(Submersion verdict, const LiquidClaim& claim, glm::vec3 eye, float probe_z,
                            std::span<const WaterChunkInfo* const> chunks);

// The last whole second the fog dump wrote, detect_submersion's own state.
struct SubmersionDumpSecond {
    std::optional<uint32_t> second;
};
// The single world camera's verdict into Underwater and SubmergedEye, every frame; with the fog dump
// on, one dump line a second.
void detect_submersion(
    engine::Query<const engine::Transform&, engine::Opt<const engine::Projection>, engine::With<view::WorldCamera>> cameras,
    engine::Option<engine::Res<wmo_portal::CameraInteriorClaim>> interior,
    engine::Query<const wmo_portal::WmoPortalInstance&> portals, engine::Query<const WaterChunkInfo&> chunks,
    engine::ResMut<Underwater> underwater, engine::ResMut<SubmergedEye> eye,
    engine::Option<engine::Res<engine::FrameTime>> time, engine::Local<SubmersionDumpSecond> dumped);
// Adds detect_submersion to Update in SubmersionVerdict, after WmoPvsSet.
void add_detect_submersion(engine::App& app);

}  // namespace quarnel_world::liquid
