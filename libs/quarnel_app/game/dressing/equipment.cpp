/*
 * Turns the update fields of units and corpses into components that say what they wear and hold,
 * in two systems that share one `ResolveRevisions` resource. The unit system gathers players and
 * creatures, skips those whose inputs stand still, and takes the rest through the step functions
 * in a fixed order, where later steps read the hands, disarm and held slots that earlier ones
 * filled. The corpse system does a smaller job in one loop, since corpse fields already carry
 * display ids. `hand_attachment` and `enchant_hash` are pure helpers that `hold_hands` calls back
 * into.
 */
#include "quarnel_app/game/dressing/equipment.hpp"

#include <unordered_set>
#include <vector>

#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/dressing/equipment_steps.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/game/ui_tabard/design.hpp"

namespace quarnel_app::dressing {

namespace {

using equipment_steps::insert_if_differs;
using equipment_steps::kBodySlots;
using net::EntityKind;

}  // namespace

std::optional<uint16_t> hand_attachment(uint8_t hand, uint8_t state, uint8_t sheath_type, uint32_t inventory_type) {
    // Indexed by sheath type minus one: an undrawn main-hand item of sheath type 3 hangs on 32,
    // the same item in the off hand on 33. Types outside 1 to 4 have no place to hang and give
    // none.
    static constexpr uint16_t kMain[] = {26, 30, 32, 28}, kOff[] = {27, 31, 33, 28};
    switch (hand) {
        case 0:
            if (state == 1) return 1;
            if (sheath_type >= 1 && sheath_type <= 4) return kMain[sheath_type - 1];
            return std::nullopt;
        case 1:
            // Attachment 0 is a real result here, so callers must test the optional itself and not
            // its value.
            if (state == 1) return inventory_type == 14 ? 0 : 2;
            if (sheath_type >= 1 && sheath_type <= 4) return kOff[sheath_type - 1];
            return std::nullopt;
        case 2:
            // A ranged item has no sheathed place: unless its state is 2 it does not show at all.
            // Drawn, inventory type 15 goes to attachment 2 and every other type to 1.
            if (state != 2) return std::nullopt;
            return inventory_type == 15 ? 2 : 1;
        default: return std::nullopt;
    }
}

int32_t enchant_hash(const std::array<std::optional<uint32_t>, 7>& e) {
    uint32_t h = e[0].value_or(0);
    // Runs in unsigned arithmetic so that wrapping is defined, and converts only at the end. With
    // 5 at index 0, nothing at 1 and 7 at 2, the result is 5 * 31 + 7 = 162.
    for (size_t i = 1; i < e.size(); ++i)
        if (e[i]) h = h * 31u + *e[i];
    return int32_t(h);
}

void resolve_equipment(engine::World& w) {
    using namespace equipment_steps;
    auto* items = w.res_mut_untracked<entities::ItemDisplays>();
    // Leaves before any revision is recorded, so the first run that does find the displays still
    // counts as the first and resolves every unit.
    if (!items) return;
    if (!w.res<ResolveRevisions>()) w.insert_resource(ResolveRevisions{});
    auto* rev = w.res_mut_untracked<ResolveRevisions>();
    const auto* templates = w.res<items::Items>();
    const auto* guilds = w.res<ui_guild::GuildState>();
    const auto* tabard = w.res<ui_tabard::TabardDesign>();
    const bool forced = forced_run(w, *rev, templates, guilds, tabard);
    const std::unordered_set<uint32_t> changed = changed_stores(w);

    Ctx c{w,
          items,
          templates,
          w.res_mut_untracked<net::NetCommands>(),
          w.res_mut_untracked<engine::AssetServer>(),
          w.res<entities::Creatures>(),
          w.res_mut_untracked<entities::ItemGlows>(),
          w.res<entities::Enchants>()};

    // The loop below inserts and removes components, so the units are collected first and the
    // query is over before the world changes.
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
        const UnitKey key = unit_key(w, e, f);
        // A unit whose fields and key are unchanged keeps all its components from the last run. A
        // forced run still passes through here, so the stored key stays current.
        if (!note_key(w, e, key.key, forced || changed.contains(e.index))) continue;
        // 3: the worn set.
        if (player) insert_if_differs(w, e, worn_equipment(c, f, guilds, tabard, w.has<net::SelfPlayer>(e)));
        // 4: a shapeshifted player holds nothing.
        const Shape shape = unit_shape(c, ne, player);
        // 5: the three hands.
        const Hands hands = hands_of(c, f, g, player);
        // Taken from the hands whatever the shape is: a shapeshifted player shows no hand items
        // but still wields them in `Wielded`.
        const Wielded wielded = wielded_of(hands, f.unit_flags());
        // 6: the disarmed hand and its freeze.
        const auto* stored_freeze = w.get<DisarmFreeze>(e);
        // Must read the stored `Wielded` before `store_held` replaces it, because the start of a
        // disarm shows only as a difference from the last run.
        Disarm disarm = disarm_of(hands, wielded.disarmed, w.get<Wielded>(e), stored_freeze);
        // 7: the held hand items.
        HeldItems held;
        DressKey dress;
        dress.display = ne.display;
        // Fills slots 0 to 2, which the readiness check below reads, and may write a new freeze
        // into `disarm`, which `store_held` then saves.
        hold_hands(c, f, player, shape.character, hands, disarm, key, held, dress);
        // 8: what was dressed, and whether the hand models have loaded.
        dress.models_ready = hand_models_ready(*items, held);
        insert_if_differs(w, e, dress);
        // 9: the arrow nocked on a drawn bow.
        nock_arrow(c, key, shape.character, hands, held);
        // 10: the quiver of a player drawing a ranged weapon.
        if (player && shape.character) hang_quiver(c, f, key, hands, held);
        // 11: helm and shoulders.
        head_and_shoulders(c, f, g, player, shape.character, shape.model, held);
        // 12–14.
        store_held(w, e, held, wielded, disarm.freeze, stored_freeze);
    }
}

void resolve_corpse_equipment(engine::World& w) {
    auto* items = w.res_mut_untracked<entities::ItemDisplays>();
    if (!items) return;
    if (!w.res<ResolveRevisions>()) w.insert_resource(ResolveRevisions{});
    auto* rev = w.res_mut_untracked<ResolveRevisions>();
    const auto* guilds = w.res<ui_guild::GuildState>();
    const std::optional<uint64_t> guilds_rev = guilds ? std::optional(guilds->identity_changes) : std::nullopt;
    // The optional keeps a missing guild state apart from revision 0, and `corpses_ran` keeps the
    // first run from matching an empty record.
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
        // A corpse without `Equipment` has never been through this loop, so it resolves even when
        // nothing is marked as changed.
        if (same_guilds && !changed.contains(e.index) && w.has<Equipment>(e)) continue;
        const auto& f = w.get<net::ObjectStore>(e)->fields;
        const bool bones = f.corpse_is_bones();
        Equipment eq;
        // Corpse fields hold the display id itself, so no item template is involved and `complete`
        // keeps its default.
        auto display_of = [&](uint8_t slot) -> uint32_t {
            const auto item = f.corpse_item(slot);
            return item ? item->first : 0;
        };
        // Bones leave `eq` at its defaults, and storing that below clears what the corpse wore
        // before.
        if (!bones) {
            for (size_t i = 0; i < kBodySlots.size(); ++i) eq.worn.body[i] = display_of(kBodySlots[i]);
            if (!f.corpse_hides_cloak()) eq.worn.cape = display_of(14);
            if (!f.corpse_hides_helm()) eq.worn.helm = display_of(0);
            if (guilds) eq.worn.emblem = ui_guild::corpse_guild_emblem(f, *guilds, commands);
        }
        // Runs for bones as well, so every corpse that gets here ends up with the component the
        // skip test above looks for.
        insert_if_differs(w, e, eq);

        HeldItems held;
        const auto look = f.corpse_look();
        if (!bones && look && server) {
            const ItemModelKind head = ItemModelKind::head((*look)[0], (*look)[1] != 0);
            // A hidden helm was never copied into the worn set, so this one test covers both
            // hiding and an empty slot.
            if (eq.worn.helm != 0) {
                ensure_item_model(*items, eq.worn.helm, head, *server);
                held.slots[3] = HeldSlot{eq.worn.helm, 0, 11, head};
            }
            if (const auto sh = f.corpse_item(2)) {
                // One shoulder display stands for two models, left and right, each with its own
                // slot and attachment.
                ensure_item_model(*items, sh->first, ItemModelKind::of(ItemModelKind::ShoulderLeft), *server);
                ensure_item_model(*items, sh->first, ItemModelKind::of(ItemModelKind::ShoulderRight), *server);
                held.slots[4] = HeldSlot{sh->first, 0, 6, ItemModelKind::of(ItemModelKind::ShoulderLeft)};
                held.slots[5] = HeldSlot{sh->first, 0, 5, ItemModelKind::of(ItemModelKind::ShoulderRight)};
            }
        }
        // Stored even when empty, so that a corpse turning to bones loses its helm and shoulders.
        // Corpses never fill the hand, arrow or quiver slots.
        insert_if_differs(w, e, held);
    }
}

}  // namespace quarnel_app::dressing
