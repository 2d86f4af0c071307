// The mouse-over tooltip: keeps the interface's world tooltip in step with what the pointer is over
// in the world. A hovered unit's view is stored under "mouseover" every frame and the tooltip shows
// that token; a game object gets its template's name with its lock lines; a corpse gets one line
// naming its owner. The tooltip is rebuilt only when its subject changes (for a unit: any field of
// its view but health and power), so the interface's tooltip scripts run once per new subject, and
// it fades once when the pointer leaves everything.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/lock.hpp"
#include "quarnel_app/game/target/rule_inputs.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_ui/script/tooltip_unit/tint.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::ui_tooltip {

using quarnel_ui::script::tooltip_unit::TooltipTint;
using quarnel_ui::script::unit::UnitState;
using TooltipLine = std::pair<std::string, TooltipTint>;

// What the world tooltip was last built for.
struct LastHover {
    enum class Kind : uint8_t { None, Unit, GameObject, Corpse };
    Kind kind = Kind::None;
    uint64_t guid = 0;
    bool operator==(const LastHover&) const = default;

    static LastHover none() { return {}; }
    static LastHover unit(uint64_t g) { return {Kind::Unit, g}; }
    static LastHover gameobject(uint64_t g) { return {Kind::GameObject, g}; }
    static LastHover corpse(uint64_t g) { return {Kind::Corpse, g}; }
};

// The driver's memory. The pieces kept per interpreter start again for a reloaded interface, so it
// gets the tooltip and the "mouseover" view again; the probe's last text lives for the run.
struct HoverMemo {
    engine::Local<ui_script::VmMemo<LastHover>> last_hover;
    // The view the tooltip was last built from, with health and power (and their maxima) zeroed.
    engine::Local<ui_script::VmMemo<std::optional<UnitState>>> last_unit_view;
    engine::Local<std::string> probe_text;
    // A view is stored under "mouseover" in the script host.
    engine::Local<ui_script::VmMemo<bool>> mouseover_pushed;
    using bundle =
        engine::Bundle<decltype(last_hover), decltype(last_unit_view), decltype(probe_text), decltype(mouseover_pushed)>;
};

// ---- the pure steps --------------------------------------------------------------------------

// The view with the fields that tick without changing what the tooltip shows (health, power and
// their maxima) set to 0.
UnitState compare_copy(UnitState view);

// The pointer in interface units (origin bottom left) for a tooltip that follows it: the window's
// cursor when it is inside the window, else the hover probe's point (logical pixels), else none.
// The interface's height is 768 units times the interface scale over the window's logical height.
std::optional<glm::vec2> interface_point(const engine::platform::Window& window, float ui_scale,
                                         std::optional<glm::vec2> probe_point);

// What the lock lines of a game object are made from.
struct LockLineInputs {
    const target::lock::LockSlots* slots = nullptr;  // none: the object has no lock
    // The object's facts; none when its update fields are not known (no "LOCKED" line then).
    std::optional<target::lock::GoLockFacts> facts;
    // The lock ladder's verdict for the player; only read for a locked object with slots.
    std::function<target::lock::LockVerdict()> verdict;
    // The key item's name (the template cache asks for an unknown one) and a lock type's name.
    std::function<std::optional<std::string>(uint32_t item)> item_name;
    std::function<std::optional<std::string>(uint32_t lock_type)> lock_type_name;
};

// "LOCKED" (red when the lock has slots none of which opens it for the player now, else green), then
// what the first lock slot asks for when its action applies to the object's state: the key item in
// white, or, for an object that is not locked, the lock type in red. A line whose text is missing is
// left out.
std::vector<TooltipLine> lock_lines(const Lookup& strings, const LockLineInputs& in);

// ---- the system --------------------------------------------------------------------------------

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using PrimaryWindows =
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>;
using SelfStores = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;

// The caches the tooltip reads and asks: unit and owner names, game-object templates, key items,
// with the channel the asks go out on, and the group (for the unit's raid icon).
struct HoverCaches {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::ResMut<net::NetCommands>> commands;
    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    using bundle = engine::Bundle<decltype(names), decltype(commands), decltype(templates), decltype(items),
                                  decltype(group)>;
};

void drive_mouseover_tooltip(ScriptHost host, engine::Option<engine::Res<target::Hovered>> hovered,
                             engine::Option<engine::Res<target::HoveredObject>> hovered_object,
                             PrimaryWindows windows, engine::Query<const net::ObjectStore&> stores,
                             engine::Query<const world_touch::GoAnim&> anims, SelfStores self, HoverCaches caches,
                             target::ReactionInputs reaction, target::GoLockInputs locks,
                             engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                             engine::Option<engine::Res<ui_script::UiScaleCvar>> ui_scale, HoverMemo memo,
                             ui_unit::SnapshotTables tables);

}  // namespace quarnel_app::ui_tooltip
