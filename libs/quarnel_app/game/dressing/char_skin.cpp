/*
 * Works out how a character looks, obtains its body image and builds the geoset inputs and
 * materials its model parts are drawn with. A look comes from the model's extra record or, failing
 * that, from the network fields of a player or corpse; look and body items then form a key. A
 * baked look loads its image by name, while a composite one goes through the SkinComposites the
 * callers share, painted on the pool or in place. Pending from body_atlas means asking again
 * later; forced_body_atlas settles the matter within the call. The materials come last, since they
 * take the resulting handle.
 */
#include "quarnel_app/game/dressing/char_skin.hpp"


#include "engine/assets/server.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::dressing {

namespace {

namespace sections = quarnel_formats::characters::sections;
namespace geo = quarnel_formats::characters::geosets;
using net::EntityKind;

std::string lowered_path(std::string_view p) {
    std::string out(p);
    for (char& c : out) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// Reduces a display row to what the composition plan reads. The copy stops at the shorter of the
// two texture lists, and an absent texture becomes an empty string. Geoset groups 0 and 2 are kept
// as "non-zero" flags; equip_geosets takes the numbers themselves from the row.
sections::ItemLook item_look(const quarnel_formats::items::ItemDisplay& row) {
    sections::ItemLook l;
    for (size_t i = 0; i < l.region_textures.size() && i < row.body_textures.size(); ++i)
        l.region_textures[i] = row.body_textures[i].value_or("");
    l.geoset_group0 = row.geoset_groups[0] != 0;
    l.geoset_group2 = row.geoset_groups[2] != 0;
    l.flags = row.flags;
    return l;
}

}  // namespace

// The model's extra record wins whatever the entity's kind, and needs no store. Without it the
// model must be a character and the store present, and players and corpses alone get a look.
std::optional<CharLook> resolve_char_look(const net::NetEntity& ne, const entities::display::DisplayModel* model,
                                          const net::ObjectStore* store) {
    if (!model) return std::nullopt;
    if (const auto& x = model->extra) {
        CharLook l;
        // An empty bake name counts as none, so such a record is composited from its face instead
        // of loaded.
        if (x->bake_name && !x->bake_name->empty()) l.skin = CharLook::Baked{*x->bake_name};
        else l.skin = CharLook::Composite{x->face_type};
        l.race = x->race, l.gender = x->sex, l.skin_color = x->skin_color, l.hair_style = x->hair_style,
        l.hair_color = x->hair_color, l.facial_hair = x->facial_hair;
        return l;
    }
    if (!model->is_character || !store) return std::nullopt;
    const auto& f = store->fields;
    if (ne.kind == EntityKind::Player) {
        const auto race = f.unit_race(), gender = f.unit_gender();
        // Race and gender are required, because 0 would be a wrong answer for them; the remaining
        // fields fall back to 0.
        if (!race || !gender) return std::nullopt;
        CharLook l;
        l.skin = CharLook::Composite{f.player_face().value_or(0)};
        l.race = *race, l.gender = *gender, l.skin_color = f.player_skin().value_or(0),
        l.hair_style = f.player_hair_style().value_or(0), l.hair_color = f.player_hair_color().value_or(0),
        l.facial_hair = f.player_facial_hair().value_or(0);
        return l;
    }
    if (ne.kind == EntityKind::Corpse) {
        const auto look = entities::corpse::corpse_char_look(&f);
        if (!look) return std::nullopt;
        CharLook l;
        // The corpse look is positional: race, gender, skin colour, face, hair style, hair colour,
        // facial hair.
        l.race = (*look)[0], l.gender = (*look)[1], l.skin_color = (*look)[2];
        l.skin = CharLook::Composite{(*look)[3]};
        l.hair_style = (*look)[4], l.hair_color = (*look)[5], l.facial_hair = (*look)[6];
        return l;
    }
    return std::nullopt;
}

WornEquip resolve_worn_equip(const net::NetEntity& ne, const Equipment* equipment,
                             const entities::display::DisplayModel* model) {
    if (ne.kind == EntityKind::Player || ne.kind == EntityKind::Corpse) return equipment ? equipment->worn : WornEquip{};
    if (ne.kind == EntityKind::Unit && model && model->extra) {
        // The extra record lists helm, shoulders, then the eight body slots.
        WornEquip w;
        // Body slot 0 reads entry 2 and slot 7 reads entry 9. Entry 1, the shoulders, is not
        // carried over.
        for (size_t i = 0; i < 8; ++i) w.body[i] = model->extra->equipment[2 + i];
        w.helm = model->extra->equipment[0];
        return w;
    }
    return {};
}

bool shared_skin_probe() {
    static const bool on = quarnel_app::switches::probe_shared_skin.present();
    return on;
}

// The key has to hold everything that changes the painted image, since characters with equal keys
// share one composite. A new input to the plan therefore belongs here too. Baked looks have no
// key.
std::optional<SkinKey> skin_key(const CharLook& look, const std::array<uint32_t, 8>& body,
                                const std::optional<GuildEmblem>& emblem, bool tabard_preview) {
    const auto* c = std::get_if<CharLook::Composite>(&look.skin);
    if (!c) return std::nullopt;
    SkinKey k;
    // With the probe on, each composite look gets this same key, whatever its items or emblem, so
    // they all resolve to one image.
    if (shared_skin_probe()) {
        k.race = 1;
        return k;
    }
    k.equipment = body;
    if (emblem)
        k.emblem = std::array<uint32_t, 5>{uint32_t(emblem->emblem_style), uint32_t(emblem->emblem_color),
                                           uint32_t(emblem->border_style), uint32_t(emblem->border_color),
                                           uint32_t(emblem->background_color)};
    // The preview flag is part of the key, so a tabard preview does not share an image with the
    // same character outside it.
    k.emblem_flag = tabard_preview ? 1 : 0;
    k.race = look.race, k.sex = look.gender, k.skin = look.skin_color, k.face = c->face,
    k.facial_hair = look.facial_hair, k.hair_style = look.hair_style, k.hair_colour = look.hair_color;
    return k;
}

std::string baked_npc_url(std::string_view name) { return "mpq://textures/bakednpctextures/" + lowered_path(name); }

// Slots keep their positions. An id of 0, an id the catalog lacks or a null catalog leaves the
// slot at its default look.
sections::Equipment body_item_looks(const SkinKey& key, const quarnel_formats::items::ItemDisplayCatalog* items) {
    sections::Equipment eq{};
    for (size_t i = 0; i < eq.size() && i < key.equipment.size(); ++i) {
        const auto* row = items && key.equipment[i] != 0 ? items->get(key.equipment[i]) : nullptr;
        if (row) eq[i] = item_look(*row);
    }
    return eq;
}

namespace {

// The composition plan of a key that no job is painting and no cache entry answers.
std::optional<sections::CompositePlan> plan_of(const SkinKey& key, const SkinInputs& in) {
    // Needs in.sections to be non-null; both callers have checked it before they get here.
    const sections::CharacterLook look{key.race, key.sex, key.skin, key.face, key.facial_hair, key.hair_style,
                                       key.hair_colour};
    std::optional<sections::GuildEmblem> emblem;
    // Undoes the unsigned cast made in skin_key: a style of -1 is held in the key as 4294967295
    // and comes back as -1.
    if (key.emblem)
        emblem = sections::GuildEmblem{int32_t((*key.emblem)[0]), int32_t((*key.emblem)[1]), int32_t((*key.emblem)[2]),
                                       int32_t((*key.emblem)[3]), int32_t((*key.emblem)[4])};
    return in.sections->sections.composite_plan(look, body_item_looks(key, in.items), emblem, key.emblem_flag != 0);
}

// Paints the key's composite here and stores it; without an image store nothing is kept.
std::optional<engine::Handle<engine::Image>> paint_inline(const SkinKey& key, std::optional<sections::CompositePlan> plan,
                                                          const SkinInputs& in) {
    std::optional<quarnel_formats::BlpMipChain> chain;
    // Without a plan the chain stays empty and is still passed to install, so a key that cannot be
    // composed takes the same route as one that can.
    if (plan) chain = entities::skin_composite::work(entities::skin_composite::SkinJob{std::move(*plan), in.sections->chain});
    if (!in.images) return std::nullopt;
    return in.composites->install(key, std::move(chain), *in.images);
}

}  // namespace

// The pointer leads into the world's resource, so it is good only while that resource stays in
// place. Null, handed on in SkinInputs, makes body_atlas work inline.
engine::TaskPool* skin_pool(engine::World& w) {
    auto* pools = w.res_mut_untracked<engine::TaskPools>();
    return pools ? &pools->async_compute : nullptr;
}

Atlas body_atlas(const CharLook& look, const std::optional<SkinKey>& key, const SkinInputs& in) {
    if (const auto* baked = std::get_if<CharLook::Baked>(&look.skin)) {
        // A baked look needs the server alone; key, sections and composites are not consulted for
        // it.
        if (!in.server) return {};
        return {Atlas::State::Ready, in.server->load<engine::Image>(baked_npc_url(baked->name))};
    }
    if (!in.sections || !key || !in.composites) return {};
    namespace sc = entities::skin_composite;
    if (!in.pool) {
        // No pool: the job runs inline, so the answer is never "not yet".
        if (auto cached = in.composites->images.fetch(*key))
            return *cached ? Atlas{Atlas::State::Ready, *cached} : Atlas{};
        // A job for this key may already be under way, so it is completed through
        // forced_body_atlas instead of being painted a second time.
        if (in.composites->running.contains(*key)) return {Atlas::State::Ready, forced_body_atlas(look, key, in)};
        auto h = paint_inline(*key, plan_of(*key, in), in);
        return h ? Atlas{Atlas::State::Ready, h} : Atlas{};
    }
    const sc::BodyAtlas a = sc::body_atlas(*in.composites, *in.pool, in.sections->sections, in.sections->chain, *key,
                                           body_item_looks(*key, in.items));
    switch (a.state) {
        case sc::BodyAtlas::State::Ready: return {Atlas::State::Ready, a.image};
        // The caller has to ask again with the same key; a changed key would be a different
        // composite.
        case sc::BodyAtlas::State::NotYet: return {Atlas::State::Pending, std::nullopt};
        case sc::BodyAtlas::State::NoImage: break;
    }
    return {};
}

std::optional<engine::Handle<engine::Image>> forced_body_atlas(const CharLook& look, const std::optional<SkinKey>& key,
                                                               const SkinInputs& in) {
    // This cannot recurse further: body_atlas answers baked looks in its first branch and calls
    // back here only for composite ones.
    if (std::holds_alternative<CharLook::Baked>(look.skin)) return body_atlas(look, key, in).image;
    if (!in.sections || !key || !in.composites) return std::nullopt;
    auto& c = *in.composites;
    // An entry that records "no image" is returned as nullopt here, without another attempt at
    // painting.
    if (auto cached = c.images.fetch(*key)) return *cached;
    // A queued job that has not started is painted here; one a thread is painting is waited for.
    if (auto done = c.take_and_finish(*key)) {
        if (!in.images) return std::nullopt;
        return c.install(*key, std::move(*done), *in.images);
    }
    return paint_inline(*key, plan_of(*key, in), in);
}

geo::EquipGeosets equip_geosets(const quarnel_formats::items::ItemDisplayCatalog* items,
                                const std::array<uint32_t, 8>& body, uint32_t cape, uint32_t helm,
                                bool tabard_preview) {
    geo::EquipGeosets g;
    // Set before the catalog check, so the preview flag survives a missing catalog.
    g.tabard_geoset = tabard_preview;
    if (!items) return g;
    sections::Equipment worn{};
    for (size_t i = 0; i < 8; ++i) {
        const auto* row = body[i] != 0 ? items->get(body[i]) : nullptr;
        if (!row) continue;
        // The leading true marks the slot as filled. A slot skipped above keeps its default, even
        // when its id was non-zero but unknown.
        g.slots[i] = {true, row->geoset_groups[0], row->geoset_groups[1], row->geoset_groups[2]};
        worn[i] = item_look(*row);
    }
    // Has to follow the loop, because it judges the body slots together. Cape and helm are not
    // part of that set.
    g.forearm_dressed = sections::forearm_dressed(worn);
    if (const auto* row = cape != 0 ? items->get(cape) : nullptr) {
        g.cloak_present = true;
        g.cloak_geoset_group0 = row->geoset_groups[0];
    }
    // A helm row without a left model does not count as a helmet, so its visibility values are
    // left out as well.
    if (const auto* row = helm != 0 ? items->get(helm) : nullptr; row && row->left_model) {
        g.helmet_present = true;
        g.helmet_vis_male = row->helm_geoset_male;
        g.helmet_vis_female = row->helm_geoset_female;
    }
    return g;
}

namespace {

std::optional<MaterialSet> set_of(quarnel_world::model_mat::M2BatchMaterials& m, engine::Handle<engine::Image> image,
                                  uint8_t blend, bool two_sided) {
    auto v = m.char_variants(image, quarnel_world::model_mat::blend_class_of(blend), two_sided);
    if (!v) return std::nullopt;
    // The initialiser is positional, so its order must match the member order of MaterialSet.
    return MaterialSet{v->base, v->matte, v->interior, v->interior_blend, v->blend, v->prefill};
}

// Without alt, either variant matches; with it, skin_alt is compared as zero or non-zero. The
// pointer refers into parts and lasts only as long as that vector is unchanged.
const EntityPart* first_of(const std::vector<EntityPart>& parts, uint8_t slot, std::optional<bool> alt = std::nullopt) {
    for (const auto& p : parts)
        if (skin_slot(p) == slot && (!alt || (skin_alt(p) != 0) == *alt)) return &p;
    return nullptr;
}

}  // namespace

// The index into sets is a fixed contract: 0 and 1 body, 2 hair, 3 cape, 4 and 5 skin extra. In
// the two pairs the higher index is the two-sided one. A set stays empty when its texture, its
// part or its material variants are missing.
CharSkinMaterials build_char_skin_materials(const CharLook& look, std::optional<engine::Handle<engine::Image>> atlas,
                                            uint32_t cape, const quarnel_formats::items::ItemDisplayCatalog* items,
                                            const entities::SkinSections* s, const std::vector<EntityPart>& parts,
                                            engine::AssetServer& server,
                                            quarnel_world::model_mat::M2BatchMaterials* materials) {
    CharSkinMaterials out;
    if (!s || !materials) return out;
    if (atlas) {
        out.sets[0] = set_of(*materials, *atlas, 0, false);
        out.sets[1] = set_of(*materials, *atlas, 0, true);
    }
    // There is one hair set, so the first part in slot 1 decides blend and sidedness: with hair
    // parts of blend 1 and then 2, the set is built with 1.
    if (auto hair = s->sections.hair_mesh_texture(look.race, look.gender, look.hair_style, look.hair_color))
        if (const auto* p = first_of(parts, 1))
            out.sets[2] = set_of(*materials, server.load<engine::Image>("mpq://" + lowered_path(*hair)), blend_mode(*p),
                                 skin_alt(*p) != 0);
    if (const auto* row = cape != 0 && items ? items->get(cape) : nullptr; row && row->left_texture)
        if (const auto* p = first_of(parts, 2))
            out.sets[3] = set_of(*materials,
                                 server.load<engine::Image>("mpq://item/objectcomponents/cape/" +
                                                            lowered_path(*row->left_texture) + ".blp"),
                                 blend_mode(*p), skin_alt(*p) != 0);
    if (auto extra = s->sections.skin_extra_texture(look.race, look.gender, look.skin_color)) {
        // One image serves both sets. Each takes its blend from the first slot 3 part of its own
        // sidedness, so the two may differ, and a model with single-sided parts alone fills just
        // set 4.
        const auto image = server.load<engine::Image>("mpq://" + lowered_path(*extra));
        if (const auto* p = first_of(parts, 3, false)) out.sets[4] = set_of(*materials, image, blend_mode(*p), false);
        if (const auto* p = first_of(parts, 3, true)) out.sets[5] = set_of(*materials, image, blend_mode(*p), true);
    }
    return out;
}

}  // namespace quarnel_app::dressing
