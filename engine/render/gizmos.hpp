// Immediate-mode debug lines in the 3-D cameras: systems add line strips during a frame, and while
// the lines are enabled each strip is drawn that frame as an unlit line-strip mesh. Switched off
// (the default), nothing is collected and nothing is drawn.
#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/label.hpp"

namespace engine {

class Mesh;
struct StandardMaterial;

struct GizmoStrip {
    std::vector<glm::vec3> points;
    glm::vec4 color{1.0f};  // linear RGBA
};

// The frame's line strips (resource). Strips of fewer than two points draw nothing and are dropped.
class Gizmos {
public:
    bool enabled = false;

    void line_strip(std::span<const glm::vec3> points, glm::vec4 linear_rgba);
    [[nodiscard]] const std::vector<GizmoStrip>& strips() const { return strips_; }
    std::vector<GizmoStrip> take() { return std::exchange(strips_, {}); }

private:
    std::vector<GizmoStrip> strips_;
};

// One drawn strip: an entity of the pool that draw_gizmos keeps, with its own mesh.
struct GizmoLine {
    Handle<Mesh> mesh;
};

// The shared material of the pool (resource, made on first use).
struct GizmoMaterial {
    Handle<StandardMaterial> h;
};

namespace labels {
// PostUpdate: the frame's strips become meshes; producers run before it, the visibility check after.
inline const SetLabel GizmoFlush = declare_set("GizmoFlush");
}  // namespace labels

// Builds this frame's strips into the pool's meshes (one entity per strip, spares hidden) and
// empties the list, so a strip lasts one frame.
void draw_gizmos(World& world);

struct GizmoPlugin final : Plugin {
    std::string name() const override { return "engine::GizmoPlugin"; }
    void build(App& app) override;
};

}  // namespace engine
