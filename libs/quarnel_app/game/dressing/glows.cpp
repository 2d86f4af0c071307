/*
 * Decides which visual an item shows, starts the loads of that visual's effect models and hangs
 * the finished models on the item's attachment points. The two halves meet in the `ItemGlows`
 * resource: ensure_glow_models puts loading shells into its model cache, and attach_item_glows
 * looks them up there by path. The attach pass takes entities with `ItemGlow` but without
 * `ItemGlowAttached`, so an item whose models are still loading comes round again on the next run.
 * The pass starts no load itself, so a visual's models must have been requested beforehand.
 */
#include "quarnel_app/game/dressing/glows.hpp"

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_assets/paths.hpp"

namespace quarnel_app::dressing {

namespace {
}  // namespace

// The order of the enchantments decides: with base 0 having no effects and enchantments {7, 9} of
// which only 9 has a visual, the result is the visual of 9. Only the base is checked against the
// catalog. An enchantment's visual is returned as found, and should it have no effects,
// attach_item_glows marks the item as handled with nothing hung on it.
uint32_t effective_visual(const quarnel_formats::item_visuals::ItemVisualCatalog& catalog,
                          const quarnel_formats::item_visuals::EnchantCatalog* enchants, uint32_t base,
                          std::span<const uint32_t> enchantments) {
    if (catalog.effects(base)) return base;
    if (!enchants) return 0;
    for (uint32_t e : enchantments)
        if (auto v = enchants->visual(e)) return *v;
    return 0;
}

uint32_t effective_visual(const quarnel_formats::item_visuals::ItemVisualCatalog& catalog, uint32_t base) {
    return catalog.effects(base) ? base : 0;
}

// The shell goes into the cache together with its load handle, so a path shared by two effect
// slots, or by two visuals, is loaded once. A visual without effects and an empty effect slot add
// nothing.
void ensure_glow_models(entities::ItemGlows& glows, uint32_t visual, engine::AssetServer& server) {
    const auto* paths = glows.catalog.effects(visual);
    if (!paths) return;
    for (const auto& p : *paths) {
        if (!p || glows.models.contains(*p)) continue;
        entities::display::DisplayModel d = entities::display::empty_shell();
        d.handle.h = server.load<entities::display::M2Model>(quarnel_assets::m2_url(*p));
        glows.models.emplace(*p, std::move(d));
    }
}

std::optional<glm::vec3> attachment_point(const entities::display::DisplayModel& model, uint16_t id) {
    return portrait::framing::attachment_point(model.pivots, model.attachments, id);
}

namespace {

// The booths' copies of one effect model hung at `at` on the item: a mirror per mesh part under the
// effect root, and the emitters on the root itself.
void spawn_portrait_mirrors(engine::Commands& cmds, engine::Entity root, const entities::display::DisplayModel& effect,
                            const ItemGlow& g, glm::vec3 at) {
    // Portrait offsets are measured from the unit's joint, not from the item. With the item at (0,
    // 1, 0) from its joint and the effect at (0, 0, 0.5) on the item, a mesh part gets (0, 1,
    // 0.5), and a billboard part with pivot (0, 0.25, 0) gets (0, 1.25, 0.5).
    const glm::vec3 offset = g.offset + at;
    for (const auto& part : *effect.parts) {
        auto mirror = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                 engine::InheritedVisibility{});
        engine::set_parent(mirror, root);
        if (part.billboard)
            mirror.insert(portrait::PortraitBillboard{.offset = offset + part.billboard->pivot,
                                                      .mesh = part.mesh,
                                                      .material = part.material,
                                                      .attachment = g.attach,
                                                      .joint = g.bone,
                                                      .kind = uint8_t(part.billboard->kind)});
        else
            mirror.insert(portrait::PortraitRider{
                .mesh = part.mesh, .material = part.material, .offset = offset, .joint = g.bone, .attachment = g.attach});
    }
    if (!effect.emitters.empty())
        cmds.entity(root).insert(portrait::PortraitEffects{
            .emitters = effect.emitters, .attachment = g.attach, .offset = offset, .joint = g.bone});
}

}  // namespace

void attach_item_glows(engine::World& w) {
    static bool first_logged = false;
    const auto* glows = w.res<entities::ItemGlows>();
    const auto* items = w.res<entities::ItemDisplays>();
    if (!glows || !items) return;
    // The glows are copied out, so the loop below works on its own list and not on the query.
    std::vector<std::pair<engine::Entity, ItemGlow>> work;
    for (auto [e, g] : w.query<engine::Entity, const ItemGlow&, engine::Without<ItemGlowAttached>>())
        work.emplace_back(e, g);
    if (work.empty()) return;
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    auto res = entities::spell_fx::FxResources::of(w);
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (const auto& [e, g] : work) {
        const auto* paths = glows->catalog.effects(g.visual);
        if (!paths) {
            // A visual without effects is marked too, otherwise the query would return this item
            // on every run.
            cmds.entity(e).insert(ItemGlowAttached{});
            continue;
        }
        const auto* item = item_model(*items, g.display, g.kind);
        // Skipping without the marker is what makes the pass retry. The item's own model is needed
        // because its attachments place the effects.
        if (!item || item->pending()) continue;
        // A model still loading holds the glow back (one that never loads holds it for good).
        bool waiting = false;
        size_t present = 0;
        for (const auto& p : *paths) {
            if (!p) continue;
            ++present;
            auto it = glows->models.find(*p);
            // A path absent from the cache counts as waiting too, which is what makes the `at`
            // lookup below sure to find its entry.
            waiting = waiting || it == glows->models.end() || it->second.pending();
        }
        if (waiting) continue;
        size_t attached = 0;
        // The index is both the effect slot and the attachment id on the item: the path in slot 3
        // hangs on the item's attachment 3.
        for (uint16_t i = 0; i < 5; ++i) {
            if (!(*paths)[i]) continue;
            const auto& effect = glows->models.at(*(*paths)[i]);
            // Many glows are made of emitters or ribbons alone: a model with nothing to mesh
            // still attaches what it has.
            const auto at = attachment_point(*item, i);
            // A missing attachment drops this effect alone; the others are still hung.
            if (!at) {
                engine::log::debug(kLog, "item glow: display {} has no attachment {} for {}", g.display, i, *(*paths)[i]);
                continue;
            }
            auto root = cmds.spawn(engine::Transform::from_translation(*at), engine::GlobalTransform{},
                                   engine::Visibility::Inherited, engine::InheritedVisibility{});
            engine::set_parent(root, e);
            spawn_portrait_mirrors(cmds, root.id(), effect, g, *at);
            // The glow only plays its first clip: no life cycle, and the item as its model so that
            // it fades with the item.
            entities::spell_fx::attach_effect_visuals(cmds, root.id(), effect, now, false, e, entities::spell_fx::kNoLife,
                                                      res);
            ++attached;
        }
        // Set even when no effect found its attachment: by now the models are finished, and
        // another run would give the same result.
        cmds.entity(e).insert(ItemGlowAttached{});
        if (!first_logged && attached > 0) {
            first_logged = true;
            engine::log::info(kLog, "item glow: display {} visual {} → {} of {} model(s) attached (the first this session)",
                              g.display, g.visual, attached, present);
        }
        engine::log::debug(kLog, "item glow: display {} visual {} → {} of {} model(s)", g.display, g.visual, attached,
                           present);
    }
    queue.apply(w);
}

}  // namespace quarnel_app::dressing
