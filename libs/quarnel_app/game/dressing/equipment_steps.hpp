// The steps of equipment resolution for players and creatures, one function each (or one for a
// few steps that share their state), in the order `resolve_equipment` calls them: whether the run
// is forced, the unit's key, the worn set, the hands and what they wield, the disarm, the held
// slots, the arrow, the quiver, helm and shoulders, and what is stored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/equipment.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_app::entities {
struct ItemDisplays;
struct Creatures;
struct ItemGlows;
struct Enchants;
}  // namespace quarnel_app::entities
namespace quarnel_app::entities::display {
struct DisplayModel;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_guild {
struct GuildState;
}
namespace quarnel_app::ui_tabard {
struct TabardDesign;
}

namespace quarnel_app::dressing::equipment_steps {

using creature_anim::Wielded;
using quarnel_app::net::ObjectFields;

// The worn body slots in the order of `WornEquip::body`.
inline constexpr std::array<uint8_t, 8> kBodySlots{3, 4, 5, 6, 7, 8, 9, 18};

// Stores the component only when it differs, so that its change tick means a change.
template <class T>
void insert_if_differs(engine::World& w, engine::Entity e, const T& value) {
    const T* stored = w.get<T>(e);
    if (!stored || !(*stored == value)) w.insert(e, value);
}

// The resources one run reads for every unit.
struct Ctx {
    engine::World& w;
    entities::ItemDisplays* items;
    const items::Items* templates;
    net::NetCommands* commands;
    engine::AssetServer* server;
    const entities::Creatures* creatures;
    entities::ItemGlows* glows;
    const entities::Enchants* enchants;
};

// The template facts of an item a unit holds in a hand.
struct Hand {
    uint32_t display = 0, inventory_type = 0;
    uint8_t sheath = 0, cls = 0, subclass = 0, material = 0;
};
using Hands = std::array<std::optional<Hand>, 3>;

// Whether every unit resolves this run: the first run, an item move, a new template or guild
// identity revision, a changed creature, enchant or tabard design resource, or a design that came or
// went. Records what it saw.
bool forced_run(engine::World& w, ResolveRevisions& rev, const items::Items* templates,
                const ui_guild::GuildState* guilds, const ui_tabard::TabardDesign* tabard);
// The entity indices whose update fields changed since the last run.
std::unordered_set<uint32_t> changed_stores(engine::World& w);

// 1–2: the sheath state (the animation driver's once it knows one) and the non-field inputs.
struct UnitKey {
    uint8_t sheath = 0;
    const VisualSheath* visual_sheath = nullptr;
    const creature_anim::NockedAmmo* ammo = nullptr;
    ResolveKey key;
};
UnitKey unit_key(const engine::World& w, engine::Entity e, const ObjectFields& f);
// Stores the key when it changed; false when the unit can keep what it has.
bool note_key(engine::World& w, engine::Entity e, const ResolveKey& key, bool must_run);

// 3: a player's worn set; incomplete while a template is still asked for. The own tabard shows
// the design being edited.
Equipment worn_equipment(const Ctx& c, const ObjectFields& f, const ui_guild::GuildState* guilds,
                         const ui_tabard::TabardDesign* tabard, bool self);

// 4: the unit's display model, and whether it holds items (a shapeshifted player does not).
struct Shape {
    const entities::display::DisplayModel* model = nullptr;
    bool character = true;
};
Shape unit_shape(const Ctx& c, const net::NetEntity& ne, bool player);

// 5: the three hands (main, off, ranged) from the visible items or the virtual item fields, and
// what each hand wields.
Hands hands_of(const Ctx& c, const ObjectFields& f, uint64_t guid, bool player);
Wielded wielded_of(const Hands& hands, uint32_t unit_flags);

// 6: the disarmed hand and its freeze.
struct Disarm {
    int hand = -1;  // -1: no hand is disarmed
    bool begins = false;
    std::optional<DisarmFreeze> freeze;
};
Disarm disarm_of(const Hands& hands, bool disarmed, const Wielded* stored_wielded, const DisarmFreeze* stored_freeze);

// 7: a hand's sheath state: the shown state without a visual sheath; the ranged hand follows the
// main hand for thrown weapons and the off hand otherwise.
uint8_t hand_state(uint8_t hand, const VisualSheath* vs, uint8_t sheath, const Hands& hands);
// Where a hand item hangs while its hand is disarmed (-1: hidden); a disarm that begins takes the
// freeze from here.
int disarmed_attach(int attach, bool begins, std::optional<DisarmFreeze>& freeze, uint32_t display, uint8_t hand);
// The held hand items and the dressed hands.
void hold_hands(const Ctx& c, const ObjectFields& f, bool player, bool character, const Hands& hands,
                Disarm& disarm, const UnitKey& key, HeldItems& held, DressKey& dress);

// 8: every held hand model has loaded.
bool hand_models_ready(const entities::ItemDisplays& items, const HeldItems& held);

// 9: the arrow nocked on a drawn bow.
void nock_arrow(const Ctx& c, const UnitKey& key, bool character, const Hands& hands, HeldItems& held);

// 10: the quiver of a player drawing a ranged weapon, from the first quiver bag.
void hang_quiver(const Ctx& c, const ObjectFields& f, const UnitKey& key, const Hands& hands, HeldItems& held);

// 11: helm and shoulders, from the player's items or the creature's extra display.
void head_and_shoulders(const Ctx& c, const ObjectFields& f, uint64_t guid, bool player, bool character,
                        const entities::display::DisplayModel* model, HeldItems& held);

// 12–14: the held items with their grip, the wielded hands and the freeze, each stored when it
// changed.
void store_held(engine::World& w, engine::Entity e, const HeldItems& held, const Wielded& wielded,
                const std::optional<DisarmFreeze>& freeze, const DisarmFreeze* stored_freeze);

}  // namespace quarnel_app::dressing::equipment_steps
