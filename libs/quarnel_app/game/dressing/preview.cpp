/*
 * Turns a wanted look into drawable lists and writes them to the records the booths draw from.
 * Each of the three build functions compares the look wanted now with the one it last built, and
 * returns at once when they match and the build is finished. Otherwise it gathers parts, riders,
 * billboards and emitters, the two character previews through assemble and the pet straight from
 * its model. While something is still loading it returns without touching the bake, so the
 * previous picture stays and the next call tries again. The bake is therefore replaced in one go,
 * with a raised revision, after everything needed has settled.
 */
#include "quarnel_app/game/dressing/preview.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/model_mat/batch.hpp"

namespace quarnel_app::dressing {

namespace glue_booth = portrait::glue_booth;
namespace dressup = portrait::dressup;
using dressup::DressUpBake;
using dressup::DressUpLook;
using dressup::DressUpPreview;
using glue_booth::CreateLook;
using glue_booth::GhostLook;
using glue_booth::GlueLook;
using glue_booth::GluePetBake;
using glue_booth::GluePreview;
using glue_booth::GluePreviewBake;
using glue_booth::NoLook;
using glue_booth::SelectLook;

namespace {

using entities::display::DisplayModel;

// Bits of PreviewLook::flags. Flags of 0x2400, for example, hide the helm and ask for the ghost
// but leave the cloak shown, since 0x2400 & 0x800 is 0. The two hiding bits are read in assemble,
// the ghost bit in build_glue_preview.
constexpr uint32_t kHelmHidden = 0x400, kCloakHidden = 0x800, kGhost = 0x2000;
constexpr uint32_t kGhostKit = 989;

// One item model to hang on the body. The attachment is an id looked up among the body's
// attachments, and 0 is a valid id there, not a mark for none. The visual stays 0 until assemble
// has read the item's row, and then selects the glow effects.
struct Want {
    uint32_t display = 0, visual = 0;
    uint16_t attachment = 0;
    ItemModelKind kind{};
};

// A model that is done: loaded with its parts, or failed (settled, drawn as nothing).
bool settled(const DisplayModel* m) { return m && !m->pending(); }

// A part's own blended twin and its depth pre-fill (the entity variants are matte, interior,
// interior blend, blend, pre-fill). The booth draws `blend` in place of the material while the
// model is faded, so it must be the alpha-blended twin (a set's fifth handle); the third is the
// opaque interior-lit material and would draw a ghost solid. The records carry no other faded
// material: `blend` is it.
std::optional<MaterialHandle> own_blend(const EntityPart& p) { return p.variants[3]; }
std::optional<MaterialHandle> own_prefill(const EntityPart& p) { return p.variants[4]; }

// With duplicate ids the first entry in the list wins. The pointer leads into the model's own
// list, so it must not outlive that model.
const quarnel_assets::model::ModelAttachment* first_attachment(const DisplayModel& m, uint16_t id) {
    for (const auto& a : m.attachments)
        if (a.id == id) return &a;
    return nullptr;
}

// The parts of an item or effect model as riders and billboards on a body bone.
void hang(const DisplayModel& m, glm::vec3 offset, uint16_t joint, Assembled& out) {
    // A model without parts adds no meshes but can still add its emitters below. A billboard's
    // pivot is folded into its offset, because its record has a single position: an offset of (0,
    // 0, 1) and a pivot of (0, 1, 0) give (0, 1, 1).
    if (m.parts)
        for (const auto& p : *m.parts) {
            if (p.billboard)
                out.billboards.push_back({p.mesh, p.material, own_blend(p), own_prefill(p), offset + p.billboard->pivot,
                                          joint, uint8_t(p.billboard->kind)});
            else
                out.riders.push_back({p.mesh, p.material, own_blend(p), own_prefill(p), offset, joint});
        }
    if (!m.emitters.empty()) out.effects.push_back({m.emitters, offset, joint});
}

// Empties a bake but carries its revision on: a bake at revision 7 comes back empty at revision 8.
// Assigning a fresh record alone would throw the count back to its starting value, and a later
// build could then repeat a number already used for other contents.
template <class Bake>
void clear_bake(Bake& b) {
    const uint64_t revision = b.revision + 1;
    b = Bake{};
    b.revision = revision;
}

struct GhostArm {
    Assembled lists;
    GhostLook look;
};

// The ghost look and its kit's effect models on the body; `loading` when one still loads.
std::optional<GhostArm> ghost_arm(engine::World& w, const DisplayModel& body, bool& loading) {
    const auto* visuals = w.res<creature_anim::spell_visual::SpellVisuals>();
    auto* fx = w.res_mut_untracked<entities::SpellFx>();
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    if (!visuals || !fx) return std::nullopt;
    const auto* kit = visuals->catalog.kit(kGhostKit);
    if (!kit) return std::nullopt;
    const auto look = ghost_look(*kit);
    if (!look) return std::nullopt;
    GhostArm arm{{}, *look};
    for (const auto& e : kit->attached_effects()) {
        if (e.attachment < 0) continue;
        const std::string* path = visuals->catalog.effect_path(e.effect);
        if (!path) continue;
        const auto* at = first_attachment(body, uint16_t(e.attachment));
        if (!at) continue;
        auto it = fx->models.find(*path);
        // The first request for an effect puts a pending shell into the shared model map and
        // starts its load. Later calls find that entry by path, so the load is not started again
        // on each attempt.
        if (it == fx->models.end()) {
            if (!server) continue;
            DisplayModel d = entities::display::empty_shell();
            d.handle.h = server->load<entities::display::M2Model>(quarnel_assets::m2_url(*path));
            it = w.res_mut<entities::SpellFx>()->models.emplace(*path, std::move(d)).first;
        }
        // The loop goes on after a pending model rather than returning, so the remaining effects
        // are requested in the same pass and load side by side.
        if (it->second.pending()) {
            loading = true;
            continue;
        }
        hang(it->second, at->offset, at->joint, arm.lists);
    }
    return arm;
}

// Null stands for both an unknown display and one still loading. assemble and build_glue_pet treat
// the two alike, as not ready yet, and leave their build open for another try.
const DisplayModel* loaded_creature(const entities::Creatures& c, uint32_t display) {
    auto it = c.displays.find(display);
    return it != c.displays.end() && !it->second.pending() ? &it->second : nullptr;
}

}  // namespace

// Several types share a slot: 5 and 20 give 4; 13, 17 and 21 give 15; 14, 22 and 23 give 16; 15,
// 25 and 26 give 17. The slot alone thus loses information, which is why the type is stored beside
// the display: assemble needs it to choose the attachment and the model kind.
std::optional<uint8_t> outfit_slot(uint32_t t) {
    switch (t) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case 8: return 7;
        case 9: return 8;
        case 10: return 9;
        case 13: return 15;
        case 14: return 16;
        case 15: return 17;
        case 16: return 14;
        case 17: return 15;
        case 19: return 18;
        case 20: return 4;
        case 21: return 15;
        case 22: return 16;
        case 23: return 16;
        case 25: return 17;
        case 26: return 17;
        default: return std::nullopt;
    }
}

// When two outfit items map to one slot the later one wins, so types 13 and 17 in that order leave
// the second in slot 15. Items without a slot are dropped. Types that do have a slot are at most
// 26, so the clamp to 255 does not alter them.
EquipSlots outfit_equipment(const std::vector<std::pair<uint32_t, uint32_t>>& outfit) {
    EquipSlots e{};
    for (const auto& [display, type] : outfit)
        if (auto s = outfit_slot(type)) e[*s] = {display, uint8_t(std::min<uint32_t>(type, 255))};
    return e;
}

std::array<uint8_t, 3> ghost_tint(float colour) {
    // The negated comparison also catches NaN, which becomes 0 along with zero and negative
    // values; converting such a float straight to an unsigned integer would be undefined. As an
    // example, 16744448.0 is 0xFF8000 and gives {255, 128, 0}.
    const double r = std::round(double(colour));
    const uint32_t v = !(r > 0) ? 0u : r > 16777215.0 ? 16777215u : uint32_t(r);
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

std::optional<GhostLook> ghost_look(const quarnel_formats::spell_visual::VisualKit& kit) {
    std::optional<std::array<uint8_t, 3>> tint;
    float alpha = 1.0f;
    // Empty entries are skipped, and when a kind occurs twice the later one wins. Kind 1 supplies
    // the tint and kind 14 the alpha, which is taken as it stands, without clamping.
    for (const auto& p : kit.procs) {
        if (!p) continue;
        if (p->kind == 1) tint = ghost_tint(p->params[0]);
        else if (p->kind == 14) alpha = p->params[0];
    }
    if (!tint) return std::nullopt;
    return GhostLook{alpha, *tint};
}

std::optional<Assembled> assemble(engine::World& w, const PreviewLook& look) {
    const auto* creatures = w.res<entities::Creatures>();
    if (!creatures) return std::nullopt;
    const DisplayModel* body = loaded_creature(*creatures, look.display);
    if (!body) return std::nullopt;
    std::array<uint32_t, 8> armour{};
    // The equipment slots that feed the body texture and the geosets, in the order armour[] is
    // handed to equip_geosets and skin_key: armour[0] is slot 3 and armour[7] is slot 18. Head,
    // shoulder, cloak and hand slots are handled separately below.
    constexpr std::array<uint8_t, 8> kArmour{3, 4, 5, 6, 7, 8, 9, 18};
    for (size_t i = 0; i < 8; ++i) armour[i] = look.equipment[kArmour[i]].first;
    // A hidden cloak or helm is turned into display 0 here, before anything uses it. The geosets,
    // the cloak material and the helm model thus all see the slot as empty and cannot disagree.
    const uint32_t cloak = look.flags & kCloakHidden ? 0 : look.equipment[14].first;
    const uint32_t helm = look.flags & kHelmHidden ? 0 : look.equipment[0].first;

    std::vector<Want> wants;
    if (helm) wants.push_back({helm, 0, 11, ItemModelKind::head(look.race, look.sex != 0)});
    // One shoulder display yields two models, the left one on attachment 6 and the right one on
    // attachment 5.
    if (const uint32_t s = look.equipment[2].first) {
        wants.push_back({s, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)});
        wants.push_back({s, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)});
    }
    if (const auto [d, t] = look.equipment[15]; d)
        wants.push_back({d, 0, 1, ItemModelKind::of(t == 14 ? ItemModelKind::Shield : ItemModelKind::Weapon)});
    // Type 14 changes both the model kind and the place: in slot 16 it hangs on attachment 0,
    // while other items there go to attachment 2. In slot 17, type 15 goes to attachment 2 and the
    // other types to attachment 1.
    if (const auto [d, t] = look.equipment[16]; d)
        wants.push_back({d, 0, uint16_t(t == 14 ? 0 : 2), ItemModelKind::of(t == 14 ? ItemModelKind::Shield : ItemModelKind::Weapon)});
    if (const auto [d, t] = look.equipment[17]; d && look.show_ranged)
        wants.push_back({d, 0, uint16_t(t == 15 ? 2 : 1), ItemModelKind::of(ItemModelKind::Weapon)});
    Assembled out;
    // The hand flags follow what is worn, not which models turn out to be drawable, so a weapon
    // whose load failed still counts as held. A type 14 item in slot 16 hangs on attachment 0 and
    // sets neither flag.
    for (const Want& x : wants) {
        out.right_hand = out.right_hand || x.attachment == 1;
        out.left_hand = out.left_hand || x.attachment == 2;
    }

    auto* items = w.res_mut_untracked<entities::ItemDisplays>();
    auto* glows = w.res_mut_untracked<entities::ItemGlows>();
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    if (items) {
        // All item and glow models are requested in this loop before the next one may return
        // early. With both in one loop, each missing model would hold back the request for the one
        // after it, and the loads would run one after another.
        for (Want& x : wants) {
            if (!server) break;
            ensure_item_model(*items, x.display, x.kind, *server);
            if (glows && (x.kind.variant == ItemModelKind::Weapon || x.kind.variant == ItemModelKind::Shield)) {
                const auto* row = items->catalog.get(x.display);
                x.visual = row ? row->item_visual : 0;
                ensure_glow_models(*glows, x.visual, *server);
            }
        }
        // A failed item model passes this check, while one that was never requested does not. A
        // glow model must be in the map and no longer pending. Returning here leaves nothing half
        // done, as the lists for the bake are filled further down.
        for (const Want& x : wants) {
            if (!settled(item_model(*items, x.display, x.kind))) return std::nullopt;
            if (const auto* paths = glows ? glows->catalog.effects(x.visual) : nullptr)
                for (const auto& p : *paths) {
                    if (!p) continue;
                    auto it = glows->models.find(*p);
                    if (it == glows->models.end() || it->second.pending()) return std::nullopt;
                }
        }
    }

    const auto eg = equip_geosets(items ? &items->catalog : nullptr, armour, cloak, helm, false);
    std::optional<quarnel_formats::characters::geosets::VisibleGeosets> visible;
    // Without the Characters resource `visible` stays empty, and the filters below then let each
    // geoset through instead of hiding the body.
    if (const auto* ch = w.res<entities::Characters>())
        visible = ch->geosets.visible_geosets(look.race, look.sex, look.hair_style, look.facial_hair, eg);
    CharLook cl{CharLook::Composite{look.face}, look.race, look.sex, look.skin, look.hair_style, look.hair_colour,
                look.facial_hair};
    const auto key = skin_key(cl, armour, look.emblem, false);
    const auto* sections = w.res<entities::SkinSections>();
    SkinInputs in{sections, items ? &items->catalog : nullptr,
                  w.res_mut_untracked<entities::skin_composite::SkinComposites>(), server,
                  w.res_mut_untracked<engine::Assets<engine::Image>>(), skin_pool(w)};
    const auto atlas = forced_body_atlas(cl, key, in);
    auto materials = quarnel_world::model_mat::M2BatchMaterials::of(w);
    const CharSkinMaterials skins =
        server ? build_char_skin_materials(cl, atlas, cloak, items ? &items->catalog : nullptr, sections, *body->parts,
                                           *server, materials ? &*materials : nullptr)
               : CharSkinMaterials{};

    for (const auto& p : *body->parts) {
        if (visible && !visible->contains(p.geoset)) continue;
        if (p.billboard) continue;
        // The character skin's materials of the part: base, matte, interior, interior blend, blend, pre-fill.
        const MaterialSet* set = skin_set_of(p, &skins);
        // A skin set has the base material at index 0, so its blend and pre-fill sit at 4 and 5,
        // one higher than in a part's own variants, where own_blend and own_prefill read 3 and 4.
        // Parts without a skin set fall back to their own material and variants.
        out.parts.push_back({p.mesh, set ? *(*set)[0] : p.material, p.skinned_mesh, set ? (*set)[4] : own_blend(p),
                             set ? (*set)[5] : own_prefill(p), nullptr});
    }
    // Camera-facing parts of the body itself go by their own bone with a zero offset, unlike those
    // of items, which hang passes on with the attachment's joint and offset.
    for (const auto& p : *body->parts)
        if (p.billboard && (!visible || visible->contains(p.geoset)))
            out.billboards.push_back({p.mesh, p.material, own_blend(p), own_prefill(p), glm::vec3(0.0f),
                                      p.billboard->bone, uint8_t(p.billboard->kind)});

    if (items)
        for (const Want& x : wants) {
            const auto* at = first_attachment(*body, x.attachment);
            const auto* m = item_model(*items, x.display, x.kind);
            // Models of emitters alone still bring their effects.
            if (!at || !m || m->pending()) continue;
            hang(*m, at->offset, at->joint, out);
            const auto* paths = glows ? glows->catalog.effects(x.visual) : nullptr;
            if (!paths) continue;
            // Effect i sits on the item's own attachment point i, and points the item lacks are
            // skipped. Its offset is the sum of both steps: an item at (0, 0, 1) with a local
            // point at (0, 0, 0.5) places the glow at (0, 0, 1.5) on the same body joint.
            for (uint16_t i = 0; i < 5; ++i) {
                if (!(*paths)[i]) continue;
                const auto local = attachment_point(*m, i);
                auto it = glows->models.find(*(*paths)[i]);
                if (!local || it == glows->models.end() || it->second.pending()) continue;
                hang(it->second, at->offset + *local, at->joint, out);
            }
        }
    return out;
}

namespace {

// What a preview keeps between frames: the look it last built, and whether that build is done.
template <class Look>
struct PreviewState {
    std::optional<Look> look;
    bool built = false;
};

// The steps the look previews share: nothing to do while the look is unchanged and built, and a
// look taken away clears the bake. The state to build into, or null when nothing is left to do.
std::optional<GlueLook> look_of(const GluePreview& p) {
    if (std::holds_alternative<NoLook>(p.look)) return std::nullopt;
    return p.look;
}
std::optional<DressUpLook> look_of(const DressUpPreview& p) { return p.look; }

// Null also comes back when the preview or bake resource is absent. A non-null result means that a
// look is wanted and not yet built, so callers may read it without checking again. They must set
// `built` once the bake is written or given up; until then each call hands the state out again.
template <class Look, class Preview, class Bake>
PreviewState<Look>* preview_to_build(engine::World& w) {
    const auto* preview = w.res<Preview>();
    if (!preview || !w.res<Bake>()) return nullptr;
    if (!w.res<PreviewState<Look>>()) w.insert_resource(PreviewState<Look>{});
    auto* st = w.res_mut_untracked<PreviewState<Look>>();
    const std::optional<Look> wanted = look_of(*preview);
    // Both conditions are needed. A fresh state has no look and equals an absent wish, yet its
    // `built` is false, so the first run still goes on to the clearing step.
    if (st->built && st->look == wanted) return nullptr;
    st->look = wanted;
    st->built = false;
    if (!wanted) {
        // The bake is cleared only if it holds a look, so its revision does not rise when it was
        // already empty.
        if (w.res<Bake>()->look) clear_bake(*w.res_mut<Bake>());
        st->built = true;
        return nullptr;
    }
    return st;
}

}  // namespace

void build_glue_preview(engine::World& w) {
    auto* st = preview_to_build<GlueLook, GluePreview, GluePreviewBake>(w);
    if (!st) return;
    const auto* preview = w.res<GluePreview>();
    const auto* creatures = w.res<entities::Creatures>();
    const auto* create = w.res<entities::CharCreate>();
    if (!creatures || !create) return;
    const GlueLook look = preview->look;
    PreviewLook pl;
    bool ghost = false;
    if (const auto* s = std::get_if<SelectLook>(&look)) {
        for (size_t i = 0; i < s->items.size(); ++i)
            if (const auto& item = s->items[i]) pl.equipment[i] = {item->display, item->inventory_type};
        // The flags come from the select look alone. The create branch leaves them at 0, so its
        // helm and cloak are shown, and neither branch sets show_ranged, which keeps slot 17 out
        // of both.
        pl.flags = s->flags, pl.race = s->race, pl.sex = s->female ? 1 : 0;
        pl.skin = s->skin, pl.face = s->face, pl.hair_style = s->hair_style, pl.hair_colour = s->hair_color,
        pl.facial_hair = s->facial_hair;
        ghost = (s->flags & kGhost) != 0;
    } else {
        const auto& c = std::get<CreateLook>(look);
        std::vector<std::pair<uint32_t, uint32_t>> outfit;
        for (const auto& i : create->catalog.start_outfit(c.race, c.class_id, c.sex)) outfit.emplace_back(i.display_id, i.inv_type);
        pl.equipment = outfit_equipment(outfit);
        pl.race = c.race, pl.sex = c.sex, pl.skin = c.skin, pl.face = c.face, pl.hair_style = c.hair_style,
        pl.hair_colour = c.hair_color, pl.facial_hair = c.facial_hair;
    }
    const auto body = create->catalog.body_display(pl.race, pl.sex != 0);
    if (!body) {
        // A race and sex without a body display would not gain one by waiting, so the build is
        // closed and not tried again until the look changes.
        st->built = true;
        return;
    }
    pl.display = *body;
    auto out = assemble(w, pl);
    if (!out) return;
    std::optional<GhostLook> ghost_look_out;
    if (ghost) {
        bool loading = false;
        const DisplayModel* model = loaded_creature(*w.res<entities::Creatures>(), pl.display);
        auto arm = model ? ghost_arm(w, *model, loading) : std::nullopt;
        // The assembled lists are dropped here and gathered anew on the next call. Writing them
        // now would show the character without its ghost look first and change it a moment later.
        if (loading) return;
        if (arm) {
            out->riders.insert(out->riders.end(), arm->lists.riders.begin(), arm->lists.riders.end());
            out->billboards.insert(out->billboards.end(), arm->lists.billboards.begin(), arm->lists.billboards.end());
            out->effects.insert(out->effects.end(), arm->lists.effects.begin(), arm->lists.effects.end());
            ghost_look_out = arm->look;
        }
    }
    size_t emitters = 0;
    for (const auto& e : out->effects) emitters += e.emitters.size();
    // Logged before the lists are moved into the bake, since their sizes mean nothing afterwards.
    // The two hand flags are plain values and can still be read after the moves.
    engine::log::debug(kLog,
                       "glue preview: race {} sex {} display {} → {} parts, {} riders, {} camera-facing, {} effect "
                       "model(s) / {} emitter(s) ({})",
                       pl.race, pl.sex, pl.display, out->parts.size(), out->riders.size(), out->billboards.size(),
                       out->effects.size(), emitters, std::holds_alternative<SelectLook>(look) ? "select" : "create");
    auto* bake = w.res_mut<GluePreviewBake>();
    bake->parts = std::move(out->parts);
    bake->riders = std::move(out->riders);
    bake->effects = std::move(out->effects);
    bake->billboards = std::move(out->billboards);
    bake->revision += 1;
    bake->ghost = ghost_look_out;
    bake->look = look;
    bake->display = pl.display;
    bake->grips = glue_booth::grips_of(out->right_hand, out->left_hand);
    st->built = true;
}

void build_glue_pet(engine::World& w) {
    // The struct is local to this function, so the resource type belongs to it alone. The array
    // holds display, level and family in that order, and a change in any of them leads to a new
    // build.
    struct State {
        std::optional<std::array<uint32_t, 3>> pet;
        bool built = false;
    };
    const auto* preview = w.res<GluePreview>();
    if (!preview || !w.res<GluePetBake>()) return;
    if (!w.res<State>()) w.insert_resource(State{});
    auto* st = w.res_mut_untracked<State>();
    const auto* select = std::get_if<SelectLook>(&preview->look);
    if (select && select->pet_display != 0) {
        const std::array<uint32_t, 3> pet{select->pet_display, select->pet_level, select->pet_family};
        if (st->pet == pet && st->built) return;
        st->pet = pet;
        st->built = false;
        const auto* creatures = w.res<entities::Creatures>();
        const DisplayModel* m = creatures ? loaded_creature(*creatures, pet[0]) : nullptr;
        if (!m) return;
        GluePetBake next;
        // A pet whose model failed to load is settled: the bake shows nothing for it.
        if (m->parts)
            for (const auto& p : *m->parts) {
                if (p.billboard)
                    next.billboards.push_back({p.mesh, p.material, own_blend(p), own_prefill(p), glm::vec3(0.0f),
                                               p.billboard->bone, uint8_t(p.billboard->kind)});
                else
                    next.parts.push_back({p.mesh, p.material, p.skinned_mesh, own_blend(p), own_prefill(p),
                                          p.batch.alpha_track});
            }
        next.emitters = m->emitters;
        std::optional<float> scale;
        // The scale comes from the family table by family and level, then from the display's model
        // scale, and is 1 when neither has a value.
        if (const auto* fam = w.res<entities::PetFamilyTables>()) scale = fam->families.pet_scale(pet[2], pet[1]);
        if (!scale) scale = creatures->catalog.model_scale(pet[0]);
        next.scale = scale.value_or(1.0f);
        next.display = pet[0];
        engine::log::debug(kLog, "glue pet: display {} (family {} level {}) → {} parts, {} camera-facing, scale {:.3f}",
                           pet[0], pet[2], pet[1], next.parts.size(), next.billboards.size(), next.scale);
        auto* bake = w.res_mut<GluePetBake>();
        // The revision has to be taken from the old bake before the whole record is replaced, or
        // the count would be lost.
        next.revision = bake->revision + 1;
        *bake = std::move(next);
        st->built = true;
        return;
    }
    // Losing the pet reopens the build once. The next steps clear a bake that shows a pet and
    // close the build again, so later runs without a pet stop at the check below.
    if (st->pet) {
        st->pet.reset();
        st->built = false;
    }
    if (st->built) return;
    if (w.res<GluePetBake>()->display != 0) clear_bake(*w.res_mut<GluePetBake>());
    st->built = true;
}

void build_dressup_preview(engine::World& w) {
    auto* st = preview_to_build<DressUpLook, DressUpPreview, DressUpBake>(w);
    if (!st) return;
    const auto* preview = w.res<DressUpPreview>();
    if (!w.res<entities::Creatures>()) return;
    const DressUpLook look = *preview->look;
    // Filled by position, so the order must match the fields of PreviewLook. The trailing values
    // are all small integers, and swapping two of them would compile without complaint. The flags
    // are 0, so nothing is hidden, and show_ranged is true, so slot 17 is drawn.
    PreviewLook pl{look.emblem, look.display, look.items, 0, true, look.race, look.gender, look.skin, look.face,
                   look.hair_style, look.hair_color, look.facial_hair};
    auto out = assemble(w, pl);
    if (!out) return;
    engine::log::debug(kLog, "dressup preview: race {} sex {} display {} → {} parts, {} riders, {} camera-facing, {} effect model(s)",
                       look.race, look.gender, look.display, out->parts.size(), out->riders.size(),
                       out->billboards.size(), out->effects.size());
    auto* bake = w.res_mut<DressUpBake>();
    bake->parts = std::move(out->parts);
    bake->riders = std::move(out->riders);
    bake->effects = std::move(out->effects);
    bake->billboards = std::move(out->billboards);
    bake->revision += 1;
    bake->look = look;
    bake->display = look.display;
    bake->grips = glue_booth::grips_of(out->right_hand, out->left_hand);
    st->built = true;
}

}  // namespace quarnel_app::dressing
