// The action bar feed. Once per run it is the one place where the queued interface errors of every
// module are shown; then it keeps the interface's picture of the action bars in step with the game:
// the view of every occupied slot (icon, count, consumable flag), the bonus bar offset of the
// shapeshift form, and the icons and counts that change while the bars do not (the weapon on the
// Attack action, an active toggle's icon, item counts). Each change is announced with
// "ACTIONBAR_SLOT_CHANGED" or "UPDATE_BONUS_ACTIONBAR".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_action/fail_lines.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_tradeskill/tradeskill.hpp"
#include "quarnel_ui/script/action/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_action {

// The catalogues that name what a cast failure is about, each optional: without one, a failure
// about that kind of thing shows its plain text.
struct FailNameTables {
    engine::Option<engine::Res<ui_tradeskill::SpellFocus>> focus;
    engine::Option<engine::Res<area::AreaTableRes>> areas;
    engine::Option<engine::Res<SpellMechanics>> mechanics;
    using bundle = engine::Bundle<decltype(focus), decltype(areas), decltype(mechanics)>;

    FailNames names() const;
};

// The objects the cast-failure lines count the player's items in.
struct FailObjects {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self), decltype(me)>;
};

struct HeldIconTables;

using quarnel_ui::script::action::ActionSlot;

// The icon of an item whose template or display is not known (yet).
inline constexpr std::string_view kUnknownItemIcon = "Interface\\Icons\\INV_Misc_QuestionMark";

// What the feed last told one interpreter.
struct FeedMemory {
    std::map<uint32_t, ActionSlot> slots;  // by the interface's 1-based slot number
    uint64_t item_answers = 0;             // the template cache's answer count at the last rebuild
    uint64_t macro_generation = 0;         // the interface's macro change count at the last rebuild
    uint8_t bonus_offset = 0;
    bool primed = false;                   // a full rebuild was done for this interpreter
};

// The icon a spell shows on an action button: without the player's fields its own icon; the melee
// attack shows the form or main-hand icon, a ranged auto-repeat shot the ranged weapon's (when there
// is one); a toggle whose aura is on shows its active icon; else its own icon. Without `tables` the
// held items are not looked at.
[[nodiscard]] std::optional<std::string> spell_action_icon(uint32_t spell_id,
                                                           const quarnel_formats::spells::SpellDisplay& spell,
                                                           const Spells& spells, const ObjectFields* player,
                                                           const HeldIconTables* tables);

// Does nothing without a script host. Otherwise empties the six error queues into the interface
// (`drain_errors`), follows the bonus bar offset of the player's form, rebuilds every slot view when
// the bar, the macros or the item templates changed (or the interpreter is new) and sends the views
// that differ, then brings the item counts and the weapon and toggle icons up to date.
void feed_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                  engine::ResMut<PlayerActions> actions, ErrorQueues queues, engine::Option<engine::Res<Spells>> spells,
                  FailObjects objects, engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::Res<entities::ItemDisplays>> displays,
                  engine::Option<engine::Res<items::ItemSubClasses>> subclasses, FailNameTables names,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                  engine::Local<ui_script::VmMemo<FeedMemory>> memory, MessageSink sink);

}  // namespace quarnel_app::ui_action
