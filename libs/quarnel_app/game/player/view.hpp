// The camera's picture of the player: the far-sight subject the camera looks through (and the
// server's engage and release of far sight), the narrower field of view of a scoping aura, and the
// fade of the player's own body as the camera comes close to its head.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::player::view {

struct Subject {
    engine::Entity entity;
    glm::vec3 position{0.0f};
    float pivot_height = 1.8f;
};
struct ViewSubject {
    std::optional<Subject> subject;
};
struct ScopedView {
    bool active = false;
    float factor = 1.0f;
};

inline constexpr float kDefaultFov = 0.7853982f;

// The far-sight GUID for which an engage was last sent.
struct FarSightMemo {
    std::optional<uint64_t> engaged;
};
// Whether the body was faded last frame.
struct FadeMemo {
    bool faded = false;
};

void publish_view_subject(engine::ResMut<ViewSubject> subject, engine::Local<FarSightMemo> memo,
                          engine::Res<net::SelfGuid> self, engine::Res<net::GuidIndex> index,
                          engine::Query<const net::ObjectStore&> stores,
                          engine::Query<const engine::Transform&, engine::Opt<const camera::CameraPivot>> bodies,
                          engine::ResMut<net::NetCommands> commands);

// The scoping value of a spell: the value of its first effect of aura type 76; none when it has none.
std::optional<int32_t> scope_value(const quarnel_formats::spells::SpellDisplay& spell);
// The field of view the first of the player's auras with a scoping value gives (none without the
// spell table).
ScopedView scope_of(const net::ObjectStore* self, const ui_action::Spells* spells);
void apply_scoped_view(engine::Res<net::SelfGuid> self, engine::Res<net::GuidIndex> index,
                       engine::Query<const net::ObjectStore&> stores, engine::Option<engine::Res<ui_action::Spells>> spells,
                       engine::ResMut<ScopedView> scoped,
                       engine::Query<engine::Mut<engine::Projection>, engine::With<FlyCam>> cameras);

// Parts that fade for other reasons (a spawn or despawn fade); the self-fade leaves them alone.
using quarnel_world::model_mat::PendingAppearFade;
using quarnel_world::model_mat::RenderFade;

// One fade amount on an entity and every descendant, each visited once: 1 and above restores the
// parts (their normal materials among them, an interior-lit part queued for its law again), 0 and
// below hides them, in between writes the amount as their mesh-tag alpha and switches the parts
// with fade materials to their blend twins.
void apply_self_fade_to_descendants(engine::World& world, engine::Entity root, float amount);
void apply_self_model_fade(engine::World& world);

}  // namespace quarnel_app::player::view
