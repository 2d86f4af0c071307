/*
 * Computes the light, fog, camera and window columns for a glue scene. A SceneRig, read from a
 * model's lights by scene_rig or fixed by ghost_rig, is packed with the fog into a light blob by
 * scene_light_blob. scene_camera takes its angle from scene_vertical_fov, which adapts the stored
 * field of view to the window's shape, while the pillarbox functions limit how wide the picture
 * gets. The functions share no mutable state, so results depend on the arguments alone.
 */
#include "quarnel_app/game/portrait/glue_booth.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace quarnel_app::portrait::glue_booth {

namespace {

namespace blob = quarnel_world::lighting::blob;

constexpr engine::log::Target kLog{"quarnel_app::portrait::glue_booth"};

// The stored field of view spans the diagonal of the frame the art was painted for: 4:3 (diagonal
// 5/3 of the height), or for the widened view 16:9.
constexpr float kDiagonal43 = 1.6666667f, kDiagonal169 = 2.039729f;
constexpr float kAspect43 = 1.3333334f;
// A floor for the far plane: a camera storing 300 gets 1000, one storing 1500 keeps it.
constexpr float kLeastFar = 1000.0f;
// Every point light of a scene reaches the whole stage.
constexpr float kPointRadius = 1000000.0f;

glm::vec3 rgb(const quarnel_assets::coords::GameVec3& c) { return {c[0], c[1], c[2]}; }

}  // namespace

SceneRig scene_rig(std::span<const quarnel_assets::m2::ModelLight> lights) {
    SceneRig rig;
    for (const auto& light : lights) {
        const auto& l = light.definition;
        const glm::vec3 colour = rgb(l.diffuse_color) * l.diffuse_intensity;
        // Kind 1 is placed by its position; every other kind counts as directional and its
        // position is ignored.
        if (l.kind == 1)
            rig.point.push_back({quarnel_assets::coords::game_to_engine(l.position), colour});
        else
            rig.directional.push_back({quarnel_assets::coords::game_to_engine(l.direction), colour});
        // Both kinds add to the one ambient sum, which is not clamped and may pass 1.
        rig.ambient += rgb(l.ambient_color) * l.ambient_intensity;
    }
    return rig;
}

SceneRig ghost_rig() {
    SceneRig rig;
    rig.directional.push_back({glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.368627f, 0.6f, 0.776471f)});
    rig.ambient = glm::vec3(0.101961f, 0.219608f, 0.333333f);
    return rig;
}

// Names must match exactly, letter case included: "orc" or an empty name gets the colour and
// distance after the table.
SceneFog scene_fog(std::string_view name) {
    struct Row {
        std::string_view name;
        SceneFog fog;
    };
    static constexpr Row rows[] = {
        {"Orc", {{0.5f, 0.5f, 0.5f}, 270.0f}},          {"Dwarf", {{0.85f, 0.88f, 1.0f}, 500.0f}},
        {"Tauren", {{1.0f, 0.61f, 0.42f}, 153.0f}},     {"Scourge", {{0.0f, 0.22f, 0.22f}, 26.0f}},
        {"MainMenu", {{0.25f, 0.06f, 0.015f}, 1200.0f}}, {"NightElf", {{0.25f, 0.22f, 0.55f}, 611.0f}},
    };
    for (const Row& r : rows)
        if (r.name == name) return r.fog;
    return {{0.8f, 0.65f, 0.73f}, 222.0f};
}

blob::LightBlob scene_light_blob(const SceneRig& rig, glm::vec3 fog_colour, float fog_end, bool fog_on) {
    blob::LightBlob b = blob::LightBlob::model(rig.ambient, glm::vec3(0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    std::vector<quarnel_world::lighting::sh::LightSample> samples;
    samples.reserve(rig.directional.size());
    for (const DirectionalLight& d : rig.directional) samples.push_back({d.direction, d.colour});
    // The directional lights go in together, in one call with the ambient, while point lights are
    // added one by one below. Each step consumes the blob and returns it, so the result must be
    // assigned back.
    b = blob::LightBlob::probe(std::move(b), rig.ambient, samples);
    // With fog off only the last component drops to 0; colour and end distance are still written.
    b.rows[4] = glm::vec4(fog_colour, fog_on ? 1.0f : 0.0f);
    b.rows[5] = glm::vec4(0.0f, fog_end, 0.0f, 10000.0f);
    b.rows[19] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The blob has room for so many; past that, one line for the whole scene rather than one per
    // light dropped.
    const size_t room = quarnel_world::lighting::global_light::kMaxPoints;
    if (rig.point.size() > room)
        engine::log::warn(kLog, "glue scene: {} point lights, the light blob keeps {}: dropping {}", rig.point.size(),
                          room, rig.point.size() - room);
    // The first lights in the model's order are kept.
    for (size_t i = 0; i < std::min(rig.point.size(), room); ++i)
        b = blob::LightBlob::point(std::move(b), rig.point[i].position, kPointRadius, rig.point[i].colour);
    return b;
}

// Works in tangents of half angles. From 4:3 upward the height's view holds until the width
// reaches the widest art, then shrinks, but not below the 16:9 value. Below 4:3 the width's view
// is held instead, so the height's grows: a stored 1.0 at aspect 1 gives t = 0.309, v = 0.412 and
// an angle of about 0.78 rad. The art's extent caps that growth, though never under t.
float scene_vertical_fov(float fov, std::optional<ArtExtent> art, float aspect) {
    const float t = std::tan((fov / kDiagonal43) / 2.0f);
    float v = 0;
    if (aspect >= kAspect43) {
        const float t2 = std::tan((fov / kDiagonal169) / 2.0f);
        v = std::fmax(std::fmin(t * aspect, kWidestArtAspect * t2) / aspect, t2);
    } else if (aspect > 0.0f) {
        const float cap = art ? std::fmax(art->second, t) : std::numeric_limits<float>::infinity();
        v = std::fmin(t * kAspect43 / aspect, cap);
    } else {
        // No window shape to widen for (also an undefined one).
        return fov / kDiagonal43;
    }
    return 2.0f * std::atan(v);
}

framing::CameraPlacement scene_camera(const quarnel_assets::m2::CameraPose& camera, std::optional<ArtExtent> art,
                                      float aspect) {
    // The window's aspect only shapes the angle here; the projection itself is made with aspect 1.
    return {framing::sample_transform(camera),
            engine::Perspective{scene_vertical_fov(camera.fov, art, aspect), 1.0f, camera.near_clip,
                                std::fmax(camera.far_clip, kLeastFar)}};
}

float window_aspect(uint32_t physical_width, uint32_t physical_height, float scale_factor) {
    const float s = std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1.0f;
    // The height is held to at least 1 after scaling, so a window of height 0 gives a finite
    // aspect. Otherwise the scale cancels out: 1920 by 1080 at scale 2 is 960 / 540, about 1.78.
    return (float(physical_width) / s) / std::max(float(physical_height) / s, 1.0f);
}

std::optional<float> pillarbox_for(float aspect) {
    // A window exactly at the widest aspect gets no bars, nor does one with an undefined aspect.
    if (aspect > kWidestArtAspect) return kWidestArtAspect;
    return std::nullopt;
}

PillarboxColumns pillarbox_columns(uint32_t window_width, uint32_t window_height, float widest) {
    const uint32_t wide = std::max(window_width, 1u), high = std::max(window_height, 1u);
    const float w = std::round(float(high) * widest);
    uint32_t width = 0;
    // Checked before the cast, because converting a float beyond the integer's range is undefined.
    // A negative or undefined width stays 0 and is raised to 1 below.
    if (w >= float(std::numeric_limits<uint32_t>::max())) width = std::numeric_limits<uint32_t>::max();
    else if (w > 0) width = uint32_t(w);
    width = std::min(std::max(width, 1u), wide);
    // An odd remainder leaves the extra pixel on the right: a window of 2561 with a width of 1920
    // starts at 320 and leaves 321 after it.
    return {(wide - width) / 2, width};
}

}  // namespace quarnel_app::portrait::glue_booth
