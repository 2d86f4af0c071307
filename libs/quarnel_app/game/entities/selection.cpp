/*
 * Collects the display ids shown by replicated entities, the pre-game previews and the stable's
 * pet, and sees that each has a record in its cache, handing pending records to a builder.
 * update_display_models supplies a ServerBuilder over the engine's stores to
 * update_display_models_with, which asks ready() first, gathers ids through wanted_displays and
 * then walks the caches. That pass looks at each display cache through untracked access and takes
 * the tracked access, which marks it changed, once there is work to do. The remaining systems
 * stamp arrival times, empty the caches on a map change and trim the skin images by distance.
 */
#include "quarnel_app/game/entities/selection.hpp"

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::entities::selection {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
using net::EntityKind;

// Lets the caller test a cache through an untracked pointer first, so that a frame with nothing
// pending does not mark the resource changed.
template <class Map>
bool any_pending(const Map& m) {
    for (const auto& [k, d] : m)
        if (d.pending()) return true;
    return false;
}

// Hands each pending record to the builder in place, without a collider. The loop adds and removes
// no entries, and the label and key together name the record for the builder.
template <class Map>
void finish_pending(Map& m, DisplayBuilder& builder, std::string_view label) {
    for (auto& [k, d] : m)
        if (d.pending()) builder.build(d, false, fmt::format("{} {}", label, k));
}

// One cache of displays by id: a record is made once per id, then finished while pending. The
// resource is marked changed only when a record is created or handed to the builder.
template <class Cache>
class CacheWant {
public:
    // The cache may be absent, in which case want() does nothing.
    explicit CacheWant(engine::World& w) : w_(w), cache_(w.res_mut_untracked<Cache>()) {}
    template <class Make>
    void want(uint32_t id, DisplayBuilder& builder, bool with_collider, std::string_view label, Make&& make) {
        if (!cache_) return;
        auto it = cache_->displays.find(id);
        // Finished records leave here before the resource is marked. The wanted list keeps
        // repeats: if three units show id 50, the first creates and builds it, and the other two
        // return here, or hand it to the builder again if it is still pending.
        if (it != cache_->displays.end() && !it->second.pending()) return;
        if (!marked_) {
            // Called for its marking alone; the pointer from the constructor stays in use. marked_
            // limits this to once per CacheWant, however many ids need work.
            w_.res_mut<Cache>();
            marked_ = true;
        }
        // A new record falls through to the build below, so it can be finished in the frame that
        // made it.
        if (it == cache_->displays.end()) it = cache_->displays.emplace(id, make(cache_->catalog, id)).first;
        if (it->second.pending()) builder.build(it->second, with_collider, fmt::format("{} {}", label, id));
    }

private:
    engine::World& w_;
    Cache* cache_;
    bool marked_ = false;
};

// The builder used in the running program. The creating and building methods dereference ctx_
// without a check, so ready() must have returned true before they are called.
class ServerBuilder final : public DisplayBuilder {
public:
    explicit ServerBuilder(engine::World& w) : w_(w) {}
    // Any missing required resource makes the whole pass wait for a later frame. The texture
    // animation resources are optional and do not hold it back.
    bool ready() override {
        if (!w_.res<quarnel_world::model_mat::LightBinding>()) return false;
        auto* m2s = w_.res_mut_untracked<engine::Assets<display::M2Model>>();
        auto* wmos = w_.res_mut_untracked<engine::Assets<display::WmoModel>>();
        auto* server = w_.res_mut_untracked<engine::AssetServer>();
        auto* forms = w_.res_mut_untracked<quarnel_world::placements::ModelForms>();
        auto* meshes = w_.res_mut_untracked<engine::Assets<engine::Mesh>>();
        if (!m2s || !wmos || !server || !forms || !meshes) return false;
        materials_ = quarnel_world::model_mat::M2BatchMaterials::of(w_);
        if (!materials_) return false;
        auto* uv = w_.res_mut<quarnel_world::doodad_anim::UvAnimMaterials>();
        auto* table = w_.res_mut<quarnel_world::mat_anim_table::MatAnimTable>();
        auto* store = w_.res_mut_untracked<quarnel_world::model_mat::MaterialStore>();
        // The registrar is made from lanes_, so lanes_ is filled first. Without all three
        // resources it stays empty and the context carries a null pointer in its place.
        if (uv && table && store) {
            lanes_.emplace(*store);
            registrar_.emplace(quarnel_world::model_mat::UvRegistrar{*uv, *table, *lanes_, std::nullopt});
        }
        if (!placeholder_.id().valid()) placeholder_ = meshes->get_strong_handle(engine::AssetId<engine::Mesh>{});
        ctx_.emplace(display::BuildContext{*m2s, *wmos, *forms, *server, materials_,
                                           registrar_ ? &*registrar_ : nullptr, placeholder_});
        return true;
    }
    display::DisplayModel new_creature(const quarnel_formats::creatures::CreatureCatalog& c, uint32_t id) override {
        return display::new_creature_display(c, id, ctx_->server);
    }
    display::DisplayModel new_gameobject(const quarnel_formats::gameobjects::GameObjectCatalog& c, uint32_t id) override {
        return display::new_gameobject_display(c, id, ctx_->server);
    }
    void ensure_bones(corpse::BonesModels& bones, const quarnel_formats::characters::customization::CharCreateCatalog& c,
                      uint8_t race, uint8_t sex) override {
        corpse::ensure_bones_display(bones, c, race, sex, ctx_->server);
    }
    void build(display::DisplayModel& d, bool with_collider, std::string_view label) override {
        display::build_parts(d, *ctx_, with_collider, label);
    }

private:
    engine::World& w_;
    std::optional<quarnel_world::model_mat::M2BatchMaterials> materials_;
    std::optional<quarnel_world::model_mat::ParkedLaneMaterials> lanes_;
    std::optional<quarnel_world::model_mat::UvRegistrar> registrar_;
    engine::Handle<engine::Mesh> placeholder_;
    // Empty until ready() succeeds. It holds a pointer to registrar_ inside this same object, so a
    // copied or moved builder would still point at the old one.
    std::optional<display::BuildContext> ctx_;
};

}  // namespace

// Sorts each entity into at most one list: a corpse with a known look goes to the bones list,
// others with a display id go to the wanted list, and the rest are left out. The object store is
// optional, so an entity without one is still visited.
std::pair<std::vector<Wanted>, std::vector<std::pair<uint8_t, uint8_t>>> wanted_displays(engine::World& world) {
    std::vector<Wanted> wanted;
    std::vector<std::pair<uint8_t, uint8_t>> bones;
    for (auto [ne, store] : world.query<const net::NetEntity&, engine::Opt<const net::ObjectStore>>()) {
        // A bones corpse whose look is known shows the skeleton of its race and sex, not its display.
        if (auto b = corpse::bones_key(ne, store ? &store->fields : nullptr)) {
            bones.push_back(*b);
            continue;
        }
        if (ne.display) wanted.push_back({ne.kind, *ne.display});
    }
    return {std::move(wanted), std::move(bones)};
}

// Creature, game object and bones records are both created and finished here. Item, effect and
// glow records are only finished, so their entries must be put in the caches by other code.
void update_display_models_with(engine::World& w, DisplayBuilder& builder) {
    if (!builder.ready()) return;
    auto [wanted, bones] = wanted_displays(w);
    // The models that no replicated object carries: the pre-game character and pet, the stable's pet.
    if (const auto* glue = w.res<portrait::glue_booth::GluePreview>()) {
        // Each link may be empty: no catalog, no chosen character or no body display for it simply
        // adds nothing.
        if (const auto* create = w.res<CharCreate>())
            if (const auto who = glue->character())
                if (const auto body = create->catalog.body_display(who->first, who->second))
                    wanted.push_back({EntityKind::Player, *body});
        if (const auto pet = glue->pet_display()) wanted.push_back({EntityKind::Unit, *pet});
    }
    if (const auto* booth = w.res<portrait::StableBooth>(); booth && booth->display)
        wanted.push_back({EntityKind::Unit, *booth->display});
    // One helper per cache serves the whole loop, which is what keeps the marking to once per
    // pass.
    CacheWant<Creatures> creatures(w);
    CacheWant<GameObjects> objects(w);
    for (const Wanted& x : wanted) {
        switch (x.kind) {
            case EntityKind::Player:
            case EntityKind::Unit:
            case EntityKind::Corpse:
                // Players, units and corpses share the creature cache, so a player and a unit with
                // the same display id share one record. These are built without a collider, game
                // objects with one.
                creatures.want(x.display, builder, false, "creature display", [&](const auto& c, uint32_t id) {
                    return builder.new_creature(c, id);
                });
                break;
            case EntityKind::GameObject:
                objects.want(x.display, builder, true, "gameobject display", [&](const auto& c, uint32_t id) {
                    return builder.new_gameobject(c, id);
                });
                break;
            // Other kinds may carry a display id too, but they get no record.
            default: break;
        }
    }
    // Skeleton records are made from the character creation catalog, so without it the bones list
    // waits.
    if (const auto* create = w.res<CharCreate>()) {
        for (auto [race, sex] : bones) {
            auto* cache = w.res_mut_untracked<corpse::BonesModels>();
            if (!cache) break;
            auto it = cache->models.find({race, sex});
            if (it != cache->models.end() && !it->second.pending()) continue;
            // Fetched again with tracking, now that a record is about to be made or built.
            cache = w.res_mut<corpse::BonesModels>();
            builder.ensure_bones(*cache, create->catalog, race, sex);
            // Relies on ensure_bones leaving an entry for this pair, since at() throws when there
            // is none. Any other DisplayBuilder must keep to this as well.
            auto& d = cache->models.at({race, sex});
            if (d.pending()) builder.build(d, false, fmt::format("bones display {}/{}", race, sex));
        }
    }
    // Tested untracked, then fetched with tracking for the work itself; the effect and glow caches
    // below follow the same pattern.
    if (auto* items = w.res_mut_untracked<ItemDisplays>(); items && any_pending(items->models))
        finish_pending(w.res_mut<ItemDisplays>()->models, builder, "item display");
    if (auto* fx = w.res_mut_untracked<SpellFx>(); fx && any_pending(fx->models))
        finish_pending(w.res_mut<SpellFx>()->models, builder, "effect model");
    if (auto* glows = w.res_mut_untracked<ItemGlows>(); glows && any_pending(glows->models))
        finish_pending(w.res_mut<ItemGlows>()->models, builder, "glow model");
}

// The builder lives for one call, so its pointers into the world's stores are fetched anew each
// time.
void update_display_models(engine::World& world) {
    ServerBuilder builder(world);
    update_display_models_with(world, builder);
}

// Gives newly added objects the current clock time, or 0 when there is no clock. An entity that
// already has a stamp keeps it.
void stamp_arrivals(engine::World& world) {
    const auto* time = world.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    std::vector<engine::Entity> fresh;
    for (auto [e] : world.query<engine::Entity, engine::Added<net::NetEntity>, engine::Without<Arrival>>())
        fresh.push_back(e);
    // Inserted after the query has ended, because adding a component changes the storage the query
    // walks.
    for (engine::Entity e : fresh) world.insert(e, Arrival{now});
}

// The skins and bones caches are required, while the others are skipped when absent.
void evict_display_caches(engine::MessageReader<quarnel_world::terrain::MapChange> changes,
                          engine::ResMut<skin_composite::SkinComposites> skins, engine::ResMut<corpse::BonesModels> bones,
                          engine::Option<engine::ResMut<SpellFx>> fx, engine::Option<engine::ResMut<Creatures>> creatures,
                          engine::Option<engine::ResMut<GameObjects>> objects,
                          engine::Option<engine::ResMut<ItemDisplays>> items,
                          engine::Option<engine::ResMut<ItemGlows>> glows) {
    // Every unread change is consumed at once: two in one frame are one eviction.
    if (changes.read().empty()) return;
    // Logged before the clearing, so the counts are those of the entries about to go; an absent
    // cache counts as 0.
    engine::log::info(kLog, "display caches evicted: {} creature / {} go / {} item / {} fx / {} glow models, {} skins",
                      creatures ? (*creatures)->displays.size() : 0, objects ? (*objects)->displays.size() : 0,
                      items ? (*items)->models.size() : 0, fx ? (*fx)->models.size() : 0,
                      glows ? (*glows)->models.size() : 0, skins->images.size());
    skins->clear();
    if (fx) (*fx)->models.clear();
    // Creature and game object records that are still wanted are made anew by CacheWant::want on
    // the next selection pass that is ready.
    if (creatures) (*creatures)->displays.clear();
    if (objects) (*objects)->displays.clear();
    if (items) (*items)->models.clear();
    if (glows) (*glows)->models.clear();
    bones->models.clear();
}

// Drops skin images through the art scope and reports the result to the census. The live count is
// refreshed even when no scoping took place.
void scope_entity_art(engine::World& w) {
    auto* skins = w.res_mut_untracked<skin_composite::SkinComposites>();
    if (!skins) return;
    const auto* state = w.res<quarnel_world::terrain::ArtScopeState>();
    auto* census = w.res_mut_untracked<quarnel_world::terrain::ArtCensus>();
    // The same index picks the skin slot in both census arrays and the name in kArtTags, so the
    // three must stay in step.
    constexpr size_t kSkinTag = 2;
    size_t dropped = 0;
    // Scoping needs a known focus, a tick and a positive radius; a radius of 0 keeps everything.
    if (state && state->known && state->tick && state->radius > 0) {
        const size_t before = skins->images.size();
        skins->images.scope(state->focus, state->now, state->radius);
        dropped = before - skins->images.size();
    }
    if (census) {
        // The live count is overwritten while the dropped count adds up: going from 40 images to
        // 33 and later from 33 to 30 leaves 30 live and 10 dropped.
        census->live[kSkinTag] = skins->images.size();
        census->dropped[kSkinTag] += dropped;
    }
    if (dropped > 0)
        engine::log::debug(kLog, "art-scope: dropped {} {} entries beyond {:.0f} yd ({} live)", dropped,
                           quarnel_world::terrain::kArtTags[kSkinTag], state->radius, skins->images.size());
}

}  // namespace quarnel_app::entities::selection
