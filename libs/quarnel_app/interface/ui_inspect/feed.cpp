/*
 * Keeps the interface's inspect window in step with the player its unit token names. feed_inspect
 * takes queued requests first, since they set the token, then a queued clear, and then goes from
 * token to GUID to entity; if one of these is missing, withdraw takes back what was shown.
 * Otherwise it points the booth at the entity, builds a view from the visible item fields and
 * pushes it only when it differs from the last one. InspectFeedState holds that last view and
 * level for one interpreter.
 */
#include "quarnel_app/interface/ui_inspect/feed.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_inspect {

namespace feed_detail {

using quarnel_ui::script::char_stats::InspectView;
using quarnel_ui::script::types::ScriptValue;

constexpr engine::log::Target kLog{"quarnel_app::ui_inspect"};
constexpr uint8_t kEnchantSlots = 7;

std::optional<uint64_t> resolve(std::string_view token, const InspectWho& who) {
    static const target::Selection kNoSelection{};
    return ui_unit::player_token_guid(token, who.selection ? **who.selection : kNoSelection,
                                      who.group ? &**who.group : nullptr);
}

// Each queued inspect request that names a player goes to the server and makes its token the
// target; the last such request of the frame wins.
void send_requests(quarnel_ui::script::UiScript& host, engine::ResMut<InspectTarget>& target, const InspectWho& who,
                   InspectSources& sources) {
    for (std::string& token : host.take_inspect_notifies()) {
        const auto guid = resolve(token, who);
        // A token that names no player is skipped and leaves the earlier target in place.
        if (!guid) {
            engine::log::debug(kLog, "inspect: {:?} did not resolve to a player guid — nothing sent", token);
            continue;
        }
        engine::log::debug(kLog, "inspect: {:?} -> {:#x}; sending CMSG_INSPECT", token, *guid);
        if (sources.commands)
            (void)(*sources.commands)
                .bypass_change_detection()
                .send(net::ClientCommand::make<net::ClientCommandKind::Inspect>(*guid));
        // The token is moved from last, after the lookup and the log line have read it. It is
        // stored even when there is no command channel.
        target.edit().token = std::move(token);
    }
}

// Nobody to show: the interface loses the view it holds and the booth its unit.
void withdraw(quarnel_ui::script::UiScript& host, engine::ResMut<InspectFeedState>& state,
              engine::ResMut<portrait::InspectBooth>& booth) {
    // last_view doubles as the mark that the interface holds something, so repeated passes without
    // a player push nothing. The level is forgotten with it, so the next player's level is
    // announced even if it is the same.
    if (state.get().last_view) {
        host.set_inspect(std::nullopt);
        InspectFeedState& memo = state.edit();
        memo.last_view.reset();
        memo.last_level.reset();
    }
    if (booth.get().unit) booth.edit().unit.reset();
}

void point_booth(engine::ResMut<portrait::InspectBooth>& booth, engine::Entity unit, float facing) {
    const portrait::InspectBooth& now = booth.get();
    // Comparing first keeps edit() for real changes of unit or facing.
    if (now.unit == unit && now.facing == facing) return;
    portrait::InspectBooth& edit = booth.edit();
    edit.unit = unit;
    edit.facing = facing;
}

}  // namespace feed_detail

std::optional<ui_char::InvSlotView> inspect_slot_view(const net::ObjectFields& fields, uint8_t s,
                                                      const ui_char::SlotViewSources& from) {
    const auto entry = fields.player_visible_item_entry(s);
    if (!entry) return std::nullopt;
    const int32_t property = fields.player_visible_item_properties(s);

    ui_char::InvSlotView v;
    v.item_id = *entry;
    v.count = 1;
    // Without a template the view still carries item id, count and enchantments, and the icon is
    // looked up with display id 0.
    uint32_t display_id = 0;
    if (const items::ItemInfo* info = from.templates ? from.templates->template_of(*entry, 0, from.commands) : nullptr) {
        // The link needs the name too, so it is built before the name is moved into the view.
        std::string name = items::RollCatalogs{from.properties}.name(info->name, property);
        v.link = ui_items::item_link_full(*entry, 0, property, 0, name, info->quality);
        v.name = std::move(name);
        v.quality = info->quality;
        display_id = info->display_info_id;
    }
    v.texture = ui_char::display_icon(from, display_id);
    if (from.enchants) {
        std::vector<items::EnchantEntry> entries;
        // Empty enchantment positions are skipped, but each entry keeps its own position e, so a
        // gap does not shift the later ones.
        for (uint8_t e = 0; e < feed_detail::kEnchantSlots; ++e)
            if (const auto id = fields.player_visible_item_enchant(s, e)) entries.push_back({int32_t(*id), 0, e, {}});
        for (items::EnchantView& line : items::enchant_lines(entries, from.enchants))
            v.enchants.push_back({line.slot, line.negative, std::move(line.name), 0, std::nullopt});
    }
    return v;
}

void feed_inspect(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                  engine::ResMut<InspectTarget> target, engine::ResMut<InspectFeedState> state,
                  engine::ResMut<portrait::InspectBooth> booth, InspectSources sources, InspectWho who) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    if (const uint64_t session = host.session(); session != state.get().vm) {
        InspectFeedState& memo = state.edit();
        memo.vm = session;
        memo.last_view.reset();
        memo.last_level.reset();
    }

    send_requests(host, target, who, sources);
    // The clear comes after the requests, so a target set in this same pass is cleared too. It is
    // taken before the token is tested, so it is used up even when there is no target.
    if (host.take_inspect_clear() && target.get().token) target.edit().token.reset();

    const std::optional<std::string>& token = target.get().token;
    const std::optional<uint64_t> guid = token ? resolve(*token, who) : std::nullopt;
    const std::optional<engine::Entity> entity = guid && who.index ? (*who.index)->find(*guid) : std::nullopt;
    if (!entity) return withdraw(host, state, booth);

    point_booth(booth, *entity, host.model_pane_facing(kModelFrame));
    const auto store = who.stores.get(*entity);
    if (!store) return;
    const net::ObjectFields& fields = std::get<0>(*store).fields;

    ui_char::SlotViewSources from;
    from.templates = sources.items ? &**sources.items : nullptr;
    from.displays = sources.displays ? &(*sources.displays)->catalog : nullptr;
    from.properties = sources.properties ? &(*sources.properties)->catalog : nullptr;
    from.enchants = sources.enchants ? &(*sources.enchants)->catalog : nullptr;
    from.commands = sources.commands ? &(*sources.commands).bypass_change_detection() : nullptr;

    InspectView view;
    // View 0 and the views above 19 are not written here and keep their defaults.
    for (uint8_t s = 0; s < kVisibleSlots; ++s) view.slots[s + 1u] = inspect_slot_view(fields, s, from);
    view.unit = *token;
    view.guid = *guid;
    // The memo takes the view by move, so set_inspect has to come first; the event follows once
    // the new view is in place.
    if (state.get().last_view != view) {
        host.set_inspect(view);
        state.edit().last_view = std::move(view);
        host.fire_event("UNIT_INVENTORY_CHANGED", {ScriptValue(std::string_view(*token))});
    }

    const std::optional<uint32_t> level = fields.unit_level();
    // The level is compared on its own, so a level gained with unchanged equipment fires only
    // UNIT_LEVEL.
    if (level == state.get().last_level) return;
    state.edit().last_level = level;
    host.fire_event("UNIT_LEVEL", {ScriptValue(std::string_view(*token))});
}

}  // namespace quarnel_app::ui_inspect
