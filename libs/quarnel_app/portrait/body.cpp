/*
 * Keeps one booth's full-body model in step with the unit it shows. Each call publishes the
 * booth's image, collects the unit's look and condenses it into a SnapKey; the model is rebuilt
 * only when that key differs from the one stored in the booth. Turning and scaling are handled
 * apart from the rebuild, through the caller's TurnCache. The key is stored only after a finished
 * build, so a call that gives up early is simply tried again by the next one.
 */
#include "quarnel_app/portrait/body.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/portrait/booth/scene.hpp"
#include "quarnel_app/portrait/framing.hpp"
#include "quarnel_app/portrait/registry.hpp"
#include "quarnel_app/portrait/trace.hpp"

namespace quarnel_app::portrait {

namespace {

// One step above 25/9 in 32 bits: 1.3333334² + 1 as the 32-bit float arithmetic gives it.
constexpr float kFourThirdsSquaredPlusOne = 2.7777779f;

void publish_image(engine::ResMut<PortraitImages>& images, std::string_view name, const engine::Handle<engine::Image>& image) {
    const PortraitSource source = PortraitImage{image};
    const auto& entries = images.get().entries;
    // Returns before edit() when the name already maps to this image, so repeated calls do not
    // touch the resource.
    if (const auto it = entries.find(std::string(name)); it != entries.end() && it->second == source) return;
    images.edit().entries.insert_or_assign(std::string(name), source);
}

void despawn_children(engine::Commands& commands, const DressedLook& look, engine::Entity stage) {
    const auto kids = look.children.get(stage);
    if (!kids) return;
    // Walks a copy of the child list and despawns whole subtrees; the stage itself stays for the
    // next model.
    for (const engine::Entity child : std::get<0>(*kids).to_vector()) {
        auto ec = commands.entity(child);
        engine::despawn_recursive(ec);
    }
}

template <class C>
const C* one(const engine::Query<const C&>& q, engine::Entity e) {
    auto item = q.get(e);
    return item ? &std::get<0>(*item) : nullptr;
}

// Raises the wake count to at least 4 and never shortens a longer one.
void hold_awake(Booth& b) { b.wake = std::max(b.wake, 4u); }

}  // namespace

float body_scale(float gx_aspect) {
    const float denominator = gx_aspect * gx_aspect + 1.0f;
    // Gives 1 at an aspect of 4/3 and shrinks as the aspect widens: at 16/9 it is sqrt(2.778 /
    // 4.160), about 0.817.
    return std::sqrt(kFourThirdsSquaredPlusOne / denominator);
}

void sync_body_booth(engine::ResMut<quarnel_world::rig_palette::RigPalettes>& palettes, std::string_view name,
                     std::optional<engine::Entity> unit, float facing, TurnCache& turn_cache, float gx_aspect,
                     engine::Commands& commands, engine::ResMut<Booths>& booths, engine::ResMut<PortraitImages>& images,
                     engine::ResMut<light::BoothLight>& light, const entities::Creatures* creatures,
                     const NetEntities& net_entities, const DressedLook& dressed_look,
                     engine::ResMut<quarnel_world::model_mat::MaterialStore>& materials, BodyCameras& cameras,
                     const creature_anim::AnimData* anim_data, const BoothPanes* panes) {
    // Looked up through get() first, so an unknown name returns without calling edit().
    if (!booths.get().find(name)) return;
    Booth& b = *booths.edit().find(name);

    // The pane: shown again after a frame without it, the booth builds afresh.
    const float* drawn = nullptr;
    if (panes)
        if (const auto it = panes->requests.find(std::string(name)); it != panes->requests.end()) drawn = &it->second;
    // A pane that is not requested keeps the last recorded aspect, so its absence alone does not
    // alter the key.
    const float aspect = drawn ? *drawn : b.pane_aspect;
    // The epoch is part of the key, so raising it when the pane reappears forces a rebuild even if
    // the look is unchanged.
    if (drawn && !b.pane_seen) ++b.pane_epoch;
    b.pane_seen = drawn != nullptr;

    // Comes before the early returns, so the image is published even when there is no unit to
    // show.
    publish_image(images, name, b.image);

    const auto clear = [&] {
        // An empty snap means nothing is built, so repeated calls without a unit cost nothing.
        // Resetting snap and turn cache makes the next unit get a full build and a fresh stage
        // transform.
        if (!b.snap) return;
        despawn_children(commands, dressed_look, b.stage);
        b.snap.reset();
        turn_cache.reset();
        b.wake = 4;
        b.is_pane = false;
        b.pending_textures.clear();
        booth::clear_booth_rig(commands, b.stage);
        b.has_rig = false;
        b.parked = false;
    };
    if (!unit) return clear();
    const CollectedLook look = dressed_look.collect(*unit);
    if (look.parts.empty()) return clear();

    std::optional<uint32_t> display;
    if (const auto* ne = one(net_entities, *unit); ne && ne->display)
        display = ne->display;
    else if (const auto* stand_in = one(dressed_look.stand_ins, *unit))
        display = stand_in->display;

    const auto* revision = one(dressed_look.revisions, *unit);
    SnapKey key = SnapKey::build(look, one(dressed_look.dress, *unit), *unit, revision ? revision->v : 0, b.pane_epoch, aspect);

    framing::DisplayAnchors anchors;
    bool waiting = false;
    float scale = 1.0f;
    // A known display whose anchors cannot be had yet means waiting, since the camera is framed
    // from them. Without any display there is nothing to wait for: the anchors stay at their
    // defaults. Scale remains 1 when the model brings its own body camera, and otherwise follows
    // the aspect.
    if (display && creatures) {
        if (auto known = creatures->display_anchors(*display)) {
            anchors = std::move(*known);
            scale = anchors.body_camera ? 1.0f : body_scale(gx_aspect);
        } else {
            waiting = true;
        }
    } else if (display) {
        waiting = true;
    } else {
        scale = body_scale(gx_aspect);
    }

    bool rebuilt = false;
    if (b.snap != key) {
        b.pane_aspect = aspect;
        // Leaves the old model standing and the old key in place, so the comparison fails again on
        // the next call and the build is retried.
        if (waiting) {
            hold_awake(b);
            log_bake(name, "wait-anchors", look.parts.size(), look.riders, look.billboards, look.effects);
            return;
        }
        light::BoothRig& rig_light = light.edit().model_pane();
        auto& store = materials.edit();
        std::vector<booth::BoothPart> parts;
        parts.reserve(look.parts.size());
        for (const auto* p : look.parts)
            parts.push_back({p->mesh, rig_light.variant(p->material, store), p->skinned_mesh, {}, nullptr, false});
        std::vector<booth::BoothRider> riders;
        riders.reserve(look.riders.size());
        for (const auto* r : look.riders)
            riders.push_back({r->mesh, rig_light.variant(r->material, store), {}, r->offset, r->joint});
        std::vector<booth::BoothBillboardSpec> billboards;
        billboards.reserve(look.billboards.size());
        for (const auto* c : look.billboards)
            billboards.push_back(
                {c->mesh, rig_light.variant(c->material, store), {}, c->offset.value_or(glm::vec3(0.0f)), c->joint, c->kind});
        std::vector<booth::BoothEffects> effects;
        effects.reserve(look.effects.size());
        for (const auto* fx : look.effects) effects.push_back({fx->emitters, fx->offset, fx->joint});
        booth::BoothModel model;
        if (display && creatures)
            if (const auto rig = creatures->display_rig(*display); rig && rig->skeleton) {
                model.joints = rig->skeleton->joints;
                if (rig->skeleton->inverse_bindposes) model.skin = *rig->skeleton->inverse_bindposes;
                model.animations = rig->skeleton->animations;
            }
        // Tested after all materials have been requested and before anything is despawned, so a
        // miss keeps the old model on stage. The flag is cleared for the retry.
        if (rig_light.missed) {
            rig_light.missed = false;
            hold_awake(b);
            return;
        }

        despawn_children(commands, dressed_look, b.stage);
        const uint16_t grips = hand_grip(look.riders, look.billboards, look.effects);
        booth::BoothRig rig = booth::spawn_booth_model(commands, palettes.edit(), b.stage, b.layers, parts, riders, model,
                                                       anim_data, true, grips, billboards, 1.0f);
        (void)booth::spawn_booth_effects(commands, rig, b.layers, rig_light.light ? &rig_light.light : nullptr, effects, 1.0f);
        b.turn = booth::BoothTurn{};
        b.is_pane = true;
        // Read before finish, which consumes the rig; the effects above are likewise attached
        // while it is still open.
        b.has_rig = rig.pose.has_value();
        std::move(rig).finish(commands);
        b.parked = false;

        const framing::CameraPlacement placement = framing::body_frame(anchors, aspect);
        if (booth_log()) log_frame(name, placement.transform.translation, anchors);
        aim(cameras, name, placement);
        log_bake(name, "bake", look.parts.size(), look.riders, look.billboards, look.effects);

        b.wake = 4;
        b.pending_textures = wake_booth(parts, riders, billboards, store);
        b.textures_since.reset();
        b.settling = true;
        b.settle_since.reset();
        // The key is moved from here, so it must not be used below.
        b.snap = std::move(key);
        rebuilt = true;
    }

    // Turning: a shuffle toward the new facing, and the stage rotated and scaled once per change.
    if (b.last_facing && *b.last_facing != facing) {
        const float last = *b.last_facing;
        // Set after any rebuild, which replaces b.turn and would discard the request. Going from
        // 0.5 to 0.7 asks for the right shuffle, back to 0.5 for the left; the first facing a
        // booth sees asks for none.
        b.turn.request = facing > last ? kShuffleRight : facing < last ? kShuffleLeft : uint16_t(0);
    }
    b.last_facing = facing;
    const std::pair<float, float> applied{facing, scale};
    // A rebuild applies the transform even if facing and scale match the cache.
    if (!rebuilt && turn_cache && *turn_cache == applied) return;
    engine::Transform stage;
    // A rotation about the Y axis in w, x, y, z order, built from the half angle: a facing of pi
    // gives about (0, 0, 1, 0), a half turn.
    stage.rotation = glm::quat(std::cos(facing / 2.0f), 0.0f, std::sin(facing / 2.0f), 0.0f);
    stage.scale = glm::vec3(scale);
    commands.entity(b.stage).insert(stage);
    turn_cache = applied;
    hold_awake(b);
}

}  // namespace quarnel_app::portrait
