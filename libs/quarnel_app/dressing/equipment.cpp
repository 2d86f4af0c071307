/*
 * Turns the fields of players, units and corpses into components that say what they wear and hold,
 * and requests the item models needed to show it. resolve_equipment handles players and units,
 * skipping one whose fields and ResolveKey are unchanged unless a shared input forces a full run.
 * resolve_corpse_equipment applies shorter rules to corpses. Both keep the last seen input
 * revisions in ResolveRevisions, and both return at once without ItemDisplays. Results are
 * compared with the stored components before they are written, so an unchanged outcome does not
 * look like a change to later systems.
 */
#include "quarnel_app/dressing/equipment.hpp"

#include <unordered_set>
#include <vector>

#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/dressing/glows.hpp"
#include "quarnel_app/dressing/item_models.hpp"
#include "quarnel_app/entities/catalogs.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/objects.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_guild/state.hpp"
#include "quarnel_app/ui_tabard/design.hpp"

namespace quarnel_app::dressing {

namespace {

using creature_anim::ItemKind;
using creature_anim::Wielded;
using net::EntityKind;
namespace items_msg = quarnel_protocol::messages::items;

constexpr uint32_t kDisarmedFlag = 0x200000;
// The position here is the index into worn.body, so slot 3 fills body[0] and slot 18 fills
// body[7]; reordering moves items to other body entries. Slots 0, 2, 14 and 15 to 17 are read
// separately.
constexpr std::array<uint8_t, 8> kBodySlots{3, 4, 5, 6, 7, 8, 9, 18};

struct Template {
    uint32_t display = 0, inventory_type = 0;
    uint8_t sheath = 0, cls = 0, subclass = 0, material = 0;
};

// The resources one run needs, looked up once. Apart from the world and items, a pointer may be
// null when its resource is absent, and the code using it then skips that part of the work.
struct Ctx {
    engine::World& w;
    entities::ItemDisplays* items;
    const net::Items* templates;
    net::NetCommands* commands;
    engine::AssetServer* server;
    const entities::Creatures* creatures;
    entities::ItemGlows* glows;
    const entities::Enchants* enchants;
};

// Copies out the few facts used here, so no pointer into the template store is kept. An empty
// result does not say why there is no template; the worn set asks answered_negative to tell a
// refusal from an answer still awaited.
std::optional<Template> template_of(const Ctx& c, uint32_t entry, uint64_t guid) {
    if (!c.templates) return std::nullopt;
    const items_msg::ItemInfo* t = c.templates->template_of(entry, guid, c.commands);
    if (!t) return std::nullopt;
    return Template{t->display_info_id, t->inventory_type, uint8_t(t->sheath), uint8_t(t->class_), uint8_t(t->subclass),
                    uint8_t(t->material)};
}

void ensure(const Ctx& c, uint32_t display, ItemModelKind kind) {
    if (c.items && c.server) ensure_item_model(*c.items, display, kind, *c.server);
}

// The hand items as the fields name them: template facts per hand.
struct Hand {
    uint32_t display = 0, inventory_type = 0;
    uint8_t sheath = 0, cls = 0, subclass = 0, material = 0;
};

// An insert counts as a change even when the value is the same, so an equal stored value is left
// alone. A missing component is inserted.
template <class T>
void insert_if_differs(engine::World& w, engine::Entity e, const T& value) {
    const T* stored = w.get<T>(e);
    if (!stored || !(*stored == value)) w.insert(e, value);
}

bool weapon(const std::optional<Hand>& h) { return h && h->cls == creature_anim::kWeaponClass; }

// The resource changed since the calling system last ran.
template <class R>
bool resource_changed(const engine::World& w) {
    // An absent resource gives false, so a resource being removed goes unnoticed here;
    // resolve_equipment therefore tracks the presence of the tabard design separately.
    const auto* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

}  // namespace

// Gives the model attachment at which a hand item is shown, or nothing when it is hidden. Hands 0
// and 1 use the sheath tables in any state but 1, so drawing the ranged weapon (state 2) stows
// both: sheath type 3 gives kMain[2] = 32 for the main hand and kOff[2] = 33 for the off hand. A
// sheath type outside 1 to 4 has no stowed place.
std::optional<uint16_t> hand_attachment(uint8_t hand, uint8_t state, uint8_t sheath_type, uint32_t inventory_type) {
    static constexpr uint16_t kMain[] = {26, 30, 32, 28}, kOff[] = {27, 31, 33, 28};
    switch (hand) {
        case 0:
            if (state == 1) return 1;
            if (sheath_type >= 1 && sheath_type <= 4) return kMain[sheath_type - 1];
            return std::nullopt;
        case 1:
            // A shield (inventory type 14) sits at attachment 0 instead of the left hand's 2. Zero
            // is thus a real attachment, and callers cannot use it to mean hidden.
            if (state == 1) return inventory_type == 14 ? 0 : 2;
            if (sheath_type >= 1 && sheath_type <= 4) return kOff[sheath_type - 1];
            return std::nullopt;
        case 2:
            // The ranged item has no stowed place and is hidden unless state 2 is shown. A bow
            // (inventory type 15) goes in the left hand, other ranged items in the right.
            if (state != 2) return std::nullopt;
            return inventory_type == 15 ? 2 : 1;
        default: return std::nullopt;
    }
}

// Folds the enchantments into one number for comparison in DressKey. Beyond the first, empty slots
// are skipped: {5, none, 7} with the rest empty gives 5 * 31 + 7 = 162. The sum is unsigned so
// that overflow wraps instead of being undefined.
int32_t enchant_hash(const std::array<std::optional<uint32_t>, 7>& e) {
    uint32_t h = e[0].value_or(0);
    for (size_t i = 1; i < e.size(); ++i)
        if (e[i]) h = h * 31u + *e[i];
    return int32_t(h);
}

void resolve_equipment(engine::World& w) {
    auto* items = w.res_mut_untracked<entities::ItemDisplays>();
    if (!items) return;
    if (!w.res<ResolveRevisions>()) w.insert_resource(ResolveRevisions{});
    auto* rev = w.res_mut_untracked<ResolveRevisions>();
    const auto* templates = w.res<net::Items>();
    const auto* guilds = w.res<ui_guild::GuildState>();
    const auto* tabard = w.res<ui_tabard::TabardDesign>();
    // 2: the reader is asked every run, so that each move forces one run and only one.
    const bool moved = rev->item_changes.moved(w);
    // An optional keeps an absent resource apart from revision 0, so the templates or guilds
    // appearing or going away also forces a run.
    const std::optional<uint64_t> items_rev = templates ? std::optional(templates->templates.revision()) : std::nullopt;
    const std::optional<uint64_t> guilds_rev = guilds ? std::optional(guilds->identity_changes) : std::nullopt;
    bool forced = moved || !rev->ran || rev->items != items_rev || rev->guilds != guilds_rev;
    forced = forced || resource_changed<entities::Creatures>(w) || resource_changed<entities::Enchants>(w) ||
             resource_changed<ui_tabard::TabardDesign>(w);
    // A design that goes away changes the own tabard as much as a new one.
    forced = forced || rev->tabard != (tabard != nullptr);
    // The revisions read before the loop are stored, so a revision that moves while units are
    // being resolved still differs on the next run and forces it.
    rev->ran = true;
    rev->items = items_rev;
    rev->guilds = guilds_rev;
    rev->tabard = tabard != nullptr;

    std::unordered_set<uint32_t> changed;
    // Entity indices whose fields changed since the last run. They are gathered even on a forced
    // run, because reading them here is independent of whether units are skipped.
    for (auto [e] : w.query<engine::Entity, engine::Changed<net::ObjectStore>>()) changed.insert(e.index);

    Ctx c{w,
          items,
          templates,
          w.res_mut_untracked<net::NetCommands>(),
          w.res_mut_untracked<engine::AssetServer>(),
          w.res<entities::Creatures>(),
          w.res_mut_untracked<entities::ItemGlows>(),
          w.res<entities::Enchants>()};

    // Units are collected first because the loop below inserts and removes components, which must
    // not happen while a query is being iterated.
    std::vector<engine::Entity> units;
    for (auto [e, ne] : w.query<engine::Entity, const net::NetEntity&, engine::With<net::ObjectStore>>())
        if (ne.kind == EntityKind::Player || ne.kind == EntityKind::Unit) units.push_back(e);

    for (engine::Entity e : units) {
        const auto& ne = *w.get<net::NetEntity>(e);
        const auto& f = w.get<net::ObjectStore>(e)->fields;
        const auto* guid = w.get<net::Guid>(e);
        const uint64_t g = guid ? guid->value : 0;
        const bool player = ne.kind == EntityKind::Player;

        // 1–2: the sheath state and the non-field inputs.
        uint8_t sheath = f.unit_sheath_state().value_or(0);
        // Once the animation driver knows the sheath state, its value replaces the one in the
        // unit's fields; a unit with neither counts as sheathed.
        if (const auto* d = w.get<creature_anim::AnimDriver>(e); d && d->sheath_known) sheath = d->sheath;
        const auto* vs = w.get<VisualSheath>(e);
        const auto* ammo = w.get<creature_anim::NockedAmmo>(e);
        // Holds the inputs that do not come from the object fields. Without it, nocking an arrow
        // or a sheath swap during an animation would leave the fields unchanged and the unit would
        // be skipped.
        ResolveKey key{ammo ? std::optional(ammo->display) : std::nullopt, vs ? std::optional(vs->hands) : std::nullopt,
                       w.has<creature_anim::NockLatch>(e), sheath};
        const auto* stored_key = w.get<ResolveKey>(e);
        // A unit seen for the first time has no stored key and is resolved even when nothing else
        // forces it.
        if (!forced && !changed.contains(e.index) && stored_key && *stored_key == key) continue;
        if (!stored_key || !(*stored_key == key)) w.insert(e, key);

        // 3: the worn set.
        if (player) {
            Equipment eq;
            auto display_of = [&](uint8_t slot) -> uint32_t {
                const auto entry = f.player_visible_item_entry(slot);
                if (!entry || *entry == 0) return 0;
                const auto t = template_of(c, *entry, g);
                // A template the server said it does not have is no item: display 0, complete.
                if (!t && !(c.templates && c.templates->templates.answered_negative(*entry))) eq.complete = false;
                return t ? t->display : 0;
            };
            // Body, cape and helm are looked up before the hide options apply, so an awaited
            // template for a hidden cape still marks the set incomplete.
            for (size_t i = 0; i < kBodySlots.size(); ++i) eq.worn.body[i] = display_of(kBodySlots[i]);
            eq.worn.cape = display_of(14);
            eq.worn.helm = display_of(0);
            if (f.player_hides_cloak()) eq.worn.cape = 0;
            if (f.player_hides_helm()) eq.worn.helm = 0;
            if (guilds) eq.worn.emblem = ui_guild::unit_guild_emblem(f, *guilds, c.commands);
            // The own tabard shows the design being edited in place of the guild's.
            if (tabard && tabard->design && w.has<net::SelfPlayer>(e)) {
                eq.worn.emblem = tabard->design;
                eq.worn.tabard_preview = true;
            }
            insert_if_differs(w, e, eq);
        }

        // 4: a shapeshifted player holds nothing.
        bool character = true;
        const entities::display::DisplayModel* model = nullptr;
        if (c.creatures && ne.display)
            if (auto it = c.creatures->displays.find(*ne.display); it != c.creatures->displays.end()) model = &it->second;
        // While the display is unknown or its model is pending, the player counts as a character,
        // so gear is not dropped during loading. Units that are not players skip this test.
        if (player && model && !model->pending()) character = model->is_character;

        // 5: the three hands.
        std::array<std::optional<Hand>, 3> hands{};
        for (uint8_t i = 0; i < 3; ++i) {
            if (player) {
                // Hands 0, 1 and 2 are visible-item slots 15, 16 and 17. A player's slot names an
                // item entry and needs a template; until that is there, the hand is treated as
                // empty.
                const auto entry = f.player_visible_item_entry(uint8_t(15 + i));
                if (!entry || *entry == 0) continue;
                const auto t = template_of(c, *entry, g);
                if (!t || t->display == 0) continue;
                hands[i] = Hand{t->display, t->inventory_type, t->sheath, t->cls, t->subclass, t->material};
            } else {
                const auto display = f.unit_virtual_item_display(i);
                if (!display || *display == 0) continue;
                const auto info = f.unit_virtual_item_info(i).value_or(std::array<uint8_t, 4>{});
                // Creatures carry the display and item facts in their own fields, so no template
                // is needed. The info bytes are class, subclass, material and inventory type, in
                // that order; missing info reads as zeros.
                hands[i] = Hand{*display, info[3], f.unit_virtual_item_sheath(i).value_or(0), info[0], info[1], info[2]};
            }
        }
        Wielded wielded;
        wielded.disarmed = (f.unit_flags() & kDisarmedFlag) != 0;
        auto fill = [](const std::optional<Hand>& h, uint8_t& s, uint8_t& m, std::optional<ItemKind>& k) {
            if (!h) return;
            s = h->sheath, m = h->material, k = ItemKind{h->cls, h->subclass};
        };
        // Wielded is filled from the fields whatever the character test said, so a shapeshifted
        // player shows no items but still has the weapon facts. An empty hand leaves the defaults.
        fill(hands[0], wielded.sheath_main, wielded.material_main, wielded.main);
        fill(hands[1], wielded.sheath_off, wielded.material_off, wielded.off);
        fill(hands[2], wielded.sheath_ranged, wielded.material_ranged, wielded.ranged);
        if (hands[2]) wielded.ranged_inventory_type = hands[2]->inventory_type;

        // 6: the disarmed hand and its freeze.
        // -1: no hand is disarmed.
        int disarmed_hand = -1;
        // The disarm takes the main hand if it holds a weapon, otherwise the off hand if that
        // does. The ranged item is not affected.
        if (wielded.disarmed) disarmed_hand = weapon(hands[0]) ? 0 : weapon(hands[1]) ? 1 : -1;
        const auto* stored_wielded = w.get<Wielded>(e);
        const auto* stored_freeze = w.get<DisarmFreeze>(e);
        // True just on the run that first sees the disarm, when the stored Wielded is still from
        // before it. A unit first met already disarmed has no stored Wielded, so no freeze begins
        // and its weapon is hidden.
        const bool freeze_begins = disarmed_hand >= 0 && stored_wielded && !stored_wielded->disarmed;
        std::optional<DisarmFreeze> freeze;
        if (disarmed_hand >= 0 && !freeze_begins && stored_freeze) freeze = *stored_freeze;

        // 7: the held hand items.
        HeldItems held;
        DressKey dress;
        dress.display = ne.display;
        // The sheath state that applies to one hand. During a visual sheath swap the hands can
        // differ; a ranged item of inventory type 25 or 26 then follows the right hand's state and
        // any other, such as a bow, the left hand's.
        auto hand_state = [&](uint8_t i) -> uint8_t {
            if (!vs) return sheath;
            if (i == 0) return vs->hands[0];
            if (i == 1) return vs->hands[1];
            const uint32_t inv = hands[2] ? hands[2]->inventory_type : 0;
            return (inv == 25 || inv == 26) ? vs->hands[0] : vs->hands[1];
        };
        for (uint8_t i = 0; i < 3 && character; ++i) {
            if (!hands[i]) continue;
            const Hand& h = *hands[i];
            const ItemModelKind kind = ItemModelKind::of(h.inventory_type == 14 ? ItemModelKind::Shield : ItemModelKind::Weapon);
            const auto shown = hand_attachment(i, hand_state(i), h.sheath, h.inventory_type);
            // -1 stands for hidden, since 0 is the shield's attachment.
            int attach = shown ? int(*shown) : -1;
            if (disarmed_hand == int(i)) {
                if (freeze_begins) {
                    // A weapon in hand vanishes for the whole disarm; a sheathed one stays put.
                    const bool stays = attach >= 0 && attach != 1 && attach != 2;
                    // Records the outcome for the rest of the disarm. A weapon stowed at 26 gives
                    // shown = true and attach 26, while one drawn at 1 gives shown = false and
                    // disappears.
                    freeze = DisarmFreeze{stays, uint16_t(stays ? attach : 0), h.display, i};
                    if (!stays) attach = -1;
                } else if (freeze && freeze->shown && freeze->display == h.display && freeze->hand == i) {
                    // The frozen attachment replaces the computed one, so a change of sheath state
                    // during the disarm does not move the weapon.
                    attach = freeze->attach;
                } else {
                    // Reached when the weapon was hidden as the disarm began, when another item
                    // has since taken its place, or when there is no freeze to go by.
                    attach = -1;
                }
            }
            std::array<std::optional<uint32_t>, 7> enchantments{};
            if (player)
                for (uint8_t k = 0; k < 7; ++k) enchantments[k] = f.player_visible_item_enchant(uint8_t(15 + i), k);
            // Recorded before hidden items are skipped, so DressKey describes a hand's item even
            // while it is not shown. Creatures have no enchantments here and get hash 0.
            dress.hands[i] = DressHand{h.display, kind, player ? enchant_hash(enchantments) : 0};
            if (attach < 0) continue;
            ensure(c, h.display, kind);
            uint32_t visual = 0;
            if (c.glows) {
                const auto* row = items->catalog.get(h.display);
                std::vector<uint32_t> ids;
                for (const auto& x : enchantments)
                    if (x) ids.push_back(*x);
                // The glow is worked out from the item's own visual together with the enchantments
                // on it; a display without a catalog row contributes visual 0.
                visual = effective_visual(c.glows->catalog, c.enchants ? &c.enchants->catalog : nullptr,
                                          row ? row->item_visual : 0, ids);
                if (c.server) ensure_glow_models(*c.glows, visual, *c.server);
            }
            // Slots 0 to 2 are the hands. Further down, 3 takes the helm, 4 and 5 the left and
            // right shoulder, 6 the nocked arrow and 7 the quiver.
            held.slots[i] = HeldSlot{h.display, visual, uint16_t(attach), kind};
        }

        // 8: what was dressed, and whether the hand models have loaded.
        dress.models_ready = true;
        for (size_t i = 0; i < 3; ++i) {
            if (!held.slots[i]) continue;
            const auto* m = item_model(*items, held.slots[i]->display, held.slots[i]->kind);
            // One hand model that is pending or has no handle makes the whole dress unready; with
            // no hand item shown it is ready at once. Because the flag is part of DressKey, its
            // turning true rewrites the component.
            dress.models_ready = dress.models_ready && m && !m->pending() && !m->handle.none();
        }
        insert_if_differs(w, e, dress);

        // 9: the arrow nocked on a drawn bow.
        if (character && ammo && ammo->display != 0 && key.nock_latch && hands[2] && hands[2]->inventory_type == 15) {
            const ItemModelKind kind = ItemModelKind::of(ItemModelKind::Ammo);
            ensure(c, ammo->display, kind);
            uint32_t visual = 0;
            if (c.glows) {
                // Ammunition glows only by its own visual, and only when that visual has effects.
                const auto* row = items->catalog.get(ammo->display);
                visual = effective_visual(c.glows->catalog, row ? row->item_visual : 0);
                if (c.server) ensure_glow_models(*c.glows, visual, *c.server);
            }
            held.slots[6] = HeldSlot{ammo->display, visual, 35, kind};
        }

        // 10: the quiver of a player drawing a ranged weapon.
        if (player && character) {
            const uint8_t ranged_state = hands[2] ? hand_state(2) : (vs ? vs->hands[1] : sheath);
            if (ranged_state == 2) {
                const auto* index = w.res<net::GuidIndex>();
                // The first bag with an item of class 11 wins. Each step from slot guid to entity,
                // entry and template may fail, and the search then goes on to the next bag;
                // without a GuidIndex the loop does not start.
                for (uint8_t bag = 19; bag <= 22 && index; ++bag) {
                    const auto bag_guid = f.player_inv_slot(bag);
                    if (!bag_guid || *bag_guid == 0) continue;
                    const auto be = index->find(*bag_guid);
                    const auto* bs = be ? w.get<net::ObjectStore>(*be) : nullptr;
                    const auto entry = bs ? bs->fields.object_entry() : std::nullopt;
                    const auto t = entry ? template_of(c, *entry, *bag_guid) : std::nullopt;
                    if (!t || t->display == 0 || t->cls != 11) continue;
                    ensure(c, t->display, ItemModelKind::of(ItemModelKind::Quiver));
                    held.slots[7] = HeldSlot{t->display, 0, 26, ItemModelKind::of(ItemModelKind::Quiver)};
                    break;
                }
            }
        }

        // 11: helm and shoulders.
        uint32_t helm = 0, shoulders = 0;
        // Race and sex select the helm's model. Players take them from their fields and creatures
        // from the extra appearance data of their display. A shapeshifted player, or a creature
        // without that data, matches neither branch and shows no helm or shoulders.
        uint8_t race = 1;
        bool female = false;
        if (player && character) {
            race = f.unit_race().value_or(1);
            female = f.unit_gender().value_or(0) != 0;
            // Unlike the lookup for the worn set, this one leaves eq.complete alone; a missing
            // template just gives no model for now.
            auto display_of = [&](uint8_t slot) -> uint32_t {
                const auto entry = f.player_visible_item_entry(slot);
                if (!entry || *entry == 0) return 0;
                const auto t = template_of(c, *entry, g);
                return t ? t->display : 0;
            };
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
            held.slots[3] = HeldSlot{helm, 0, 11, ItemModelKind::head(race, female)};
        }
        if (shoulders != 0) {
            // One shoulder display stands for two models, so both are requested and each gets its
            // own slot, the left at attachment 6 and the right at 5.
            ensure(c, shoulders, ItemModelKind::of(ItemModelKind::ShoulderLeft));
            ensure(c, shoulders, ItemModelKind::of(ItemModelKind::ShoulderRight));
            held.slots[4] = HeldSlot{shoulders, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)};
            held.slots[5] = HeldSlot{shoulders, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)};
        }

        // 12–14.
        if (const auto* stored = w.get<HeldItems>(e); !stored || !(*stored == held)) {
            creature_anim::HandGrip grip;
            // The grip follows entirely from the held slots, so it is rebuilt only when they
            // change. Attachment 1 closes the right hand and 2 the left; a shield at 0 or a stowed
            // weapon closes neither.
            for (const auto& s : held.slots) {
                grip.right = grip.right || (s && s->attach == 1);
                grip.left = grip.left || (s && s->attach == 2);
            }
            w.insert(e, held);
            w.insert(e, grip);
        }
        // Stored after the disarm logic has read the previous value; writing it earlier would hide
        // the moment when the disarm begins.
        insert_if_differs(w, e, wielded);
        // With the disarm over there is no freeze to keep, and a stored one is removed so that the
        // next disarm starts afresh.
        if (freeze) insert_if_differs(w, e, *freeze);
        else if (stored_freeze) w.remove<DisarmFreeze>(e);
    }
}

void resolve_corpse_equipment(engine::World& w) {
    auto* items = w.res_mut_untracked<entities::ItemDisplays>();
    if (!items) return;
    if (!w.res<ResolveRevisions>()) w.insert_resource(ResolveRevisions{});
    auto* rev = w.res_mut_untracked<ResolveRevisions>();
    const auto* guilds = w.res<ui_guild::GuildState>();
    const std::optional<uint64_t> guilds_rev = guilds ? std::optional(guilds->identity_changes) : std::nullopt;
    // Corpses keep their own run flag and guild revision, so a guild change already noted by
    // resolve_equipment is still seen here. On the first run this is false and each corpse is
    // resolved.
    const bool same_guilds = rev->corpses_ran && rev->corpse_guilds == guilds_rev;
    rev->corpses_ran = true;
    rev->corpse_guilds = guilds_rev;
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    auto* commands = w.res_mut_untracked<net::NetCommands>();

    std::vector<engine::Entity> corpses;
    for (auto [e, ne] : w.query<engine::Entity, const net::NetEntity&, engine::With<net::ObjectStore>>())
        if (ne.kind == EntityKind::Corpse) corpses.push_back(e);
    std::unordered_set<uint32_t> changed;
    for (auto [e] : w.query<engine::Entity, engine::Changed<net::ObjectStore>>()) changed.insert(e.index);

    for (engine::Entity e : corpses) {
        // Corpses have no ResolveKey; their outcome depends on their fields and the guild
        // identities. One that has no Equipment yet is resolved in any case.
        if (same_guilds && !changed.contains(e.index) && w.has<Equipment>(e)) continue;
        const auto& f = w.get<net::ObjectStore>(e)->fields;
        const bool bones = f.corpse_is_bones();
        Equipment eq;
        auto display_of = [&](uint8_t slot) -> uint32_t {
            // A corpse's fields give the item's display directly, so no template is awaited and
            // eq.complete keeps its default.
            const auto item = f.corpse_item(slot);
            return item ? item->first : 0;
        };
        // Bones keep the empty sets, which are still written below, so a corpse that turns to
        // bones loses the clothes, helm and shoulders it had.
        if (!bones) {
            for (size_t i = 0; i < kBodySlots.size(); ++i) eq.worn.body[i] = display_of(kBodySlots[i]);
            if (!f.corpse_hides_cloak()) eq.worn.cape = display_of(14);
            if (!f.corpse_hides_helm()) eq.worn.helm = display_of(0);
            if (guilds) eq.worn.emblem = ui_guild::corpse_guild_emblem(f, *guilds, commands);
        }
        insert_if_differs(w, e, eq);

        HeldItems held;
        const auto look = f.corpse_look();
        // Only the helm and shoulder slots are filled for a corpse, never the hands. Without a
        // look there is no race and sex to choose the helm by, and without an asset server no
        // model can be requested, so the slots stay empty.
        if (!bones && look && server) {
            const ItemModelKind head = ItemModelKind::head((*look)[0], (*look)[1] != 0);
            if (eq.worn.helm != 0) {
                ensure_item_model(*items, eq.worn.helm, head, *server);
                held.slots[3] = HeldSlot{eq.worn.helm, 0, 11, head};
            }
            if (const auto sh = f.corpse_item(2)) {
                ensure_item_model(*items, sh->first, ItemModelKind::of(ItemModelKind::ShoulderLeft), *server);
                ensure_item_model(*items, sh->first, ItemModelKind::of(ItemModelKind::ShoulderRight), *server);
                held.slots[4] = HeldSlot{sh->first, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)};
                held.slots[5] = HeldSlot{sh->first, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)};
            }
        }
        insert_if_differs(w, e, held);
    }
}

}  // namespace quarnel_app::dressing
