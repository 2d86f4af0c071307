// The pre-game screens' request for the character scene: which character stands on the stage, how
// it is turned, and which background it stands in. The entity display reads it to have the body
// and pet models built before the scene asks for them. Also the scene's pure rules: its light rig,
// fog, light blob, camera and pillarbox.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

namespace quarnel_assets::m2 {
struct CameraPose;
struct ModelLight;
}  // namespace quarnel_assets::m2
namespace quarnel_protocol::messages::roster {
struct Character;
}
namespace quarnel_world::lighting::blob {
struct LightBlob;
}
namespace quarnel_app::portrait::framing {
struct CameraPlacement;
}

namespace quarnel_app::portrait::glue_booth {

// A character being made at the creation screen.
struct CreateLook {
    uint8_t race = 0, sex = 0, class_id = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const CreateLook&) const = default;
};

// One worn item of a listed character: its item display and inventory type.
struct SelectItem {
    uint32_t display = 0;
    uint8_t inventory_type = 0;
    bool operator==(const SelectItem&) const = default;
};

// A character of the account's list.
struct SelectLook {
    std::array<std::optional<SelectItem>, 19> items{};
    uint32_t flags = 0;  // 0x2000: a ghost
    uint32_t pet_display = 0, pet_level = 0, pet_family = 0;  // pet_display 0: no pet
    uint8_t race = 0;
    bool female = false;
    uint8_t skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const SelectLook&) const = default;

    // The look of one entry of the account's character list.
    static SelectLook from(const quarnel_protocol::messages::roster::Character& entry);
};

struct NoLook {
    bool operator==(const NoLook&) const = default;
};
using GlueLook = std::variant<NoLook, CreateLook, SelectLook>;

struct MainMenu {
    bool operator==(const MainMenu&) const = default;
};
struct RaceScene {
    uint8_t race = 0;
    bool operator==(const RaceScene&) const = default;
};
using GlueScene = std::variant<std::monostate, MainMenu, RaceScene>;

struct GluePreview {
    GlueLook look;
    float yaw = 0;
    GlueScene scene;

    // The race and whether female, when a character is shown.
    [[nodiscard]] std::optional<std::pair<uint8_t, bool>> character() const {
        if (const auto* c = std::get_if<CreateLook>(&look)) return std::pair{c->race, c->sex != 0};
        if (const auto* s = std::get_if<SelectLook>(&look)) return std::pair{s->race, s->female};
        return std::nullopt;
    }
    // The listed character's pet display, when it has one.
    [[nodiscard]] std::optional<uint32_t> pet_display() const {
        const auto* s = std::get_if<SelectLook>(&look);
        if (!s || s->pet_display == 0) return std::nullopt;
        return s->pet_display;
    }
};

// ---- the scene's light and camera ------------------------------------------------------------

// The widest aspect (width ÷ height) the painted background art may be seen at; a wider window
// shows it pillarboxed.
inline constexpr float kWidestArtAspect = 1.6720427f;

// The lights of a scene as its light blob needs them, in engine axes.
struct DirectionalLight {
    glm::vec3 direction{0.0f}, colour{0.0f};
    bool operator==(const DirectionalLight&) const = default;
};
struct PointLight {
    glm::vec3 position{0.0f}, colour{0.0f};
    bool operator==(const PointLight&) const = default;
};
struct SceneRig {
    std::vector<DirectionalLight> directional;
    std::vector<PointLight> point;
    glm::vec3 ambient{0.0f};
    bool operator==(const SceneRig&) const = default;
};

// The background model's own lights: type 1 a point light at its position, any other type a
// directional light along its direction; every light adds its ambient.
SceneRig scene_rig(std::span<const quarnel_assets::m2::ModelLight> lights);
// The cold light a dead character is shown in instead of the background's own.
SceneRig ghost_rig();

struct SceneFog {
    glm::vec3 colour{0.0f};
    float end = 0;
    bool operator==(const SceneFog&) const = default;
};
// The fog of a scene by name; an unlisted name gets the human scene's.
SceneFog scene_fog(std::string_view name);

// The off-world light blob of the scene: the rig's ambient and directional lights folded into the
// probe, no sun, the fog rows, and the point lights up to the blob's 256.
quarnel_world::lighting::blob::LightBlob scene_light_blob(const SceneRig& rig, glm::vec3 fog_colour, float fog_end,
                                                          bool fog_on);

// The painted extent of a background's art at unit distance: half width, half height.
using ArtExtent = std::pair<float, float>;

// The vertical field of view of the scene camera for a model camera's stored field of view and a
// window of `aspect`: a wide window sees more of the art sideways, up to kWidestArtAspect times the
// 16:9 width; a narrow one keeps the 4:3 width and opens up and down, not past the painted art.
float scene_vertical_fov(float fov, std::optional<ArtExtent> art, float aspect);
// The scene camera: the model's camera with that field of view; far at least 1000.
framing::CameraPlacement scene_camera(const quarnel_assets::m2::CameraPose& camera, std::optional<ArtExtent> art,
                                      float aspect);

// The logical width ÷ height of a window (height at least 1); a zero or non-finite scale factor
// counts as 1.
float window_aspect(uint32_t physical_width, uint32_t physical_height, float scale_factor);
// The widest aspect the picture may have in a window of `aspect`: none while the art fits.
std::optional<float> pillarbox_for(float aspect);
// The columns of a window (sizes at least 1) that a picture of aspect `widest` fills, centred.
struct PillarboxColumns {
    uint32_t x = 0, width = 0;
    bool operator==(const PillarboxColumns&) const = default;
};
PillarboxColumns pillarbox_columns(uint32_t window_width, uint32_t window_height, float widest);

}  // namespace quarnel_app::portrait::glue_booth
