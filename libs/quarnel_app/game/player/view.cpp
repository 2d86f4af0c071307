/*
 * Derives three parts of the view from the player's replicated fields and the camera control: the
 * subject to look through, the scoped field of view and the fade of the player's own body. The
 * first two find the player's object store through the self GUID and write their results only when
 * a value differs, so change detection stays quiet. The fade works on the world directly and keeps
 * each part's earlier state in a component on that part, so a later call at full amount can give
 * it back. Small memos carry over what was last sent or shown.
 */
#include "quarnel_app/game/player/view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/water_side.hpp"

namespace quarnel_app::player::view {

namespace {

// Null while the own GUID is unknown, has no entity or its entity has no store. The result points
// at the component itself, so use it within the same system run and do not keep it.
const quarnel_app::net::ObjectStore* own_store(const quarnel_app::net::SelfGuid& self, const quarnel_app::net::GuidIndex& index,
                                  const engine::Query<const quarnel_app::net::ObjectStore&>& stores) {
    if (!self.guid) return nullptr;
    const auto e = index.find(*self.guid);
    if (!e) return nullptr;
    const auto item = stores.get(*e);
    return item ? &std::get<0>(*item) : nullptr;
}

// What a part was before the self-fade touched it, to give it back exactly.
struct FadeSaved {
    uint32_t tag = 0;
    engine::Visibility visibility = engine::Visibility::Inherited;
};

}  // namespace

void publish_view_subject(engine::ResMut<ViewSubject> subject, engine::Local<FarSightMemo> memo,
                          engine::Res<quarnel_app::net::SelfGuid> self, engine::Res<quarnel_app::net::GuidIndex> index,
                          engine::Query<const quarnel_app::net::ObjectStore&> stores,
                          engine::Query<const engine::Transform&, engine::Opt<const camera::CameraPivot>> bodies,
                          engine::ResMut<quarnel_app::net::NetCommands> commands) {
    std::optional<Subject> found;
    std::optional<uint64_t> guid;
    if (const auto* store = own_store(self.get(), index.get(), stores))
        if (const auto far = store->fields.player_farsight(); far && *far != 0) {
            guid = far;
            // The GUID may name an object that has no entity here yet; found then stays empty and
            // no engage goes out until the body exists.
            if (const auto e = index->find(*far))
                if (const auto body = bodies.get(*e)) {
                    const auto& [t, pivot] = *body;
                    // The pivot height follows the body's vertical scale within limits: scale 2
                    // and height 1.5 give 3.0, while scale 0.5 and height 1.0 give 0.5, raised to
                    // 0.8333333.
                    const float height = pivot ? std::clamp(t.scale.y * pivot->height, 0.8333333f, 15.0f) : 1.8f;
                    found = Subject{*e, t.translation, height};
                }
        }
    // One engage per GUID: a direct change of target sends a second engage with no release
    // between. A subject whose entity vanishes is released even if the field still names it, and
    // engaged again when it returns.
    if (found && memo->engaged != guid) {
        commands->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::FarSight>(true));
        memo->engaged = guid;
    } else if (!found && memo->engaged) {
        commands->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::FarSight>(false));
        memo->engaged.reset();
    }
    // The presence test comes first, so the dereferences below run only when both sides hold a
    // subject.
    const bool same = subject.get().subject.has_value() == found.has_value() &&
                      (!found || (subject.get().subject->entity == found->entity &&
                                  subject.get().subject->position == found->position &&
                                  subject.get().subject->pivot_height == found->pivot_height));
    if (!same) subject->subject = found;
}

std::optional<int32_t> scope_value(const quarnel_formats::spells::SpellDisplay& spell) {
    constexpr uint32_t kScopeAura = 76;
    for (size_t i = 0; i < spell.effect_aura_kinds.size(); ++i)
        if (spell.effect_aura_kinds[i] == kScopeAura)
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{spell.effect_base_points[i]} + spell.effect_base_dice[i],
                                                            std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
    return std::nullopt;
}

ScopedView scope_of(const quarnel_app::net::ObjectStore* self, const ui_action::Spells* spells) {
    if (!self || !spells) return {};
    for (const auto& id : self->fields.unit_aura_ids()) {
        if (!id || *id == 0) continue;
        const auto* spell = spells->get(*id);
        if (const auto v = spell ? scope_value(*spell) : std::nullopt) {
            // A value of 45 gives the factor 0.5. A zero or negative value gives the default view
            // and still ends the search, so later auras are not consulted.
            if (*v > 0) return {true, float(*v) / 90.0f};
            return {};
        }
    }
    return {};
}

void apply_scoped_view(engine::Res<quarnel_app::net::SelfGuid> self, engine::Res<quarnel_app::net::GuidIndex> index,
                       engine::Query<const quarnel_app::net::ObjectStore&> stores,
                       engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<ScopedView> scoped,
                       engine::Query<engine::Mut<engine::Projection>, engine::With<FlyCam>> cameras) {
    const ScopedView now = scope_of(own_store(self.get(), index.get(), stores), spells ? &(*spells).get() : nullptr);
    if (scoped.get().active != now.active || scoped.get().factor != now.factor) scoped.edit() = now;
    // Without a scope the default is written back, which undoes an earlier one; a factor of 0.5
    // gives about 0.3927 radians.
    const float fov = now.active ? kDefaultFov * now.factor : kDefaultFov;
    for (auto [projection] : cameras) {
        // Reads first and edits only on a real difference, so an unchanged projection is not
        // marked changed. Projections other than perspective are left alone.
        const auto* p = std::get_if<engine::Perspective>(&projection.get().p);
        if (p && std::fabs(p->fov - fov) > 1.1920929e-07f) std::get<engine::Perspective>(projection.edit().p).fov = fov;
    }
}

namespace {

// A part with fade materials draws with its blend twin while the body is translucent and with its
// normal material otherwise; true when an interior-lit part went back to its normal material, which
// its interior law must then write again.
bool take_fade_material(engine::World& world, engine::Entity e, bool translucent) {
    namespace mm = quarnel_world::model_mat;
    const auto* mats = world.get<mm::FadeMaterials>(e);
    const auto* material = world.get<engine::MeshMaterial3d<mm::ModelMaterial>>(e);
    if (!mats || !material) return false;
    const auto* lit = world.get<quarnel_world::lighting::interior::InteriorLit>(e);
    mm::MaterialHandle choice =
        mm::fade_material(translucent, *mats, lit, world.has<mm::FarSideOfWater>(e), world.res<mm::FarSideTwins>());
    // The same handle means nothing to switch, so repeated frames neither mark the component
    // changed nor queue the part again.
    if (material->h.id() == choice.id()) return false;
    world.get_mut<engine::MeshMaterial3d<mm::ModelMaterial>>(e)->h = std::move(choice);
    return !translucent && lit;
}

}  // namespace

void apply_self_fade_to_descendants(engine::World& world, engine::Entity root, float amount) {
    // The links themselves are the truth; the parents' child lists may not be kept in every world.
    std::vector<engine::Entity> reauthor;
    std::unordered_multimap<uint64_t, engine::Entity> children;
    // Built anew on each call from all parent links in the world, so the cost grows with the whole
    // world and not just with this subtree.
    for (auto [e, link] : world.query<engine::Entity, const engine::ChildOf&>()) children.emplace(link.parent.bits(), e);
    std::vector<engine::Entity> stack{root};
    std::unordered_set<uint64_t> seen;
    while (!stack.empty()) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        // The seen set also ends the walk if the links form a loop.
        if (!world.alive(e) || !seen.insert(e.bits()).second) continue;
        const auto [from, to] = children.equal_range(e.bits());
        // Children are pushed before the part's own tests, so a part that is skipped below still
        // has its descendants visited.
        for (auto it = from; it != to; ++it) stack.push_back(it->second);
        if (world.has<RenderFade>(e) || world.has<PendingAppearFade>(e)) continue;
        auto* tag = world.get_mut<engine::MeshTag>(e);
        if (!tag) continue;
        const auto* saved = world.get<FadeSaved>(e);
        if (amount >= 1.0f) {
            // No saved state means the fade never touched this part, so there is nothing to give
            // back.
            if (!saved) continue;
            const FadeSaved back = *saved;
            // Works from a copy because the saved component is removed below. The tag is written
            // before the insert, which may move the entity's components and leave the pointer
            // stale.
            tag->v = back.tag;
            world.insert(e, back.visibility);
            world.remove<FadeSaved>(e);
            if (take_fade_material(world, e, false)) reauthor.push_back(e);
            continue;
        }
        if (!saved) {
            const auto* vis = world.get<engine::Visibility>(e);
            world.insert(e, FadeSaved{tag->v, vis ? *vis : engine::Visibility::Inherited});
            // Fetched again because adding FadeSaved may have moved the tag.
            tag = world.get_mut<engine::MeshTag>(e);
        }
        const FadeSaved& keep = *world.get<FadeSaved>(e);
        if (amount <= 0.0f) {
            world.insert(e, engine::Visibility::Hidden);
        } else {
            // Starts from the saved tag, not the current one, so no earlier frame's alpha is
            // carried into this one.
            tag->v = quarnel_world::mesh_tag::with_alpha(keep.tag, amount);
            world.insert(e, keep.visibility);
            take_fade_material(world, e, true);
        }
    }
    if (!reauthor.empty())
        if (auto* again = world.res_mut<quarnel_world::lighting::interior::InteriorReauthor>())
            again->list.insert(again->list.end(), reauthor.begin(), reauthor.end());
}

void apply_self_model_fade(engine::World& world) {
    const auto* control = world.res<camera::CameraControl>();
    if (!control) return;
    auto& memo = world.init_resource<FadeMemo>();
    const float amount = control->self_fade;
    // The memo lets one more pass run after a fade: at 0.4 it is set, the first frame back at 1
    // restores the parts and clears it, and later frames stop here.
    if (amount >= 1.0f && !memo.faded) return;
    // Collected first, because the fade inserts and removes components, which must not happen
    // while the query is being iterated.
    std::vector<engine::Entity> bodies;
    for (auto [e] : world.query<engine::Entity, engine::With<quarnel_app::net::Embodied>>()) bodies.push_back(e);
    for (engine::Entity e : bodies) apply_self_fade_to_descendants(world, e, amount);
    world.res_mut<FadeMemo>()->faded = amount < 1.0f;
}

}  // namespace quarnel_app::player::view
