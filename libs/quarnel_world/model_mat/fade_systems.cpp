/*
 * Carries fades from a waiting marker to what is drawn. Arming turns PendingAppearFade into a
 * RenderFade, a despawn puts a teardown RenderFade on the model's parts, and apply_render_fade
 * turns the running fade into a tag alpha and a material. Units take a parallel path:
 * UnitAppearFade goes from waiting to running, and publish_model_alpha folds it with the despawn,
 * model and viewer fades into ModelAlpha. Structural edits are collected during a query and
 * applied after its loop, so the iterated set does not change underfoot.
 */
#include "quarnel_world/model_mat/fade_systems.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/plugin.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::model_mat {

using Mat3d = engine::MeshMaterial3d<ModelMaterial>;

namespace {
// Without a FrameTime resource the time reads as 0 instead of failing.
float now_of(const engine::World& w) {
    const auto* clock = w.res<engine::FrameTime>();
    return clock ? clock->elapsed_secs() : 0.0f;
}
}  // namespace

// The caller keeps shown_since between calls, because it must remember the first frame after
// loading for parts that are spawned later.
void arm_appear_fade(engine::World& w, std::optional<float>& shown_since) {
    const float now = now_of(w);
    const auto* viewer = w.res<view::Viewer>();
    const bool loading = viewer && viewer->loading;
    // Each loading phase clears the mark, so the next shown frame sets a new one. It also
    // guarantees that shown_since holds a value whenever start_of reads it with loading false.
    if (loading) shown_since.reset();
    else if (!shown_since) shown_since = now;
    // While loading, only what has waited more than 8 seconds starts (now); once shown, at the later
    // of the spawner's earliest start and the first shown frame.
    auto start_of = [&](float since, float not_before) -> std::optional<float> {
        // With the world shown at 20.0, a not_before of 20.3 starts at 20.3, and one of 18.0
        // starts at 20.0.
        if (!loading) return std::max(not_before, *shown_since);
        // A part waiting since 3.0 is still held at 11.0, exactly 8 seconds, and starts at 11.5.
        if (now - since > 8.0f) return now;
        return std::nullopt;
    };
    struct Armed {
        engine::Entity e;
        float start;
    };
    std::vector<Armed> armed;
    size_t cards = 0;
    for (auto [e, p, card] : w.query<engine::Entity, const PendingAppearFade&, engine::Opt<const billboard::BillboardCard>>())
        if (auto s = start_of(p.since, p.not_before)) {
            armed.push_back({e, *s});
            if (card) ++cards;
        }
    for (const Armed& a : armed) {
        w.insert(a.e, RenderFade::appear(a.start));
        w.remove<PendingAppearFade>(a.e);
    }
    // A waiting unit fade keeps its waiting-since time in a and its earliest start in b. It is
    // overwritten in place, so no deferred list is needed here.
    for (auto [f] : w.query<engine::Mut<UnitAppearFade>>())
        if (f->kind == UnitAppearFade::Waiting)
            if (auto s = start_of(f->a, f->b)) f = UnitAppearFade::running(*s);
    if (!armed.empty() && quarnel_world::switches::interior_log.present())
        fmt::print(stderr, "[fade-arm] t {:.2f} armed {} parts ({} billboard cards) (world shown: {})\n", now, armed.size(),
                   cards, !loading);
}

namespace {
// The alpha a part shows now: its tag's field, or 1 for an untagged part.
float current_alpha(const engine::World& w, engine::Entity e) {
    // A tag word of 0 counts as untagged and gives 1. A word with other bits set and an alpha
    // field of 0 gives 0, and a field of 21 gives 21 / 63, about 0.33.
    const auto* tag = w.get<engine::MeshTag>(e);
    return tag && tag->v != 0 ? float(tag->v & mesh_tag::kAlphaMask) / 63.0f : 1.0f;
}

// Returns whether there was anything left to fade; the caller uses this to decide if the model
// must linger.
bool tear_down(engine::World& w, engine::Entity e, float now) {
    const float a = current_alpha(w, e);
    // The smallest non-zero field, 1 / 63 or about 0.016, is above this limit, so only a part at
    // alpha 0 is skipped.
    if (a < 0.01f) return false;
    w.insert(e, RenderFade::teardown(now, a));
    // A marker left in place would let arm_appear_fade put an appear fade on a part that is on its
    // way out.
    w.remove<PendingAppearFade>(e);
    return true;
}
}  // namespace

// A model passes through here twice over: a negative started means its parts still need teardown
// fades, and a later run removes it once the time is up.
void apply_despawn_fade(engine::World& w) {
    const float now = now_of(w);
    std::vector<std::pair<engine::Entity, float>> models;
    for (auto [e, d] : w.query<engine::Entity, const DespawnFade&>()) models.emplace_back(e, d.started);
    for (auto [root, started] : models) {
        // An earlier pass of this loop may have despawned this root as a descendant of another
        // one.
        if (!w.alive(root)) continue;
        if (started >= 0.0f) {
            // A model started at 10.0 goes on the first run at or after 12.0. Until then its parts
            // are not collected again, so their fades are not restarted.
            if (now - started >= 2.0f) engine::despawn_recursive(w, root);
            continue;
        }
        std::set<engine::Entity> visited{root};
        std::vector<engine::Entity> walk{root};
        for (engine::Entity d : engine::descendants(w, root)) {
            visited.insert(d);
            walk.push_back(d);
        }
        bool any = false;
        // The |= form calls tear_down for every part even once any is true; a short-circuiting ||
        // would leave the later parts without a fade.
        for (engine::Entity e : walk)
            if (w.has<FadeMaterials>(e)) any |= tear_down(w, e, now);
        // Billboard cards are not children of their model: they are found by their host.
        std::vector<engine::Entity> cards;
        for (auto [e, card] : w.query<engine::Entity, const billboard::BillboardCard&, engine::With<FadeMaterials>>())
            if (card.host && visited.contains(*card.host)) cards.push_back(e);
        for (engine::Entity e : cards) any |= tear_down(w, e, now);
        // When no part shows anything, waiting two seconds would be pointless, so the model goes
        // at once.
        if (any) w.get_mut<DespawnFade>(root)->started = now;
        else engine::despawn_recursive(w, root);
    }
}

// Translucency is decided first, so a baked part without an interior blend twin falls back to the
// plain blend. Without the twins resource the choice is returned as it is, even on the far side.
MaterialHandle fade_material(bool translucent, const FadeMaterials& mats, const lighting::interior::InteriorLit* lit,
                             bool far_side, const FarSideTwins* twins) {
    // A part under the probe-bake law fades through its interior-lit twin, and settles on whichever
    // material its interior law selects.
    const bool baked = lit && lit->law == lighting::interior::kLawBake;
    const MaterialHandle& choice = translucent ? (baked && mats.interior_blend ? *mats.interior_blend : mats.blend)
                                   : lit       ? (baked && lit->bake_point ? lit->baked_material : lit->base_material)
                                               : mats.base;
    return twins ? far_resolved(choice, far_side, *twins) : choice;
}

// Runs for each part that has a RenderFade, and writes the tag or the material only on a real
// difference, so an unchanged part is not marked as edited.
void apply_render_fade(engine::World& w) {
    const float now = now_of(w);
    const auto* twins = w.res<FarSideTwins>();
    std::vector<engine::Entity> done;
    using lighting::interior::InteriorLit;
    for (auto [e, f, tag, mat, anim, mats, lit, far] :
         w.query<engine::Entity, const RenderFade&, engine::Mut<engine::MeshTag>, engine::Mut<Mat3d>,
                 engine::Opt<const doodad_anim::MatAnim>, engine::Opt<const FadeMaterials>, engine::Opt<const InteriorLit>,
                 engine::Opt<const FarSideOfWater>>()) {
        const float p = f.progress(now);
        float t = f.alpha_at(p);
        // The material animation scales the fade: a fade alpha of 0.5 and an animation value of
        // 0.5 show 0.25. The product also picks the material below, so a part can stay on its
        // blend twin because of its animation alone.
        if (anim) t *= anim->value;
        const uint32_t word = mesh_tag::with_alpha(tag->v, t);
        if (word != tag->v) tag.edit().v = word;
        if (mats) {
            MaterialHandle resolved = fade_material(t < 1.0f, *mats, lit, far != nullptr, twins);
            if (mat->h.id() != resolved.id()) mat.edit().h = std::move(resolved);
        }
        // The end alpha and material have been written above by the time a fade is dropped. A fade
        // with a target below 1 keeps its component, so its end alpha goes on being applied.
        if (p >= 1.0f && f.to >= 1.0f) done.push_back(e);
    }
    for (engine::Entity e : done) w.remove<RenderFade>(e);
}

void retire_unit_appear_fade(engine::World& w) {
    const float now = now_of(w);
    std::vector<engine::Entity> done;
    for (auto [e, f] : w.query<engine::Entity, const UnitAppearFade&>())
        if (f.kind == UnitAppearFade::Running && now - f.a >= 2.0f) done.push_back(e);
    for (engine::Entity e : done) w.remove<UnitAppearFade>(e);
}

// The cursors in st must persist between calls, since they mark how far each removal queue has
// been read.
void publish_model_alpha(engine::World& w, PublishState& st) {
    const float now = now_of(w);
    const auto* self = w.res<view::Viewer>();
    const float viewer = self ? self->self_fade : 1.0f;
    std::set<engine::Entity> lost;
    // A removed component can no longer show up as changed, yet the alpha it influenced must be
    // worked out again. Ids of entities that are gone do no harm, as the set is only consulted for
    // entities the query finds.
    auto drain = [&](engine::TypeIndex type, engine::MessageCursor& c) {
        if (const auto* m = w.removals(type))
            while (const auto* e = m->next(c)) lost.insert(*e);
    };
    drain(engine::type_index<ModelFade>(), st.fade_removed);
    drain(engine::type_index<UnitAppearFade>(), st.appear_removed);
    std::vector<std::pair<engine::Entity, float>> inserts;
    std::set<engine::Entity> fade_changed;
    for (auto [e] : w.query<engine::Entity, engine::Changed<ModelFade>>()) fade_changed.insert(e);
    for (auto [e, appear, despawn, is_viewer, fade, alpha] :
         w.query<engine::Entity, engine::Opt<const UnitAppearFade>, engine::Opt<const DespawnFade>, engine::Opt<const ViewerUnit>,
                 engine::Opt<const ModelFade>, engine::Opt<engine::Mut<ModelAlpha>>, engine::With<WorldUnit>>()) {
        auto evaluate = [&] {
            return model_render_alpha(now, appear ? std::optional(*appear) : std::nullopt, despawn && despawn->started >= 0.0f,
                                      despawn ? despawn->started : 0.0f, fade ? fade->v : 1.0f, is_viewer ? viewer : 1.0f);
        };
        if (alpha) {
            // Appear, despawn and viewer fades can move with time alone, so those units are
            // evaluated on each run; the others wait for a changed or removed component.
            if (!(appear || despawn || is_viewer || fade_changed.contains(e) || lost.contains(e))) continue;
            const float a = evaluate();
            if (std::isnan(a) || std::isnan(alpha->get().v) || a != alpha->get().v) alpha->edit().v = a;
        } else {
            const float a = evaluate();
            // A unit without ModelAlpha stands for full alpha, so the component is added only once
            // the value drops below 1. Later returns to 1 are written into it, and it is not
            // removed here.
            if (a < 1.0f) inserts.emplace_back(e, a);
        }
    }
    for (auto [e, a] : inserts) w.insert(e, ModelAlpha{a});
}

namespace {
void arm_appear_fade_system(engine::World& w, engine::Local<std::optional<float>> shown_since) {
    arm_appear_fade(w, *shown_since);
}
void publish_model_alpha_system(engine::World& w, engine::Local<PublishState> st) { publish_model_alpha(w, *st); }
}  // namespace

void fade_plugin(engine::App& app) {
    using namespace engine;
    // Despawn follows arming so that a part armed in this frame still gets its teardown, and both
    // precede the step that applies the result.
    app.add_systems(Update, group(system<&arm_appear_fade_system>("arm_appear_fade"),
                                  system<&apply_despawn_fade>(),
                                  system<&apply_render_fade>(),
                                  system<&retire_unit_appear_fade>())
                                .chain()
                                .in_set(FadeChainSet));
    // PostUpdate comes after the chain above, so a unit fade retired in this frame is already seen
    // as removed.
    app.add_systems(PostUpdate, system<&publish_model_alpha_system>("publish_model_alpha")
                                    .before(billboard::BillboardPlace));
}

}  // namespace quarnel_world::model_mat
