/*
 * Decides for each booth camera whether it renders, and feeds the half-rate setting, window aspect
 * and model revisions to the booths. gate_booth_cameras first lets watch_textures and watch_settle
 * update a booth's waits, since both may raise its wake count. It then works out the render
 * decision from that state and applies it to the camera, the throttle marker and the rig's
 * parking. One wake is spent last, so a wake granted this frame also draws this frame.
 */
#include "quarnel_app/game/portrait/gating.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/portrait/registry.hpp"

namespace quarnel_app::portrait {

namespace {

constexpr engine::log::Target kLog{"quarnel_app::portrait"};

using quarnel_world::particles::ViewThrottled;
using quarnel_world::rig_anim::AnimParked;

// Drops the textures that have arrived; gives up on the rest after the wait.
void watch_textures(Booth& booth, std::string_view name, const engine::Assets<engine::Image>* images, double now) {
    // The earlier count tells "just emptied" from "was already empty". Waking on an empty list
    // alone would renew the wake each frame, and the booth would never rest.
    const size_t had = booth.pending_textures.size();
    if (images)
        std::erase_if(booth.pending_textures, [&](const engine::Handle<engine::Image>& h) { return images->contains(h.id()); });
    const size_t left = booth.pending_textures.size();
    if (left == 0) {
        if (had > 0) booth.wake = std::max(booth.wake, 1u);
        booth.textures_since.reset();
        return;
    }
    // The wait starts with the first frame that finds something missing and is not restarted as
    // single textures land, so the limit covers the whole batch. A wait begun at 100.0 is given up
    // on the first frame past 110.0. Without a clock, now stays 0 and the limit never strikes.
    if (!booth.textures_since) booth.textures_since = now;
    if (now - *booth.textures_since > kTextureWaitSecs) {
        engine::log::warn(kLog, "booth {}: {} texture(s) never landed after {:.0f}s — releasing the wake hold with the still as-is",
                          name, left, kTextureWaitSecs);
        booth.pending_textures.clear();
        booth.textures_since.reset();
        booth.wake = std::max(booth.wake, 1u);
    }
}

// Whether the booth still waits for its pipelines this frame.
bool watch_settle(Booth& booth, std::string_view name, bool compiling, double now) {
    if (!booth.settling) {
        booth.settle_since.reset();
        return false;
    }
    if (!booth.settle_since) booth.settle_since = now;
    // Tested before compiling, so a pipeline that never finishes cannot keep the booth rendering
    // for good.
    if (now - *booth.settle_since > kSettleWaitSecs) {
        engine::log::warn(kLog, "booth {}: pipelines still compiling after {:.0f}s — spending the settle with the still as-is", name,
                          kSettleWaitSecs);
        booth.settling = false;
        booth.wake = std::max(booth.wake, 1u);
        return false;
    }
    // True makes the booth busy, which keeps its camera on even after the wake count has run out.
    if (compiling) return true;
    // The settle ends only once the earlier wakes are spent, and then buys one more frame drawn
    // with finished pipelines. With wake 2 when compiling ends, two frames spend it, the third
    // sets it back to 1 and draws, and the settle is over.
    if (booth.wake == 0) {
        booth.settling = false;
        booth.wake = 1;
    }
    return false;
}

}  // namespace

void gate_booth_cameras(engine::Commands commands, engine::ResMut<Booths> booths, GateFacts facts, BoothCameras cameras,
                        ParkedRigs parked, engine::Local<GateMemo> memo) {
    // Counted before the early return, so the parity advances on frames without booths too.
    const uint32_t frame = memo->frame++;
    const bool test = test_mode(memo->test);
    const bool warming = facts.warm && !(*facts.warm)->released;
    const uint32_t cover = facts.cover ? (*facts.cover)->frames : 0;
    // Warm-up forces every booth on, except while the cover's frame count is exactly 1 or 2.
    const bool force = warming && cover != 1 && cover != 2;
    const double now = facts.clock ? (*facts.clock)->elapsed_secs_f64() : 0.0;
    const bool compiling = facts.pipes && (*facts.pipes)->compiling();
    const bool scene = facts.glue && !std::holds_alternative<std::monostate>((*facts.glue)->scene);
    const bool half_rate_on = facts.rate && (*facts.rate)->half;
    const engine::Assets<engine::Image>* images = facts.images ? &(*facts.images).get() : nullptr;
    const BoothPanes* panes = facts.panes ? &(*facts.panes).get() : nullptr;
    if (booths->map.empty()) return;
    // Booths are changed here without marking the resource; the single edit at the end marks it
    // once, if a camera matched a booth.
    Booths& all = booths.bypass_change_detection();
    bool touched = false;
    for (auto [entity, tag, camera, throttled] : cameras) {
        Booth* booth = all.find(tag.name);
        if (!booth) continue;
        touched = true;
        const std::string_view name = tag.name;
        watch_textures(*booth, name, images, now);
        const bool settling_now = watch_settle(*booth, name, compiling, now);
        const bool glue_wanted = name == "glue" && scene;
        const bool pane_visible = booth->is_pane && panes && panes->requests.contains(tag.name);
        const bool busy = booth->wake > 0 || !booth->pending_textures.empty() || settling_now;
        const bool want = test || glue_wanted || force || pane_visible || busy;
        // Half rate applies only when a visible pane is the sole reason to render. Any wake, wait,
        // warm-up or test mode brings back the full rate.
        const bool half = !test && half_rate_on && pane_visible && !glue_wanted && !force && !busy;
        // On the skipped odd frames only the camera goes off. The want flag stays true, so the rig
        // is not parked and its animation does not stop between drawn frames.
        const bool active = half ? frame % 2 == 0 : want;
        if (half) {
            if (!throttled) commands.entity(entity).insert(ViewThrottled{});
        } else if (throttled) {
            commands.entity(entity).remove<ViewThrottled>();
        }
        if (booth_log() && (active != camera.get().active || want))
            std::fputs(fmt::format("[booth] t={:7.2f} {} active={} render={} wake={} pending={} settling={} marker={}\n",
                                   float(now), name, active, want, booth->wake, booth->pending_textures.size(), settling_now,
                                   parked.contains(booth->stage))
                           .c_str(),
                       stderr);
        if (active != camera.get().active) camera.edit().active = active;
        // The parked flag equals want exactly when the two disagree with the rig's state: parked
        // but wanted, or running but unwanted. Markers are therefore touched only on a change, and
        // a booth without a rig keeps its flag until it has one.
        if (booth->parked == want && booth->has_rig) {
            if (want)
                commands.entity(booth->stage).remove<AnimParked>();
            else
                commands.entity(booth->stage).insert_or_warn(AnimParked{});
            booth->parked = !want;
        }
        // A wake above zero makes the booth busy, which rules out half rate, so a wake is never
        // spent on a frame with the camera off.
        if (want && booth->wake > 0) --booth->wake;
    }
    if (touched) (void)booths.edit();
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<PaneRate> rate) {
    const cvars::CvarChanged& c = change.event();
    // Leaving before edit keeps other settings from touching PaneRate.
    if (!c.is("boothHalfRate")) return;
    rate.edit().half = c.flag();
}

void feed_gx_aspect(engine::ResMut<GxAspect> aspect,
                    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows) {
    auto one = windows.single();
    if (!one) return;
    const engine::platform::Window& window = std::get<0>(*one);
    const glm::vec2 logical = window.logical();
    // Written as a negation so that an undefined height is refused along with zero and negative
    // ones; the last good aspect then stays.
    if (!(logical.y > 0)) return;
    const float a = logical.x / logical.y;
    if (std::abs(a - aspect.get().v) > 0.0001f) aspect.edit().v = a;
}

void bump_model_revision(
    engine::Commands commands, engine::Option<engine::MessageReader<creature_anim::SheathSwapMessage>> swaps,
    engine::Query<const quarnel_world::model_mat::ParentModel&, engine::Added<dressing::ItemGlowAttached>> glows,
    engine::Query<const ModelRevision&> revisions) {
    // Shared by both sources, so a model that swaps weapons and gains a glow in one frame goes
    // from revision 4 to 5, not 6. A model without a revision starts at 1.
    std::set<engine::Entity> seen;
    auto handle = [&](engine::Entity e) {
        if (!seen.insert(e).second) return;
        const auto current = revisions.get(e);
        const uint32_t next = current ? std::get<0>(*current).v + 1u : 1u;
        commands.entity(e).try_insert(ModelRevision{next});
    };
    if (swaps)
        for (const creature_anim::SheathSwapMessage* m : (*swaps).read()) handle(m->entity);
    // The revision belongs to the model carrying the glow, hence the parent and not the entity the
    // glow was added to.
    for (auto [parent] : glows) handle(parent.e);
}

}  // namespace quarnel_app::portrait
