/*
 * Keeps the "dressup" booth in step with the dressing room's bake and facing. Each run compares
 * bake revision, pane aspect and facing with what the memo and the booth recorded, then does
 * nothing, only turns the stage, clears it, or rebuilds the model. A rebuild converts the bake's
 * records first and replaces the old body only once everything it needs is there. The memo is
 * marked handled only by a finished step, so a build that had to wait is tried again on the next
 * run.
 */
#include "quarnel_app/game/portrait/dressup_booth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/portrait/booth/records.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_app/game/portrait/preview_convert.hpp"
#include "quarnel_app/game/portrait/registry.hpp"

namespace quarnel_app::portrait::dressup {

namespace {

namespace gb = glue_booth;
using quarnel_world::model_mat::MaterialStore;

constexpr std::string_view kBooth = "dressup";
constexpr uint32_t kWakeFrames = 4;

// The bake's records as the booth spawns them: every material through the model-pane light, no
// fade twins (the dressing room never fades).
struct Converted {
    std::vector<booth::BoothPart> parts;
    std::vector<booth::BoothRider> riders;
    std::vector<booth::BoothBillboardSpec> billboards;
    std::vector<booth::BoothEffects> effects;
};

// A material variant that can't be supplied yet is reported through the rig's `missed` flag, not
// the return value, so the caller must check that flag before using the records.
Converted convert(const DressUpBake& bake, light::BoothRig& rig, MaterialStore& materials) {
    const auto lane = [&](const MaterialHandle& m) { return rig.variant(m, materials); };
    Converted out;
    out.parts.reserve(bake.parts.size());
    for (const gb::PreviewPart& p : bake.parts) out.parts.push_back(gb::to_booth_part(p, 1.0f, lane));
    out.riders.reserve(bake.riders.size());
    for (const gb::PreviewRider& r : bake.riders) out.riders.push_back(gb::to_booth_rider(r, 1.0f, lane));
    out.billboards.reserve(bake.billboards.size());
    for (const gb::PreviewBillboard& b : bake.billboards) out.billboards.push_back(gb::to_booth_billboard(b, 1.0f, lane));
    out.effects.reserve(bake.effects.size());
    for (const gb::PreviewEffects& e : bake.effects) out.effects.push_back(gb::to_booth_effects(e));
    return out;
}

// Two facings are the same when equal, or both not a number (a steady NaN is not a new facing).
bool same_facing(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

engine::Transform turned(float f) {
    engine::Transform t;
    t.rotation = booth::facing_rotation(f);
    return t;
}

// The turning step: a shuffle request while the facing moves, the stage's rotation, the wake hold.
void turn(engine::Commands& commands, Booth& b, DressUpMemo& memo, uint64_t revision, float f) {
    // The first facing a booth gets only sets the rotation, as there is nothing to compare it
    // with. Later, going from 0.61 to 0.70 asks for kShuffleRight and the reverse for
    // kShuffleLeft.
    if (b.last_facing && !same_facing(*b.last_facing, f)) {
        const float last = *b.last_facing;
        b.turn.request = booth::shuffle_toward(last, f);
    }
    b.last_facing = f;
    commands.entity(b.stage).insert_or_warn(turned(f));
    // Taking the larger value keeps a longer wake that is already running.
    b.wake = std::max(b.wake, kWakeFrames);
    memo.handled = std::pair{revision, f};
}

// Takes down what this system built; nothing when it built nothing.
void clear_body(engine::Commands& commands, Booth& b, DressUpMemo& memo) {
    // The booth's fields are left alone unless this system filled them. Clearing is_pane also
    // makes drive_booth_turn pass the booth by.
    if (!memo.built) return;
    booth::despawn_stage_children(commands, b.stage);
    b.wake = kWakeFrames;
    b.is_pane = false;
    b.pending_textures.clear();
    booth::clear_booth_rig(commands, b.stage);
    b.has_rig = false;
    b.parked = false;
    memo.built = false;
}

}  // namespace

void sync_dressup_booth(engine::Commands commands, engine::Res<DressUpPreview> preview, engine::Res<DressUpBake> bake,
                        engine::ResMut<Booths> booths, engine::Res<BoothPanes> panes, engine::ResMut<light::BoothLight> light,
                        DressUpWorld world, BoothCameraPlaces cameras, engine::Local<DressUpMemo> memo) {
    if (test_mode(memo->test)) return;  // the bake test owns the booths
    // The lookup bypasses change detection because this runs even when nothing is new;
    // booths.edit() is called further down, once a write may follow.
    Booth* found = booths.bypass_change_detection().find(kBooth);
    if (!found) return;
    Booth& b = *found;
    const auto drawn = panes->requests.find(std::string(kBooth));
    // A pane missing from the last paint keeps its old aspect, so hiding the window doesn't cause
    // a rebuild.
    const float aspect = drawn != panes->requests.end() ? drawn->second : b.pane_aspect;
    const float facing = preview->facing;

    // With the same revision and aspect the model on the stage is still right, and at most its
    // facing has changed.
    if (memo->handled && memo->handled->first == bake->revision && b.pane_aspect == aspect) {
        if (same_facing(memo->handled->second, facing)) return;
        booths.edit();
        turn(commands, b, *memo, bake->revision, facing);
        return;
    }
    booths.edit();

    if (bake->parts.empty()) {
        clear_body(commands, b, *memo);
        b.pane_aspect = aspect;
        // Recording the empty bake as handled lets the following runs return early instead of
        // clearing again.
        memo->handled = std::pair{bake->revision, facing};
        return;
    }

    // The aspect is taken over only with a finished build, so a build that has to wait is tried
    // again next frame even when only the aspect changed.
    if (!world.creatures || !world.materials || !world.palettes) return;
    const entities::Creatures& creatures = **world.creatures;
    const auto rig = creatures.display_rig(bake->display);
    const auto anchors = creatures.display_anchors(bake->display);
    if (!rig || !anchors) {
        // While the display's rig or anchors are missing the booth is kept awake, and `handled`
        // stays untouched so the build is retried.
        b.wake = std::max(b.wake, kWakeFrames);
        return;
    }
    MaterialStore& materials = **world.materials;
    light::BoothRig& pane_light = light->model_pane();
    Converted records = convert(*bake, pane_light, materials);
    if (pane_light.missed) {
        // The flag is consumed here; left set, it would make the next attempt look like a miss
        // even if every variant was found.
        pane_light.missed = false;
        b.wake = std::max(b.wake, kWakeFrames);
        return;
    }

    // Nothing on the stage is touched before this point, so the previous body stays visible
    // through all the waits above.
    booth::despawn_stage_children(commands, b.stage);
    const creature_anim::AnimData* anim_data = world.anim_data ? &**world.anim_data : nullptr;
    booth::BoothRig built = booth::spawn_booth_model(commands, **world.palettes, b.stage, b.layers, records.parts,
                                                     records.riders, booth::model_of(*rig), anim_data, true, bake->grips,
                                                     records.billboards, 1.0f);
    // Effects attach to the model just spawned, so this must come after spawn_booth_model and
    // before `built` is moved into finish.
    const size_t fx =
        booth::spawn_booth_effects(commands, built, b.layers, pane_light.light ? &pane_light.light : nullptr, records.effects, 1.0f)
            .emitters;
    // The stored animation nodes belonged to the old model's player. The reset has to precede the
    // turn() call at the end, which may post a request that would otherwise be lost.
    b.turn = booth::BoothTurn{};
    b.is_pane = true;
    // Read before finish, which takes `built` by move.
    b.has_rig = built.pose.has_value();
    std::move(built).finish(commands);
    b.parked = false;
    b.pane_aspect = aspect;
    memo->built = true;
    aim(cameras, kBooth, framing::body_frame(*anchors, aspect));
    if (booth_log())
        std::fputs(fmt::format("[booth] dressup bake parts={} riders={} billboards={} fx={} rev={} aspect={:.3f}\n",
                               records.parts.size(), records.riders.size(), records.billboards.size(), fx, bake->revision,
                               aspect)
                       .c_str(),
                   stderr);
    b.wake = kWakeFrames;
    // The textures still loading are collected from the same records that were spawned. Both wait
    // clocks are then emptied, so the waits for textures and pipelines start afresh for this model
    // and don't inherit the previous one's start times.
    b.pending_textures = wake_booth(records.parts, records.riders, records.billboards, materials);
    b.textures_since.reset();
    b.settling = true;
    b.settle_since.reset();
    // Runs last because it marks this revision as handled. last_facing survives a rebuild, so a
    // facing that changed together with the bake still gets its shuffle.
    turn(commands, b, *memo, bake->revision, facing);
}

}  // namespace quarnel_app::portrait::dressup
