/*
 * Sets up the script interface in a Lua state by running a fixed table of 93 installers in order.
 * The table and the walk are kept apart: install_steps hands out the table as a read-only view,
 * and run_install_steps goes through whatever view it is given. Each row pairs a name with a
 * function that takes the state and returns a Step; the walk uses the function alone. The Lua
 * state is the one thing passed from row to row, so a later installer can build on what an earlier
 * one left there. The first failure ends the run and goes back to the caller.
 */
#include "quarnel_ui/script/host/install_table.hpp"

#include <array>

#include "quarnel_ui/script/action/action.hpp"
#include "quarnel_ui/script/action_bar_toggles.hpp"
#include "quarnel_ui/script/addon/functions.hpp"
#include "quarnel_ui/script/auction/auction.hpp"
#include "quarnel_ui/script/battlefield_positions/battlefield_positions.hpp"
#include "quarnel_ui/script/battlefield_queue/battlefield_queue.hpp"
#include "quarnel_ui/script/battlefield_score/battlefield_score.hpp"
#include "quarnel_ui/script/channel/channel.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/chat_misc/chat_misc.hpp"
#include "quarnel_ui/script/chat_send/chat_send.hpp"
#include "quarnel_ui/script/chat_types/chat_types.hpp"
#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/dressup/dressup.hpp"
#include "quarnel_ui/script/examine/examine.hpp"
#include "quarnel_ui/script/gm_ticket/gm_ticket.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/item_text/item_text.hpp"
#include "quarnel_ui/script/mail/mail.hpp"
#include "quarnel_ui/script/pvp/pvp.hpp"
#include "quarnel_ui/script/reputation/reputation.hpp"
#include "quarnel_ui/script/skills/skills.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"
#include "quarnel_ui/script/weapon_enchant/weapon_enchant.hpp"
#include "quarnel_ui/script/worn_display/worn_display.hpp"
#include "quarnel_ui/script/worldmap/worldmap.hpp"
#include "quarnel_ui/script/worldmap_arrow/worldmap_arrow.hpp"
#include "quarnel_ui/script/tooltip/verbs.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/party/party.hpp"
#include "quarnel_ui/script/summon/summon.hpp"
#include "quarnel_ui/script/duel/duel.hpp"
#include "quarnel_ui/script/follow/follow.hpp"
#include "quarnel_ui/script/guild/guild.hpp"
#include "quarnel_ui/script/keybind/keybind.hpp"
#include "quarnel_ui/script/death/death.hpp"
#include "quarnel_ui/script/aura/aura.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/addon_message/addon_message.hpp"
#include "quarnel_ui/script/client/client.hpp"
#include "quarnel_ui/script/colorselect/colorselect.hpp"
#include "quarnel_ui/script/bank/bank.hpp"
#include "quarnel_ui/script/bind_confirm/bind_confirm.hpp"
#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/inventory_verbs/inventory_verbs.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/frame_enum.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/input_verbs/input_verbs.hpp"
#include "quarnel_ui/script/loot/loot.hpp"
#include "quarnel_ui/script/loot_roll/loot_roll.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/macros/macros.hpp"
#include "quarnel_ui/script/merchant/merchant.hpp"
#include "quarnel_ui/script/minimap/minimap.hpp"
#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/script/modelframe/kind_tables.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/saved/saved.hpp"
#include "quarnel_ui/script/scrollframe.hpp"
#include "quarnel_ui/script/session/session.hpp"
#include "quarnel_ui/script/simplehtml.hpp"
#include "quarnel_ui/script/slider/slider.hpp"
#include "quarnel_ui/script/sound/sound.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/trade/trade.hpp"
#include "quarnel_ui/script/trainer/trainer.hpp"
#include "quarnel_ui/script/gossip/gossip.hpp"
#include "quarnel_ui/script/taxi/taxi.hpp"
#include "quarnel_ui/script/tradeskill/api.hpp"
#include "quarnel_ui/script/craft/craft.hpp"
#include "quarnel_ui/script/camera_view/camera_view.hpp"
#include "quarnel_ui/script/pet/pet.hpp"
#include "quarnel_ui/script/petition/petition.hpp"
#include "quarnel_ui/script/screenshot/screenshot.hpp"
#include "quarnel_ui/script/shapeshift/shapeshift.hpp"
#include "quarnel_ui/script/social/social.hpp"
#include "quarnel_ui/script/stable/stable.hpp"
#include "quarnel_ui/script/talent/talent.hpp"
#include "quarnel_ui/script/tutorial/tutorial.hpp"
#include "quarnel_ui/script/quest/quest.hpp"
#include "quarnel_ui/script/quest_log/quest_log.hpp"
#include "quarnel_ui/script/binder/binder.hpp"
#include "quarnel_ui/script/dialog_verbs/dialog_verbs.hpp"
#include "quarnel_ui/script/instance/instance.hpp"
#include "quarnel_ui/script/worldstate/worldstate.hpp"

namespace quarnel_ui::script::host {

namespace {

// Step n is row n - 1. Installers from the same module are not grouped: the order is the contract.
constexpr std::array<InstallStep, 93> INSTALL_STEPS{{
    {"handler_prof::install", &handler_prof::install},
    {"addon::install", &addon::install},
    {"addon_message::install", &addon_message::install},
    {"chat_send::install", &chat_send::install},
    {"chat_types::install", &chat_types::install},
    {"chat_misc::install", &chat_misc::install},
    {"channel::install", &channel::install},
    {"chat_window::install", &chat_window::install},
    {"client::install", &client::install},
    {"screenshot::install", &screenshot::install},
    {"stdlib::sandbox", &stdlib::sandbox},
    {"lua50::install", &lua50::install},
    {"stdlib::install", &stdlib::install},
    {"object::install", &object::install},
    {"frame_enum::install", &frame_enum::install},
    {"font::install", &font::install},
    {"unit::bindings::install", &unit::bindings::install},
    {"party::install", &party::install},
    {"social::install", &social::install},
    {"guild::install", &guild::install},
    {"petition::install", &petition::install},
    {"binder::install", &binder::install},
    {"summon::install", &summon::install},
    {"bind_confirm::install", &bind_confirm::install},
    {"instance::install", &instance::install},
    {"gm_ticket::install", &gm_ticket::install},
    {"duel::install", &duel::install},
    {"follow::install", &follow::install},
    {"camera_view::install", &camera_view::install},
    {"input_verbs::install", &input_verbs::install},
    {"session::install", &session::install},
    {"pvp::install", &pvp::install},
    {"worn_display::install", &worn_display::install},
    {"death::install", &death::install},
    {"aura::install", &aura::install},
    {"cvars::install", &cvars::install},
    {"nameplate::install_verbs", &nameplate::install_verbs},
    {"saved::install", &saved::install},
    {"keybind::install", &keybind::install},
    {"sound::install", &sound::install},
    {"ui_errors::install", &ui_errors::install},
    {"pointer::install", &pointer::install},
    {"action::install", &action::install},
    {"action_bar_toggles::install", &action_bar_toggles::install},
    {"container::install", &container::install},
    {"cursor::install", &cursor::install},
    {"spellbook::install", &spellbook::install},
    {"macros::install", &macros::install},
    {"talent::install", &talent::install},
    {"dialog_verbs::install", &dialog_verbs::install},
    {"battlefield_score::install", &battlefield_score::install},
    {"battlefield_queue::install", &battlefield_queue::install},
    {"battlefield_positions::install", &battlefield_positions::install},
    {"tutorial::install", &tutorial::install},
    {"worldmap_arrow::install", &worldmap_arrow::install},
    {"shapeshift::install", &shapeshift::install},
    {"pet::install", &pet::install},
    {"gossip::install", &gossip::install},
    {"merchant::install", &merchant::install},
    {"bank::install", &bank::install},
    {"stable::install", &stable::install},
    {"item_text::install", &item_text::install},
    {"mail::install", &mail::install},
    {"auction::install", &auction::install},
    {"trainer::install", &trainer::install},
    {"taxi::install", &taxi::install},
    {"trade::install", &trade::install},
    {"inspect::install", &inspect::install},
    {"dressup::install", &dressup::install},
    {"tabard::install", &tabard::install},
    {"tradeskill::api::install", &tradeskill::api::install},
    {"craft::install", &craft::install},
    {"reputation::install", &reputation::install},
    {"skills::install", &skills::install},
    {"item_stats::install", &item_stats::install},
    {"char_stats::install", &char_stats::install},
    {"inventory_verbs::install", &inventory_verbs::install},
    {"weapon_enchant::install", &weapon_enchant::install},
    {"loot::install", &loot::install},
    {"loot_roll::install", &loot_roll::install},
    {"quest::install", &quest::install},
    {"quest_log::install", &quest_log::install},
    {"messageframe::install", &messageframe::install},
    {"scrollframe::install", &scrollframe::install},
    {"simplehtml::install", &simplehtml::install},
    {"slider::install", &slider::install},
    {"colorselect::install", &colorselect::install},
    {"minimap::install", &minimap::install},
    {"modelframe::install", &modelframe::install},
    {"tooltip::verbs::install", &tooltip::verbs::install},
    {"worldmap::install", &worldmap::install},
    {"worldstate::install", &worldstate::install},
    {"net_stats::install", &net_stats::install},
}};

}  // namespace

// The view points at a constant with static storage, so it may be kept for the life of the process
// without a copy. Its length comes from the array, whose size is written out as 93, so adding or
// removing a row means changing that number too. One row too many does not compile, but one too
// few does: it leaves a last element with no installer given, which the walk would still reach. To
// place a row, count from 0: stdlib::sandbox is step 11 and so index 10, with lua50::install and
// stdlib::install at 11 and 12.
std::span<const InstallStep> install_steps() { return INSTALL_STEPS; }

// The installers are called directly, with no protect around them, so each one has to catch its
// own Lua errors and return them as a Step, the way handler_prof::install does. An empty span runs
// nothing and succeeds. A caller can pass part of the table: its first 13 rows end with
// stdlib::install. Nothing remembers what has run, so a second call on the same state calls each
// installer given again.
Step run_install_steps(lua_State* L, std::span<const InstallStep> steps) {
    // Rows run from front to back, with no sorting and no check of what a step depends on, so the
    // position in the span is all that decides what an installer finds in the state. In the full
    // table handler_prof::install comes first, which gives the state its profiler record before
    // the other installers run, and stdlib::sandbox comes before both lua50::install and
    // stdlib::install. Moving a row changes these relations without any message.
    for (const InstallStep& step : steps) {
        // The installer's own error is returned unchanged; the row's name is not added, so a
        // caller that wants to report which step failed has to find that out itself. Nothing is
        // undone either. If step 14, object::install, fails, the 13 before it have already changed
        // the state and the 79 after it never run, so the state is only partly set up when the
        // error arrives.
        if (Step done = step.install(L); !done) return done;
    }
    // Reached only when no step given has failed. The empty braces build a Step without an error,
    // which tests as true, like the result of a protect that went through.
    return {};
}

}  // namespace quarnel_ui::script::host
