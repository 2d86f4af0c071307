/*
 * Does the work behind one unit's resolution: decides whether it must run, reads fields and
 * templates into hands and worn displays, and fills the held slots. One fresh `HeldItems` passes
 * through the steps, each writing its own part: 0 to 2 for the hands, 3 for the helm, 4 and 5 for
 * the shoulders, 6 for the arrow and 7 for the quiver. What the last run left comes in as stored
 * components, so `store_held` has to be last: it overwrites the `Wielded` that `disarm_of`
 * compares against.
 */
#include "quarnel_app/game/dressing/equipment_steps.hpp"

#include <vector>

#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/game/ui_tabard/design.hpp"

namespace quarnel_app::dressing::equipment_steps {

namespace {

using creature_anim::ItemKind;
namespace items_msg = quarnel_protocol::messages::items;

constexpr uint32_t kDisarmedFlag = 0x200000;

// The few template facts the steps need, copied by value and narrowed to bytes where `Hand` keeps
// bytes, so no step holds on to the cache's own entry.
struct Template {
    uint32_t display = 0, inventory_type = 0;
    uint8_t sheath = 0, cls = 0, subclass = 0, material = 0;
};

// The worn set and the quiver ask by entry alone: an item GUID of 0.
std::optional<Template> template_of(const Ctx& c, uint32_t entry, uint64_t guid) {
    // None means no facts at present, whether the resource is missing or the template is not
    // there. `worn_equipment` tells a final "unknown" answer apart by asking
    // `template_answered_unknown`.
    if (!c.templates) return std::nullopt;
    const items_msg::ItemInfo* t = c.templates->template_of(entry, guid, c.commands);
    if (!t) return std::nullopt;
    return Template{t->display_info_id, t->inventory_type, uint8_t(t->sheath), uint8_t(t->class_), uint8_t(t->subclass),
                    uint8_t(t->material)};
}

void ensure(const Ctx& c, uint32_t display, ItemModelKind kind) {
    // Does nothing without the displays or the asset server. The callers fill their slot all the
    // same, so a held slot does not prove that its model was requested.
    if (c.items && c.server) ensure_item_model(*c.items, display, kind, *c.server);
}

bool weapon(const std::optional<Hand>& h) { return h && h->cls == creature_anim::kWeaponClass; }

// The resource changed since the calling system last ran.
template <class R>
bool resource_changed(const engine::World& w) {
    // A missing resource has no ticks and reads as unchanged, so a removal goes unnoticed here.
    // That is why `forced_run` also remembers whether the tabard design existed.
    const auto* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

}  // namespace

bool forced_run(engine::World& w, ResolveRevisions& rev, const items::Items* templates,
                const ui_guild::GuildState* guilds, const ui_tabard::TabardDesign* tabard) {
    // The reader is asked every run, so that each move forces one run and only one.
    const bool moved = rev.item_changes.moved(w);
    // An absent resource becomes none and not 0, so its arrival or loss differs from the record
    // even when its revision is 0.
    const std::optional<uint64_t> items_rev = templates ? std::optional(templates->cache.revision()) : std::nullopt;
    const std::optional<uint64_t> guilds_rev = guilds ? std::optional(guilds->identity_changes) : std::nullopt;
    bool forced = moved || !rev.ran || rev.items != items_rev || rev.guilds != guilds_rev;
    // These checks keep no state, so short-circuiting past them loses nothing, unlike the item
    // move reader, which was asked up front.
    forced = forced || resource_changed<entities::Creatures>(w) || resource_changed<entities::Enchants>(w) ||
             resource_changed<ui_tabard::TabardDesign>(w);
    // A design that goes away changes the own tabard as much as a new one.
    forced = forced || rev.tabard != (tabard != nullptr);
    // Recorded after all comparisons and on every run, forced or not. Written any earlier, the new
    // values would be compared with themselves and no change would ever be seen.
    rev.ran = true;
    rev.items = items_rev;
    rev.guilds = guilds_rev;
    rev.tabard = tabard != nullptr;
    return forced;
}

std::unordered_set<uint32_t> changed_stores(engine::World& w) {
    std::unordered_set<uint32_t> changed;
    // Takes in entities of every kind, corpses and items included. The caller only looks up the
    // indices of its own units.
    for (auto [e] : w.query<engine::Entity, engine::Changed<net::ObjectStore>>()) changed.insert(e.index);
    return changed;
}

UnitKey unit_key(const engine::World& w, engine::Entity e, const ObjectFields& f) {
    UnitKey k;
    k.sheath = f.unit_sheath_state().value_or(0);
    // The driver's state replaces the field's only once it knows one. Until then the field
    // decides, and an absent field counts as 0.
    if (const auto* d = w.get<creature_anim::AnimDriver>(e); d && d->sheath_known) k.sheath = d->sheath;
    k.visual_sheath = w.get<VisualSheath>(e);
    k.ammo = w.get<creature_anim::NockedAmmo>(e);
    // The key copies values, while the pointers in `UnitKey` serve this run only. A component read
    // by later steps but left out of the key does not cause a resolve by changing, so a new input
    // of that sort belongs here.
    k.key = ResolveKey{k.ammo ? std::optional(k.ammo->display) : std::nullopt,
                       k.visual_sheath ? std::optional(k.visual_sheath->hands) : std::nullopt,
                       w.has<creature_anim::NockLatch>(e), k.sheath};
    return k;
}

bool note_key(engine::World& w, engine::Entity e, const ResolveKey& key, bool must_run) {
    const auto* stored_key = w.get<ResolveKey>(e);
    // A unit with no stored key always resolves, which is how a newly seen one gets its first
    // components.
    if (!must_run && stored_key && *stored_key == key) return false;
    // The key is written only when it differs, even in a forced run, to leave its change tick
    // alone.
    if (!stored_key || !(*stored_key == key)) w.insert(e, key);
    return true;
}

Equipment worn_equipment(const Ctx& c, const ObjectFields& f, const ui_guild::GuildState* guilds,
                         const ui_tabard::TabardDesign* tabard, bool self) {
    Equipment eq;
    auto display_of = [&](uint8_t slot) -> uint32_t {
        const auto entry = f.player_visible_item_entry(slot);
        // An empty slot is a finished answer: display 0, with `complete` untouched. A missing
        // template also gives display 0 but marks the set incomplete. The template revision
        // compared in `forced_run` brings the unit back here later.
        if (!entry || *entry == 0) return 0;
        const auto t = template_of(c, *entry, 0);
        // A template the server said it does not have is no item: display 0, complete.
        if (!t && !(c.templates && c.templates->template_answered_unknown(*entry))) eq.complete = false;
        return t ? t->display : 0;
    };
    for (size_t i = 0; i < kBodySlots.size(); ++i) eq.worn.body[i] = display_of(kBodySlots[i]);
    eq.worn.cape = display_of(14);
    eq.worn.helm = display_of(0);
    // Hiding comes after the lookup, so the template of a hidden cloak or helm is still asked for
    // and still counts towards `complete`.
    if (f.player_hides_cloak()) eq.worn.cape = 0;
    if (f.player_hides_helm()) eq.worn.helm = 0;
    if (guilds) eq.worn.emblem = ui_guild::unit_guild_emblem(f, *guilds, c.commands);
    // Has to follow the guild emblem, because the edited design replaces it, and only on the
    // player's own character.
    if (tabard && tabard->design && self) {
        eq.worn.emblem = tabard->design;
        eq.worn.tabard_preview = true;
    }
    return eq;
}

Shape unit_shape(const Ctx& c, const net::NetEntity& ne, bool player) {
    Shape s;
    // An unknown display leaves the model null and `character` true, so a player whose model is
    // not found still shows hand items.
    if (c.creatures && ne.display)
        if (auto it = c.creatures->displays.find(*ne.display); it != c.creatures->displays.end()) s.model = &it->second;
    // Only players can lose the flag. A creature holds its items whatever its model's
    // `is_character` says.
    if (player && s.model) s.character = s.model->is_character;
    return s;
}

Hands hands_of(const Ctx& c, const ObjectFields& f, uint64_t guid, bool player) {
    Hands hands{};
    for (uint8_t i = 0; i < 3; ++i) {
        if (player) {
            // Visible slots 15, 16 and 17 are the main, off and ranged hands, matching indices 0,
            // 1 and 2 of `Hands`.
            const auto entry = f.player_visible_item_entry(uint8_t(15 + i));
            if (!entry || *entry == 0) continue;
            const auto t = template_of(c, *entry, guid);
            // A hand whose template is not there yet counts as empty for this run, so nothing is
            // drawn or wielded in it.
            if (!t || t->display == 0) continue;
            hands[i] = Hand{t->display, t->inventory_type, t->sheath, t->cls, t->subclass, t->material};
        } else {
            const auto display = f.unit_virtual_item_display(i);
            if (!display || *display == 0) continue;
            // The four bytes are class, subclass, material and inventory type, in that order. When
            // they are absent the hand still exists by its display, with zeros for the rest.
            const auto info = f.unit_virtual_item_info(i).value_or(std::array<uint8_t, 4>{});
            hands[i] = Hand{*display, info[3], f.unit_virtual_item_sheath(i).value_or(0), info[0], info[1], info[2]};
        }
    }
    return hands;
}

Wielded wielded_of(const Hands& hands, uint32_t unit_flags) {
    Wielded wielded;
    wielded.disarmed = (unit_flags & kDisarmedFlag) != 0;
    // An empty hand leaves the defaults in place and its item kind at none, so an empty hand
    // differs from one holding class 0, subclass 0.
    auto fill = [](const std::optional<Hand>& h, uint8_t& s, uint8_t& m, std::optional<ItemKind>& k) {
        if (!h) return;
        s = h->sheath, m = h->material, k = ItemKind{h->cls, h->subclass};
    };
    fill(hands[0], wielded.sheath_main, wielded.material_main, wielded.main);
    fill(hands[1], wielded.sheath_off, wielded.material_off, wielded.off);
    fill(hands[2], wielded.sheath_ranged, wielded.material_ranged, wielded.ranged);
    if (hands[2]) wielded.ranged_inventory_type = hands[2]->inventory_type;
    return wielded;
}

Disarm disarm_of(const Hands& hands, bool disarmed, const Wielded* stored_wielded, const DisarmFreeze* stored_freeze) {
    Disarm d;
    // The main hand is taken if it holds a weapon, otherwise the off hand. With neither, no hand
    // is affected although `Wielded` still reports the disarm.
    if (disarmed) d.hand = weapon(hands[0]) ? 0 : weapon(hands[1]) ? 1 : -1;
    // A unit first seen already disarmed has no stored `Wielded`, so nothing begins and there is
    // no freeze. `disarmed_attach` then hides the weapon.
    d.begins = d.hand >= 0 && stored_wielded && !stored_wielded->disarmed;
    // An old freeze is carried over only while the same disarm goes on. When one begins, it stays
    // empty for `disarmed_attach` to fill.
    if (d.hand >= 0 && !d.begins && stored_freeze) d.freeze = *stored_freeze;
    return d;
}

uint8_t hand_state(uint8_t hand, const VisualSheath* vs, uint8_t sheath, const Hands& hands) {
    if (!vs) return sheath;
    if (hand == 0) return vs->hands[0];
    if (hand == 1) return vs->hands[1];
    // An empty ranged hand gives type 0 and so follows the off hand. With visual states {1, 2},
    // type 15 yields 2 and type 25 yields 1.
    const uint32_t inv = hands[2] ? hands[2]->inventory_type : 0;
    return (inv == 25 || inv == 26) ? vs->hands[0] : vs->hands[1];
}

int disarmed_attach(int attach, bool begins, std::optional<DisarmFreeze>& freeze, uint32_t display, uint8_t hand) {
    if (begins) {
        // A weapon in hand vanishes for the whole disarm; a sheathed one stays put.
        const bool stays = attach >= 0 && attach != 1 && attach != 2;
        // An item on 32 is frozen as shown at 32 and stays there. One on 1 is frozen as not shown,
        // and so is one that had no attachment (-1).
        freeze = DisarmFreeze{stays, uint16_t(stays ? attach : 0), display, hand};
        return stays ? attach : -1;
    }
    // In later runs the frozen place wins over the attachment just worked out, so a change of
    // sheath state does not move the weapon. A different display or hand no longer matches and is
    // hidden until the disarm ends.
    if (freeze && freeze->shown && freeze->display == display && freeze->hand == hand) return freeze->attach;
    return -1;
}

void hold_hands(const Ctx& c, const ObjectFields& f, bool player, bool character, const Hands& hands,
                Disarm& disarm, const UnitKey& key, HeldItems& held, DressKey& dress) {
    // A shapeshifted player never enters the loop, which leaves both the hand slots and the
    // dressed hands at their defaults.
    for (uint8_t i = 0; i < 3 && character; ++i) {
        if (!hands[i]) continue;
        const Hand& h = *hands[i];
        const ItemModelKind kind =
            ItemModelKind::of(h.inventory_type == 14 ? ItemModelKind::Shield : ItemModelKind::Weapon);
        const uint8_t state = hand_state(i, key.visual_sheath, key.sheath, hands);
        const auto shown = hand_attachment(i, state, h.sheath, h.inventory_type);
        int attach = shown ? int(*shown) : -1;
        if (disarm.hand == int(i)) attach = disarmed_attach(attach, disarm.begins, disarm.freeze, h.display, i);
        // Creatures have no enchantment fields here: theirs stay empty, their hash is 0, and their
        // glow comes from the display alone.
        std::array<std::optional<uint32_t>, 7> enchantments{};
        if (player)
            for (uint8_t k = 0; k < 7; ++k) enchantments[k] = f.player_visible_item_enchant(uint8_t(15 + i), k);
        // Recorded before the visibility test, so the dress key names an item that is held but
        // hidden, and hiding it does not alter these entries.
        dress.hands[i] = DressHand{h.display, kind, player ? enchant_hash(enchantments) : 0};
        if (attach < 0) continue;
        ensure(c, h.display, kind);
        uint32_t visual = 0;
        if (c.glows) {
            // `c.items` is used without a check, which relies on `resolve_equipment` returning
            // early when the displays are missing. A display with no catalog row counts as having
            // visual 0.
            const auto* row = c.items->catalog.get(h.display);
            std::vector<uint32_t> ids;
            for (const auto& x : enchantments)
                if (x) ids.push_back(*x);
            visual = effective_visual(c.glows->catalog, c.enchants ? &c.enchants->catalog : nullptr,
                                      row ? row->item_visual : 0, ids);
            if (c.server) ensure_glow_models(*c.glows, visual, *c.server);
        }
        // Negative attachments have already left the loop, so the narrowing keeps the value.
        held.slots[i] = HeldSlot{h.display, visual, uint16_t(attach), kind};
    }
}

bool hand_models_ready(const entities::ItemDisplays& items, const HeldItems& held) {
    // Holding nothing counts as ready. Hidden items have no slot and so do not delay it either.
    bool ready = true;
    for (size_t i = 0; i < 3; ++i) {
        if (!held.slots[i]) continue;
        const auto* m = item_model(items, held.slots[i]->display, held.slots[i]->kind);
        // A model that was never requested, is still loading, or ended without a handle makes the
        // whole set not ready.
        ready = ready && m && !m->pending() && !m->handle.none();
    }
    return ready;
}

void nock_arrow(const Ctx& c, const UnitKey& key, bool character, const Hands& hands, HeldItems& held) {
    const auto* ammo = key.ammo;
    // Every condition is needed: a latched nock with known ammunition, in character shape, and a
    // ranged item of inventory type 15. Other ranged types never show an arrow.
    if (!(character && ammo && key.key.nock_latch && hands[2] && hands[2]->inventory_type == 15))
        return;
    const ItemModelKind kind = ItemModelKind::of(ItemModelKind::Ammo);
    ensure(c, ammo->display, kind);
    uint32_t visual = 0;
    if (c.glows) {
        // Ammunition glows only by its own visual, and only when that visual has effects.
        const auto* row = c.items->catalog.get(ammo->display);
        visual = effective_visual(c.glows->catalog, row ? row->item_visual : 0);
        if (c.server) ensure_glow_models(*c.glows, visual, *c.server);
    }
    held.slots[6] = HeldSlot{ammo->display, visual, 35, kind};
}

void hang_quiver(const Ctx& c, const ObjectFields& f, const UnitKey& key, const Hands& hands, HeldItems& held) {
    // Without a ranged item this picks the same state `hand_state` would give for an empty hand.
    const uint8_t ranged_state = hands[2] ? hand_state(2, key.visual_sheath, key.sheath, hands)
                                          : (key.visual_sheath ? key.visual_sheath->hands[1] : key.sheath);
    if (ranged_state != 2) return;
    const auto* index = c.w.res<net::GuidIndex>();
    // The bag slots are tried in order from 19 to 22. Without the GUID index no bag can be found,
    // so the loop does not run.
    for (uint8_t bag = 19; bag <= 22 && index; ++bag) {
        const auto bag_guid = f.player_inv_slot(bag);
        if (!bag_guid || *bag_guid == 0) continue;
        const auto be = index->find(*bag_guid);
        // Goes from bag GUID to entity, to its fields, to its entry, to the template. Where a link
        // is missing the result is none, and the search moves on to the next bag.
        const auto* bs = be ? c.w.get<net::ObjectStore>(*be) : nullptr;
        const auto entry = bs ? bs->fields.object_entry() : std::nullopt;
        const auto t = entry ? template_of(c, *entry, 0) : std::nullopt;
        if (!t || t->display == 0 || t->cls != 11) continue;
        ensure(c, t->display, ItemModelKind::of(ItemModelKind::Quiver));
        held.slots[7] = HeldSlot{t->display, 0, 26, ItemModelKind::of(ItemModelKind::Quiver)};
        // The first match wins, as there is only one quiver slot.
        break;
    }
}

void head_and_shoulders(const Ctx& c, const ObjectFields& f, uint64_t guid, bool player, bool character,
                        const entities::display::DisplayModel* model, HeldItems& held) {
    uint32_t helm = 0, shoulders = 0;
    uint8_t race = 1;
    bool female = false;
    // A shapeshifted player matches neither branch and ends up with no helm or shoulders.
    // Creatures take display ids straight from their model's extra data, with no template lookup.
    if (player && character) {
        race = f.unit_race().value_or(1);
        female = f.unit_gender().value_or(0) != 0;
        auto display_of = [&](uint8_t slot) -> uint32_t {
            const auto entry = f.player_visible_item_entry(slot);
            if (!entry || *entry == 0) return 0;
            const auto t = template_of(c, *entry, guid);
            return t ? t->display : 0;
        };
        // Unlike in `worn_equipment`, the template of a hidden helm is not asked for here.
        if (!f.player_hides_helm()) helm = display_of(0);
        shoulders = display_of(2);
    } else if (!player && model && model->extra) {
        helm = model->extra->equipment[0];
        shoulders = model->extra->equipment[1];
        race = model->extra->race;
        female = model->extra->sex != 0;
    }
    if (helm != 0) {
        ensure(c, helm, ItemModelKind::head(race, female));
        // The head model depends on race and sex as well as on the display, so the kind carries
        // both, and the request and the slot must use the same one.
        held.slots[3] = HeldSlot{helm, 0, 11, ItemModelKind::head(race, female)};
    }
    if (shoulders != 0) {
        ensure(c, shoulders, ItemModelKind::of(ItemModelKind::ShoulderLeft));
        ensure(c, shoulders, ItemModelKind::of(ItemModelKind::ShoulderRight));
        held.slots[4] = HeldSlot{shoulders, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)};
        held.slots[5] = HeldSlot{shoulders, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)};
    }
}

void store_held(engine::World& w, engine::Entity e, const HeldItems& held, const Wielded& wielded,
                const std::optional<DisarmFreeze>& freeze, const DisarmFreeze* stored_freeze) {
    // The grip is derived from the held slots alone, so it is rebuilt and stored only together
    // with them.
    if (const auto* stored = w.get<HeldItems>(e); !stored || !(*stored == held)) {
        creature_anim::HandGrip grip;
        for (const auto& s : held.slots) {
            // Attachments 1 and 2 are the right and left hand. A drawn item of inventory type 15
            // sits on 2 and so closes the left hand, although it lies in slot 2, the ranged one.
            grip.right = grip.right || (s && s->attach == 1);
            grip.left = grip.left || (s && s->attach == 2);
        }
        w.insert(e, held);
        w.insert(e, grip);
    }
    insert_if_differs(w, e, wielded);
    // Once no freeze applies, the stored one is removed, so a later disarm cannot pick up an old
    // place.
    if (freeze) insert_if_differs(w, e, *freeze);
    else if (stored_freeze) w.remove<DisarmFreeze>(e);
}

}  // namespace quarnel_app::dressing::equipment_steps
