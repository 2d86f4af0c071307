/*
 * Keeps a body booth's stage in step with the unit it shows. sync_body_booth builds a key from the
 * look, dress, revision, pane epoch and aspect, and replaces the model when that key differs from
 * Booth::snap. Facing and scale stay out of the key, so turning a unit costs a new stage transform
 * and no rebuild. A rebuild gathers its records first and may be put off; until it goes through,
 * the old model and old key stay, which makes the next call try again. Without a unit or without
 * parts the stage is cleared once.
 */
#include "quarnel_app/game/portrait/body.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booth/records.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/game/portrait/trace.hpp"

namespace quarnel_app::portrait {

namespace {

// One step above 25/9 in 32 bits: 1.3333334² + 1 as the 32-bit float arithmetic gives it.
constexpr float kFourThirdsSquaredPlusOne = 2.7777779f;

template <class C>
const C* one(const engine::Query<const C&>& q, engine::Entity e) {
    // The tuple holds a reference, so the returned address is that of the component itself and
    // does not depend on `item`, which ends here.
    auto item = q.get(e);
    return item ? &std::get<0>(*item) : nullptr;
}

// Raises wake to at least 4 and never lowers it: 1 becomes 4, 9 stays 9.
void hold_awake(Booth& b) { b.wake = std::max(b.wake, 4u); }

// The pane's aspect this frame; a pane shown again after a frame without it moves the epoch on.
float see_pane(Booth& b, std::string_view name, const BoothPanes* panes) {
    const float* drawn = nullptr;
    if (panes)
        if (const auto it = panes->requests.find(std::string(name)); it != panes->requests.end()) drawn = &it->second;
    // Counts only the step from unseen to seen: starting unseen, the frames seen, seen, unseen,
    // seen add one on the first and one on the fourth. The epoch is part of the snap key, so a
    // pane that comes back gets a fresh build.
    if (drawn && !b.pane_seen) ++b.pane_epoch;
    b.pane_seen = drawn != nullptr;
    // While the pane is not drawn, the aspect of the last key change is used again, so hiding it
    // does not change the key by itself.
    return drawn ? *drawn : b.pane_aspect;
}

// A live unit's display, else the display a stand-in was made for.
std::optional<uint32_t> display_of(engine::Entity unit, const NetEntities& net_entities, const DressedLook& look) {
    if (const auto* ne = one(net_entities, unit); ne && ne->display) return ne->display;
    if (const auto* stand_in = one(look.stand_ins, unit)) return stand_in->display;
    return std::nullopt;
}

struct BodyAnchors {
    framing::DisplayAnchors anchors;
    bool waiting = false;  // the display's model facts are not known yet
    float scale = 1.0f;
};

// A unit without a display is framed by the fixed body view.
BodyAnchors anchors_for(std::optional<uint32_t> display, const entities::Creatures* creatures, float gx_aspect) {
    BodyAnchors out;
    if (!display) {
        out.scale = body_scale(gx_aspect);
        return out;
    }
    // A missing catalogue and a display it has no answer for both end in `waiting`, which
    // postpones a rebuild in sync_body_booth.
    auto known = creatures ? creatures->display_anchors(*display) : std::nullopt;
    if (!known) {
        out.waiting = true;
        return out;
    }
    out.anchors = std::move(*known);
    // A display with its own body camera stays at scale 1; the others follow the window's aspect.
    out.scale = out.anchors.body_camera ? 1.0f : body_scale(gx_aspect);
    return out;
}

// `model` borrows its joints and animations instead of copying them, so the records must not
// outlive the rig data they came from.
struct BodyRecords {
    booth::LookRecords look;
    std::vector<booth::BoothEffects> effects;
    booth::BoothModel model;
};

// The booth's copies of the look, every material lit by the model-pane light.
BodyRecords body_records(const CollectedLook& look, light::BoothRig& lit, quarnel_world::model_mat::MaterialStore& store,
                         std::optional<uint32_t> display, const entities::Creatures* creatures) {
    // Making the lit variants can set lit.missed, so the caller has to look at that flag before it
    // uses the result.
    BodyRecords out{booth::look_records(look, lit, store), {}, {}};
    out.effects.reserve(look.effects.size());
    for (const auto* fx : look.effects) out.effects.push_back({fx->emitters, fx->offset, fx->joint});
    // With no display or no rig, `model` keeps zero joints and spawn_booth_model takes its static
    // path: the parts appear, but no items, cards or effects.
    if (display && creatures)
        if (const auto rig = creatures->display_rig(*display)) out.model = booth::model_of(*rig);
    return out;
}

// The body on the stage, animated, with its held items gripped and its effects lit by the booth.
void spawn_body(engine::Commands& commands, engine::ResMut<quarnel_world::rig_palette::RigPalettes>& palettes, Booth& b,
                const CollectedLook& look, const BodyRecords& records, const light::BoothRig& lit,
                const creature_anim::AnimData* anim_data) {
    // Queued ahead of the spawns: the despawn takes whatever children the stage has when it is
    // applied, so queued after them it would take the new body too.
    booth::despawn_stage_children(commands, b.stage);
    const uint16_t grips = hand_grip(look.riders, look.billboards, look.effects);
    booth::BoothRig rig = booth::spawn_booth_model(commands, palettes.edit(), b.stage, b.layers, records.look.parts,
                                                   records.look.riders, records.model, anim_data, true, grips,
                                                   records.look.billboards, 1.0f);
    (void)booth::spawn_booth_effects(commands, rig, b.layers, lit.light ? &lit.light : nullptr, records.effects, 1.0f);
    // Drops a shuffle request left from the previous body.
    b.turn = booth::BoothTurn{};
    b.is_pane = true;
    // Read before finish, which moves the pose out of the rig. The effects also come before
    // finish, since they need the pose to find their anchors.
    b.has_rig = rig.pose.has_value();
    std::move(rig).finish(commands);
    b.parked = false;
}

// A shuffle toward a new facing, and the stage rotated and scaled whenever either changed.
void turn_stage(engine::Commands& commands, Booth& b, float facing, float scale, bool rebuilt, TurnCache& turn_cache) {
    // The first facing a booth gets has nothing to shuffle from, so it makes no request.
    if (b.last_facing && *b.last_facing != facing) {
        const float last = *b.last_facing;
        b.turn.request = booth::shuffle_toward(last, facing);
    }
    b.last_facing = facing;
    const std::pair<float, float> applied{facing, scale};
    // The comparison is exact: with (1.5, 1.0) cached and asked for again, nothing is written.
    // After a rebuild the transform is written whatever the cache says.
    if (!rebuilt && turn_cache && *turn_cache == applied) return;
    engine::Transform stage;
    stage.rotation = booth::facing_rotation(facing);
    stage.scale = glm::vec3(scale);
    commands.entity(b.stage).insert_or_warn(stage);
    turn_cache = applied;
    hold_awake(b);
}

// Once, when the booth held a body: an empty stage without a rig.
void clear_body(engine::Commands& commands, Booth& b, TurnCache& turn_cache) {
    // snap doubles as the sign that a body is built; the reset below makes later calls return
    // here.
    if (!b.snap) return;
    booth::despawn_stage_children(commands, b.stage);
    b.snap.reset();
    turn_cache.reset();
    b.wake = 4;
    b.is_pane = false;
    b.pending_textures.clear();
    booth::clear_booth_rig(commands, b.stage);
    b.has_rig = false;
    b.parked = false;
}

}  // namespace

float body_scale(float gx_aspect) {
    // At least 1, so the division is defined. For 16:9, 1.7778² + 1 is about 4.1605, and
    // sqrt(2.7778 / 4.1605) gives about 0.817.
    const float denominator = gx_aspect * gx_aspect + 1.0f;
    return std::sqrt(kFourThirdsSquaredPlusOne / denominator);
}

void sync_body_booth(engine::ResMut<quarnel_world::rig_palette::RigPalettes>& palettes, std::string_view name,
                     std::optional<engine::Entity> unit, float facing, TurnCache& turn_cache, float gx_aspect,
                     engine::Commands& commands, engine::ResMut<Booths>& booths, engine::ResMut<PortraitImages>& images,
                     engine::ResMut<light::BoothLight>& light, const entities::Creatures* creatures,
                     const NetEntities& net_entities, const DressedLook& dressed_look,
                     engine::ResMut<quarnel_world::model_mat::MaterialStore>& materials, BoothCameraPlaces& cameras,
                     const creature_anim::AnimData* anim_data, const BoothPanes* panes) {
    // An unknown name ends the call before anything is published or edited.
    if (!booths.get().find(name)) return;
    Booth& b = *booths.edit().find(name);
    const float aspect = see_pane(b, name, panes);
    publish_portrait(images, name, PortraitImage{b.image});

    if (!unit) return clear_body(commands, b, turn_cache);
    const CollectedLook look = dressed_look.collect(*unit);
    // A unit whose look has no parts counts as no unit.
    if (look.parts.empty()) return clear_body(commands, b, turn_cache);

    const std::optional<uint32_t> display = display_of(*unit, net_entities, dressed_look);
    const auto* revision = one(dressed_look.revisions, *unit);
    SnapKey key = SnapKey::build(look, one(dressed_look.dress, *unit), *unit, revision ? revision->v : 0, b.pane_epoch, aspect);
    const BodyAnchors framed = anchors_for(display, creatures, gx_aspect);

    bool rebuilt = false;
    // An empty snap differs from any key, so the first body after a clear is always due for a
    // build.
    if (b.snap != key) {
        b.pane_aspect = aspect;
        if (framed.waiting) {
            // The old body stays; the next frame asks again.
            hold_awake(b);
            log_bake(name, "wait-anchors", look.parts.size(), look.riders, look.billboards, look.effects);
            return;
        }
        light::BoothRig& lit = light.edit().model_pane();
        auto& store = materials.edit();
        // The variants are requested before the stage is touched, so a missed one leaves the old
        // body and the old snap in place.
        const BodyRecords records = body_records(look, lit, store, display, creatures);
        if (lit.missed) {
            // A lit material is not ready yet: build again next frame.
            lit.missed = false;
            hold_awake(b);
            return;
        }
        spawn_body(commands, palettes, b, look, records, lit, anim_data);

        const framing::CameraPlacement placement = framing::body_frame(framed.anchors, aspect);
        if (booth_log()) log_frame(name, placement.transform.translation, framed.anchors);
        aim(cameras, name, placement);
        log_bake(name, "bake", look.parts.size(), look.riders, look.billboards, look.effects);

        b.wake = 4;
        b.pending_textures = wake_booth(records.look.parts, records.look.riders, records.look.billboards, store);
        b.textures_since.reset();
        b.settling = true;
        b.settle_since.reset();
        // Stored only once the build is queued; stored earlier, a postponed build would look
        // finished and would not be tried again.
        b.snap = std::move(key);
        rebuilt = true;
    }
    // Runs without a rebuild as well, which is how a changed facing reaches an unchanged body.
    turn_stage(commands, b, facing, framed.scale, rebuilt, turn_cache);
}

}  // namespace quarnel_app::portrait
