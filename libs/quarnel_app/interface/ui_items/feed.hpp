// The container feed: the interface's picture of the player's backpack, bags, bank, bank bags and
// keyring, one snapshot per container with a view of every occupied slot, kept current each frame
// and pushed only where it changed, with the container events the served game's bag frames listen
// to ("BAG_UPDATE", "BAG_CLOSED", "BAG_OPEN", "ITEM_LOCK_CHANGED", "PLAYERBANKSLOTS_CHANGED"), the
// answer of HasKey() and the inventory failures turned into interface error lines.
//
// `resolve_slot` builds one slot's view from the replicated item and the caches; `run_containers`
// is one run of the feed against a `ContainerPort` (the installed script host for the system, a
// recording stand-in for tests); `feed_containers` is the system (UnitFeed).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_formats::item_random_properties {
class RandomPropertyCatalog;
}
namespace quarnel_app::net {
class Objects;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::items {
struct Items;
struct Countdowns;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::spell::cooldowns {
class Cooldowns;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::ui_petition {
struct PetitionState;
}

namespace quarnel_app::ui_items::feed {

using ContainerSlot = quarnel_ui::script::container::ContainerSlot;
using ContainerState = quarnel_ui::script::container::ContainerState;
using ScriptValue = quarnel_ui::script::types::ScriptValue;
using Instant = std::chrono::steady_clock::time_point;

// Everything a slot view reads besides the item's GUID. The object lookup and the template cache are
// required; every other source may be missing and then leaves its part of the view out.
struct SlotSources {
    const ::quarnel_app::net::Objects* objects = nullptr;
    const items::Items* templates = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    const quarnel_formats::item_random_properties::RandomPropertyCatalog* properties = nullptr;
    const quarnel_formats::item_visuals::EnchantCatalog* enchants = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;  // asks for missing templates and names
    const spell::cooldowns::Cooldowns* cooldowns = nullptr;
    const ui_action::Spells* spells = nullptr;
    const names::NameCache* names = nullptr;
    const ui_petition::PetitionState* petitions = nullptr;  // the charter records
    Instant now{};            // the interface clock's instant
    double ui_seconds = 0.0;  // the same moment as GetTime() reports it
    bool relic_slot = false;  // the player's class wears a relic instead of a ranged weapon
};

// The view of the item in one position: none for an empty position (GUID 0), the empty view (count
// and entry 0) for an item whose object or entry is not known yet, the instance's own parts alone
// while its template is not cached (it is asked for once), and the whole view once it is.
std::optional<ContainerSlot> resolve_slot(uint64_t guid, const SlotSources& from);

// The named enchantment lines of an item's seven slots, each with its slot's remaining time in whole
// seconds; empty without the enchantment catalog.
std::vector<quarnel_ui::script::container::EnchantView> item_enchant_views(
    const quarnel_protocol::messages::update_object::fields::ObjectFields& item, const items::Countdowns* timers,
    const quarnel_formats::item_visuals::EnchantCatalog* enchants, Instant now);

// Whether the player's class wears a relic instead of a ranged weapon; false without the class table
// or the player's class.
bool relic_slot(engine::World& w, const quarnel_protocol::messages::update_object::fields::ObjectFields& player);

// The keyring's slots at a character level (a level never sent counts as 1).
uint32_t keyring_size(std::optional<uint32_t> level);

// One inventory failure as a line: its GlobalStrings key and the finished text.
struct FailureLine {
    std::string_view key;
    std::string text;
    bool operator==(const FailureLine&) const = default;
};

// The interface side of one run. The system's port is the installed script host with the message
// channel; tests stand a recording port in its place.
class ContainerPort {
public:
    virtual ~ContainerPort() = default;
    // The interpreter's session number (a new number is a new or reloaded interface).
    [[nodiscard]] virtual uint64_t session() const = 0;
    virtual void set_container(int64_t container, std::optional<ContainerState> state) = 0;
    virtual void set_has_key(bool owned) = 0;
    virtual void fire_event(std::string_view name, std::vector<ScriptValue> args) = 0;
    // The interface's global of that name as text; none when missing, not text or empty.
    [[nodiscard]] virtual std::optional<std::string> global_text(std::string_view name) const = 0;
    // The failure lines of one run, in order, as interface error lines with their sounds.
    virtual void show_lines(const std::vector<FailureLine>& lines) = 0;
};

// What the feed last pushed into one interpreter.
struct FeedMemory {
    // The change counters as last read; none before the first read.
    std::optional<uint64_t> templates, cooldowns, names, petitions, countdowns;
    std::map<int64_t, ContainerState> containers;
    // The GUIDs in bag slots 19–22 (containers 1–4), then bank bag slots 0–5 (containers 5–10).
    std::array<uint64_t, 10> bags{};
    std::array<uint64_t, 24> bank{};
    bool has_key = false;
};

// The system's own state: the memo per interpreter and the reader of item changes.
struct ContainerFeedState {
    ui_script::VmMemo<FeedMemory> memo;
    items::ItemChanges changes;
};

// One run of the feed with `port` standing for the script host.
void run_containers(engine::World& world, ContainerFeedState& state, ContainerPort& port);

// The system: without an installed script host it does nothing.
void feed_containers(engine::World& world, engine::Local<ContainerFeedState> state);

}  // namespace quarnel_app::ui_items::feed
