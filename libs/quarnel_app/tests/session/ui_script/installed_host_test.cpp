// Every method of the application's seam, driven through the host the programs install (the
// world's InstalledHost over a real interpreter): a feed reaches what the interface's functions
// read, a take hands over what the interface queued. The seam's methods are pure, so a method the
// installed host does not forward does not build; a forward that answers nothing fails its row.
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace session_ui_script_installed_host_test_file {

namespace {

namespace cursor = quarnel_ui::script::cursor;
namespace kinds = quarnel_ui::widget::kinds;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A world with a real interpreter installed the way the programs install it, and the seam beside it.
struct Installed {
    // Owns the installed host, and through it the interpreter; ui() and vm() look both up in here
    // on each call.
    engine::World world;

    Installed() {
        auto made = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(made.has_value());
        // The interpreter moves into the world, so from here on it is reached through vm() or the
        // seam.
        quarnel_app::ui_script::install_vm(world, std::move(*made));
    }
    // The seam under test. A row acts on one side, seam or interpreter, and looks at the other, so
    // a call that is not forwarded leaves the expected effect missing.
    quarnel_app::UiScript& ui() { return world.non_send_mut<quarnel_app::ui_script::InstalledHost>()->seam(); }
    quarnel_ui::script::UiScript& vm() { return *quarnel_app::ui_script::installed_vm(world); }

    // A failed script is reported with its source and message. The assertion leaves this helper
    // alone; the row that called it goes on.
    void run(const std::string& source) {
        const auto ran = vm().run(source);
        ASSERT_TRUE(ran.has_value()) << source << ": " << ran.error().message;
    }
    // The values of `expression`s, joined by commas ("error: ..." on a Lua error).
    std::string eval(const std::string& expressions) {
        // Takes a comma-separated list, as Lua's return does, so one call can read several values.
        auto out = vm().eval("return " + expressions);
        if (!out) return "error: " + out.error().message;
        std::string joined;
        for (size_t i = 0; i < out->size(); ++i) joined += (i ? "," : "") + (*out)[i];
        return joined;
    }
    // One key-binding command (by default SEAMCMD, recording the key state in `seam_ran`, on W).
    void bind_command(std::string body = "seam_ran = keystate", std::string name = "SEAMCMD", std::string key = "W") {
        quarnel_ui::bindings_xml::Binding b;
        b.name = name;
        b.body = std::move(body);
        // The body runs on release as well as on press, with `keystate` telling which, so bodies
        // that care must test it.
        b.run_on_up = true;
        vm().register_bindings({b});
        // The command is registered before a key is bound to it. A second call with another name
        // and key adds a command beside the first.
        run("SetBinding('" + key + "', '" + name + "')");
    }
    // A frame that writes each "SEAM_EVENT" and its arguments into `seen`.
    void watch_event() {
        // Clears `seen` first, so that nil means the event has not arrived. The handler reads the
        // globals `event` and `arg1` to `arg3`; arguments not passed show as "nil".
        run("seen = nil local f = CreateFrame('Frame') f:RegisterEvent('SEAM_EVENT') "
            "f:SetScript('OnEvent', function() seen = event .. ' ' .. tostring(arg1) .. ' ' .. tostring(arg2) .. ' ' "
            ".. tostring(arg3) end)");
    }
    // UIParent and GameTooltip, which the world tooltip builds on.
    void tooltip_frames() { run("if not UIParent then CreateFrame('Frame', 'UIParent') end "
                                "CreateFrame('GameTooltip', 'GameTooltip', UIParent)"); }
    // Returns a copy of the tooltip's state. Call tooltip_frames() first, because the frame is
    // looked up by name and must exist.
    kinds::TooltipState tooltip() {
        auto model = vm().model_mut();
        return std::get<kinds::TooltipState>(model->arena.frame(*model->arena.lookup("GameTooltip"))->state);
    }
    // A copy of the state of the minimap frame named "Mini", which the row must have created under
    // that name.
    kinds::MinimapState minimap() {
        auto model = vm().model_mut();
        return std::get<kinds::MinimapState>(model->arena.frame(*model->arena.lookup("Mini"))->state);
    }
    // Puts an item on the cursor by writing the model, without any bag contents behind it. The
    // split of 2 is the count that later shows up in the requests.
    void hold_item(int64_t bag, uint32_t slot) {
        cursor::CursorItem item;
        item.bag = bag;
        item.slot = slot;
        item.item_id = 99;
        item.split = 2;
        item.link = "|cffffffff|Hitem:99|h[Cloth]|h|r";
        item.icon = "Interface\\Icons\\Cloth";
        vm().model_mut()->cursor->payload = cursor::payload::Item{item};
    }
};

// Looks for the pair anywhere in the list, since the interpreter may hold entries of its own
// beside the row's.
bool has_pair(const Pairs& pairs, const std::string& a, const std::string& b) {
    for (const auto& [x, y] : pairs)
        if (x == a && y == b) return true;
    return false;
}

struct SeamRow {
    const char* method;
    // Gets an Installed of its own, so a row may leave bindings, frames and queues behind.
    std::function<void(Installed&)> drive;
};

// One row per method of quarnel_app::UiScript, in the order it declares them.
const std::vector<SeamRow>& seam_rows() {
    // Built once, on the first call, and kept for the whole run.
    static const std::vector<SeamRow> rows = {
        // ---- bindings
        {"binding_keys",
         [](Installed& t) {
             t.bind_command();
             EXPECT_TRUE(has_pair(t.ui().binding_keys(), "W", "SEAMCMD"));
         }},
        {"default_bindings",
         [](Installed& t) {
             // Set on the interpreter and compared whole: the defaults hold nothing but what was
             // given.
             t.vm().set_default_bindings({{"Q", "SEAMCMD"}});
             EXPECT_EQ(t.ui().default_bindings(), (Pairs{{"Q", "SEAMCMD"}}));
         }},
        {"execute_binding",
         [](Installed& t) {
             t.bind_command();
             // Three outcomes are told apart: true when the command ran, false when there is no
             // such command, and an error with the Lua message when its body failed.
             EXPECT_EQ(t.ui().execute_binding("SEAMCMD", true), true);
             // The second argument was true, a key press, which the body sees as "down".
             EXPECT_EQ(t.eval("seam_ran"), "down");
             EXPECT_EQ(t.ui().execute_binding("NOSUCHCOMMAND", true), false);
             // Another name and key, so the failing command does not replace SEAMCMD.
             t.bind_command("error('seam boom')", "SEAMFAIL", "E");
             const auto failed = t.ui().execute_binding("SEAMFAIL", true);
             ASSERT_FALSE(failed.has_value());
             EXPECT_NE(failed.error().find("seam boom"), std::string::npos) << failed.error();
         }},
        {"keybind_snapshot",
         [](Installed& t) {
             t.bind_command();
             // The snapshot may list other commands, so the row passes over them and demands that
             // SEAMCMD has exactly the key W.
             bool found = false;
             for (const auto& row : t.ui().keybind_snapshot())
                 if (row.command == "SEAMCMD") found = row.keys == std::vector<std::string>{"W"};
             EXPECT_TRUE(found);
         }},
        {"keybinds_generation",
         [](Installed& t) {
             const uint64_t before = t.ui().keybinds_generation();
             t.bind_command();
             // Registering and binding may each raise the counter, so the row asks for growth and
             // not for a set step.
             EXPECT_GT(t.ui().keybinds_generation(), before);
         }},
        {"load_binding_set",
         [](Installed& t) {
             // Set 2 is filled but not in force until it is loaded, which lets the row tell an
             // ignored load from a real one.
             t.vm().seed_binding_set(2, Pairs{{"Q", "SEAMCMD"}});
             t.ui().load_binding_set(-1);  // no set: nothing changes
             EXPECT_NE(t.vm().current_binding_set(), 2u);
             t.ui().load_binding_set(2);
             EXPECT_EQ(t.vm().current_binding_set(), 2u);
             // Loading must bring in the set's keys as well as its number.
             EXPECT_TRUE(has_pair(t.vm().binding_keys(), "Q", "SEAMCMD"));
         }},
        {"seed_binding_set",
         [](Installed& t) {
             t.ui().seed_binding_set(1, Pairs{{"Q", "SEAMCMD"}});
             // Seeding stores a set without a visible effect, so the interpreter loads it to show
             // that the pairs arrived.
             t.vm().load_binding_set(1);
             EXPECT_TRUE(has_pair(t.vm().binding_keys(), "Q", "SEAMCMD"));
         }},
        {"take_binding_input",
         [](Installed& t) {
             // Jump is called on press alone, so one press leaves exactly one verb.
             t.bind_command("if keystate == 'down' then Jump() end");
             ASSERT_EQ(t.ui().execute_binding("SEAMCMD", true), true);
             const auto verbs = t.ui().take_binding_input();
             ASSERT_EQ(verbs.size(), 1u);
             EXPECT_EQ(verbs[0].tag, 0u);  // Jump
             EXPECT_TRUE(t.ui().take_binding_input().empty());
         }},
        {"take_keybind_requests",
         [](Installed& t) {
             t.run("SaveBindings(2)");
             // The request carries the set number handed to SaveBindings.
             EXPECT_EQ(t.ui().take_keybind_requests(), (std::vector<int>{2}));
             EXPECT_TRUE(t.ui().take_keybind_requests().empty());
         }},
        {"take_mouselook_calls",
         [](Installed& t) {
             t.run("MouselookStart() MouselookStop()");
             // Start is true and stop is false, in call order, so a start and stop between two
             // takes are both seen.
             EXPECT_EQ(t.ui().take_mouselook_calls(), (std::vector<bool>{true, false}));
         }},
        {"set_turn_or_action_held",
         [](Installed& t) {
             t.ui().set_turn_or_action_held(true);
             // The interface reads the held button as 1 or nil, not as true or false.
             EXPECT_EQ(t.eval("tostring(IsMouselooking())"), "1");
             t.ui().set_turn_or_action_held(false);
             EXPECT_EQ(t.eval("tostring(IsMouselooking())"), "nil");
         }},
        {"take_screenshot_asks",
         [](Installed& t) {
             t.run("Screenshot() Screenshot()");
             // Asks are counted, not folded into a flag, and taking sets the count back to zero.
             EXPECT_EQ(t.ui().take_screenshot_asks(), 2u);
             EXPECT_EQ(t.ui().take_screenshot_asks(), 0u);
         }},
        // ---- events and strings
        {"fire_event",
         [](Installed& t) {
             t.watch_event();
             t.ui().fire_event("SEAM_EVENT");
             EXPECT_EQ(t.eval("seen"), "SEAM_EVENT nil nil nil");
         }},
        {"fire_event_with",
         [](Installed& t) {
             t.watch_event();
             // One argument of each kind, text, whole number and fraction: 7 must arrive without a
             // decimal part and 2.5 with its own.
             t.ui().fire_event_with("SEAM_EVENT", {std::string("Ann"), int64_t{7}, 2.5});
             EXPECT_EQ(t.eval("seen"), "SEAM_EVENT Ann 7 2.5");
         }},
        {"queue_event_with",
         [](Installed& t) {
             t.watch_event();
             t.ui().queue_event_with("SEAM_EVENT", {int64_t{3}});
             EXPECT_EQ(t.eval("tostring(seen)"), "nil") << "queued for the next tick";
             // A tick of no length is enough to deliver what is queued.
             t.vm().tick(0.0f);
             EXPECT_EQ(t.eval("seen"), "SEAM_EVENT 3 nil nil");
         }},
        {"global_string",
         [](Installed& t) {
             t.run("SEAM_TEXT = 'Seam text'");
             EXPECT_EQ(t.ui().global_string("SEAM_TEXT"), "Seam text");
             // A global that is not set is told apart from one that holds an empty text.
             EXPECT_EQ(t.ui().global_string("SEAM_MISSING"), std::nullopt);
         }},
        // ---- death
        {"set_death",
         [](Installed& t) {
             quarnel_app::UiDeathState state;
             // Without this flag the remaining time would read as -1.
             state.release_valid = true;
             state.release_remaining = 40.0f;
             state.self_res_name = "Soulstone Resurrection";
             t.ui().set_death(state);
             EXPECT_EQ(t.eval("GetReleaseTimeRemaining(), HasSoulstone()"), "40,Soulstone Resurrection");
         }},
        {"take_death_actions",
         [](Installed& t) {
             t.run("RepopMe() AcceptResurrect()");
             // Release is 0 and accepting the resurrection is 2, in the order the script called
             // them.
             EXPECT_EQ(t.ui().take_death_actions(), (std::vector<uint8_t>{0, 2}));
             EXPECT_TRUE(t.ui().take_death_actions().empty());
         }},
        {"take_use_bind_confirms",
         [](Installed& t) {
             t.run("ConfirmBindOnUse() ConfirmBindOnUse()");
             EXPECT_EQ(t.ui().take_use_bind_confirms(), 2u);
             EXPECT_EQ(t.ui().take_use_bind_confirms(), 0u);
         }},
        // ---- the cursor
        {"repair_mode",
         [](Installed& t) {
             EXPECT_FALSE(t.ui().repair_mode());
             // Set through the interpreter, since this seam method only reports the mode.
             t.vm().set_repair_cursor(true);
             EXPECT_TRUE(t.ui().repair_mode());
         }},
        {"gift_wrap_armed",
         [](Installed& t) {
             EXPECT_FALSE(t.ui().gift_wrap_armed());
             // Armed on the interpreter here; the arm_gift_wrap row goes the other way.
             t.vm().arm_gift_wrap(0, 3);
             EXPECT_TRUE(t.ui().gift_wrap_armed());
         }},
        {"take_cursor_write",
         [](Installed& t) {
             EXPECT_EQ(t.ui().take_cursor_write(), 254);  // nothing written
             t.run("ShowInspectCursor()");
             EXPECT_EQ(t.ui().take_cursor_write(), 2);
             t.run("ResetCursor()");
             // 255 is a real write, back to the default shape, and must not be confused with 254
             // for no write at all.
             EXPECT_EQ(t.ui().take_cursor_write(), 255);
         }},
        {"arm_gift_wrap",
         [](Installed& t) {
             t.ui().arm_gift_wrap(1, 4);
             // Different numbers for bag and slot, so swapped arguments would show.
             EXPECT_EQ(t.vm().gift_wrap_armed(), (std::pair<int64_t, uint32_t>{1, 4}));
         }},
        {"cursor_payload",
         [](Installed& t) {
             EXPECT_EQ(t.ui().cursor_payload(), std::nullopt);
             t.vm().model_mut()->cursor->payload = cursor::payload::Money{250};
             quarnel_app::UiCursorPayload money;
             // Just the amount is set. The other members stay at their defaults, and the
             // comparison covers them too.
             money.money = 250u;
             EXPECT_EQ(t.ui().cursor_payload(), money);
             // Replaces the money; the cursor holds one payload at a time.
             t.hold_item(2, 5);
             quarnel_app::UiCursorPayload item;
             item.icon = "Interface\\Icons\\Cloth";
             item.kind = quarnel_app::UiCursorPayload::Kind::BagItem;
             item.item_id = 99;
             item.bag = 2;
             item.slot = 5;
             // The count is the split of the held item, 2.
             item.count = 2;
             item.link = "|cffffffff|Hitem:99|h[Cloth]|h|r";
             EXPECT_EQ(t.ui().cursor_payload(), item);
         }},
        {"take_container_moves",
         [](Installed& t) {
             // The queue is filled in the model directly, so the row depends on the forward alone
             // and not on the script functions that lead to a move.
             t.vm().model_mut()->container_moves = {{0, 3, 1, 5, 2u}};
             EXPECT_EQ(t.ui().take_container_moves(), (std::vector<cursor::ContainerMove>{{0, 3, 1, 5, 2u}}));
             EXPECT_TRUE(t.ui().take_container_moves().empty());
         }},
        {"take_container_wraps",
         [](Installed& t) {
             t.vm().model_mut()->container_wraps = {{0, 1, 3, 3}};
             EXPECT_EQ(t.ui().take_container_wraps(),
                       (std::vector<quarnel_ui::script::container::ContainerWrap>{{0, 1, 3, 3}}));
         }},
        {"take_container_autoequips",
         [](Installed& t) {
             t.vm().model_mut()->container_autoequips = {{0, 3}};
             EXPECT_EQ(t.ui().take_container_autoequips(), (std::vector<std::pair<int64_t, uint32_t>>{{0, 3}}));
         }},
        {"take_bag_autostores",
         [](Installed& t) {
             t.hold_item(0, 3);
             // Goes through the script call, which needs an item on the cursor. The request names
             // bag 0 and slot 3 it came from and the split of 2.
             EXPECT_EQ(t.eval("PutItemInBackpack()"), "1");
             EXPECT_EQ(t.ui().take_bag_autostores(), (std::vector<cursor::BagAutoStore>{{0, 3, 0, 2u}}));
         }},
        {"take_container_repairs",
         [](Installed& t) {
             t.vm().model_mut()->container_repairs = {{2, 7}};
             EXPECT_EQ(t.ui().take_container_repairs(), (std::vector<std::pair<int64_t, uint32_t>>{{2, 7}}));
         }},
        {"take_inventory_repairs",
         [](Installed& t) {
             // Inventory repairs have a queue of their own with bare slot numbers, apart from the
             // container repairs with bag and slot.
             t.vm().model_mut()->char_stats->inventory_repairs = {5, 16};
             EXPECT_EQ(t.ui().take_inventory_repairs(), (std::vector<uint32_t>{5, 16}));
             EXPECT_TRUE(t.ui().take_inventory_repairs().empty());
         }},
        {"take_container_destroys",
         [](Installed& t) {
             t.hold_item(2, 7);
             t.run("DeleteCursorItem()");
             // Bag 2 and slot 7 come from the held item, and the last 2 is its split count.
             EXPECT_EQ(t.ui().take_container_destroys(), (std::vector<cursor::ItemDestroy>{{2, 7, 2}}));
         }},
        {"take_pending_equip_answers",
         [](Installed& t) {
             // The answers keep call order and pair the slot with true for equipping or false for
             // cancelling.
             t.run("EquipPendingItem(3) CancelPendingEquip(0)");
             EXPECT_EQ(t.ui().take_pending_equip_answers(),
                       (std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer>{{3, true}, {0, false}}));
         }},
        {"item_usable",
         [](Installed& t) {
             quarnel_ui::script::item_stats::PlayerReqState player;
             player.level = 60;
             player.klass = 1;
             player.race = 2;
             t.vm().set_player_req_state(player);
             quarnel_ui::script::item_stats::ItemTemplateView view;
             view.name = "Axe";
             // All bits set lets every class and race through, so the required level alone
             // decides.
             view.allowable_class = 0xFFFFFFFF;
             view.allowable_race = 0xFFFFFFFF;
             view.required_level = 61;
             t.vm().set_item_template(10, view);
             // Level 60 against a required 61 fails; at a required 60 the item is usable, so the
             // limit is inclusive.
             EXPECT_FALSE(t.ui().item_usable(10));
             view.required_level = 60;
             // The same id again: the new template must replace the old one, or the second check
             // would still see 61.
             t.vm().set_item_template(10, view);
             EXPECT_TRUE(t.ui().item_usable(10));
         }},
        // ---- sounds
        {"take_sounds",
         [](Installed& t) {
             // The path needs four backslashes: C++ leaves two, and Lua turns those into the
             // single one expected below.
             t.run("PlaySound('LOADING') PlaySoundFile('Sound\\\\f.wav')");
             EXPECT_EQ(t.ui().take_sounds(),
                       (std::vector<quarnel_app::UiSoundRequest>{{quarnel_app::UiSoundRequest::Kind::KitName, "LOADING"},
                                                                 {quarnel_app::UiSoundRequest::Kind::File, "Sound\\f.wav"}}));
             EXPECT_TRUE(t.ui().take_sounds().empty());
         }},
        {"queue_sound_kit",
         [](Installed& t) {
             // A sound queued by the program joins the same queue as PlaySound, and comes out as
             // the same kind of request.
             t.ui().queue_sound_kit("LEVELUP");
             EXPECT_EQ(t.ui().take_sounds(),
                       (std::vector<quarnel_app::UiSoundRequest>{{quarnel_app::UiSoundRequest::Kind::KitName, "LEVELUP"}}));
         }},
        // ---- the spell cursor
        {"set_spell_targeting",
         [](Installed& t) {
             t.ui().set_spell_targeting(true);
             EXPECT_EQ(t.eval("tostring(SpellIsTargeting())"), "true");
             t.ui().set_spell_targeting(false);
             // Off reads as nil, while on reads as true.
             EXPECT_EQ(t.eval("tostring(SpellIsTargeting())"), "nil");
         }},
        {"set_item_pick_armed",
         [](Installed& t) {
             t.ui().set_item_pick_armed(true);
             EXPECT_TRUE(t.vm().model_mut()->cursor->item_pick_armed);
         }},
        {"held_unit_guids",
         [](Installed& t) {
             quarnel_ui::script::unit::UnitGuids guids;
             guids.targets = {{9, 0}, {3, 7}};
             t.vm().set_unit_guids(guids);
             // The answer holds the first number of each pair, in ascending order; the second
             // numbers, 0 and 7, do not appear in it.
             EXPECT_EQ(t.ui().held_unit_guids(), (std::vector<uint64_t>{3, 9}));
         }},
        {"set_spell_targetable_units",
         [](Installed& t) {
             t.ui().set_spell_targetable_units({9, 3});
             // Kept as a set, so the order in which the units were given does not matter.
             EXPECT_EQ(t.vm().model_mut()->cursor->spell_targetable_units, (std::set<uint64_t>{3, 9}));
         }},
        {"take_item_picks",
         [](Installed& t) {
             t.vm().model_mut()->cursor->item_picks = {{1, 3}};
             EXPECT_EQ(t.ui().take_item_picks(), (std::vector<quarnel_app::UiItemPick>{{1, 3}}));
             EXPECT_TRUE(t.ui().take_item_picks().empty());
         }},
        {"take_enchant_confirms",
         [](Installed& t) {
             t.run("BindEnchant() ReplaceEnchant()");
             // Both confirmations share one queue and stay apart by their value.
             EXPECT_EQ(t.ui().take_enchant_confirms(),
                       (std::vector<quarnel_app::UiEnchantConfirm>{quarnel_app::UiEnchantConfirm::Bind,
                                                                   quarnel_app::UiEnchantConfirm::Replace}));
         }},
        // ---- the minimap
        {"take_minimap_ping_request",
         [](Installed& t) {
             t.run("CreateFrame('Minimap', 'Mini') Mini:PingLocation(0.2, 0.4)");
             EXPECT_EQ(t.ui().take_minimap_ping_request(), (std::pair{0.2f, 0.4f}));
             // A request is handed over once; after that there is nothing, not a ping at 0, 0.
             EXPECT_EQ(t.ui().take_minimap_ping_request(), std::nullopt);
         }},
        {"set_game_time",
         [](Installed& t) {
             t.ui().set_game_time(13, 5);
             EXPECT_EQ(t.eval("GetGameTime()"), "13,5");
         }},
        {"set_minimap_player_facing",
         [](Installed& t) {
             t.run("CreateFrame('Minimap', 'Mini') CreateFrame('Model', 'MiniArrow', Mini)");
             {
                 // The arrow is tied to the minimap by hand here. The block ends this hold on the
                 // model before the seam call needs the same model.
                 auto model = t.vm().model_mut();
                 const auto arrow = *model->arena.lookup("MiniArrow");
                 std::get<kinds::MinimapState>(model->arena.frame_mut(*model->arena.lookup("Mini"))->state).model_child =
                     arrow;
             }
             t.ui().set_minimap_player_facing(1.25f);
             auto model = t.vm().model_mut();
             // The facing is set on the minimap but lands in its arrow model, found through
             // model_child.
             EXPECT_EQ(std::get<kinds::ModelState>(model->arena.frame(*model->arena.lookup("MiniArrow"))->state).facing,
                       1.25f);
         }},
        {"set_minimap_inside",
         [](Installed& t) {
             t.run("CreateFrame('Minimap', 'Mini')");
             t.ui().set_minimap_inside(true);
             EXPECT_TRUE(t.minimap().inside);
             // Both values are tried, so the check does not pass merely because the frame starts
             // out that way.
             t.ui().set_minimap_inside(false);
             EXPECT_FALSE(t.minimap().inside);
         }},
        {"minimap_widgets_created",
         [](Installed& t) {
             const uint64_t before = t.ui().minimap_widgets_created();
             t.run("CreateFrame('Minimap', 'Mini') CreateFrame('Minimap')");
             // Compared with the count before, and the unnamed frame counts as much as the named
             // one.
             EXPECT_EQ(t.ui().minimap_widgets_created(), before + 2);
         }},
        {"minimap_mask_texture",
         [](Installed& t) {
             t.run("CreateFrame('Minimap', 'Mini') Mini:SetMaskTexture('Textures\\\\MinimapMask')");
             // Escaped twice in the script, the path comes back with one backslash.
             EXPECT_EQ(t.ui().minimap_mask_texture(), "Textures\\MinimapMask");
         }},
        {"set_minimap_ping",
         [](Installed& t) {
             t.run("CreateFrame('Minimap', 'Mini')");
             t.ui().set_minimap_ping(0.25f, -0.5f);
             // Values with exact binary fractions and different signs, so the text compares
             // exactly and swapped axes show.
             EXPECT_EQ(t.eval("Mini:GetPingPosition()"), "0.25,-0.5");
         }},
        {"minimap_tooltip",
         [](Installed& t) {
             // The tooltip is built on these frames, so they must exist before the call.
             t.tooltip_frames();
             t.ui().minimap_tooltip("Goldshire", 10.0f, 20.0f, false);
             EXPECT_TRUE(t.vm().world_tooltip_up());
             EXPECT_EQ(t.eval("GameTooltip:NumLines()"), "1");
         }},
        {"world_tooltip_move",
         [](Installed& t) {
             t.tooltip_frames();
             // There must be a tooltip up before it can be moved.
             t.ui().minimap_tooltip("Goldshire", 10.0f, 20.0f, false);
             t.ui().world_tooltip_move(40.0f, 30.0f);
             auto model = t.vm().model_mut();
             const auto& anchors = model->layout_inputs[*model->arena.lookup("GameTooltip")].anchors;
             // Moving replaces the anchor; a second one added beside the first would leave two
             // positions in force.
             ASSERT_EQ(anchors.size(), 1u);
             EXPECT_EQ(anchors[0].x, 40.0f);
             EXPECT_EQ(anchors[0].y, 30.0f);
         }},
        {"world_tooltip_fade",
         [](Installed& t) {
             t.tooltip_frames();
             t.ui().minimap_tooltip("Goldshire", 10.0f, 20.0f, false);
             // Sets the interpreter's clock, so the row can see that the fade is stamped with that
             // time.
             t.vm().model_mut()->now = 12.5;
             t.ui().world_tooltip_fade();
             EXPECT_EQ(t.tooltip().fade_started, 12.5);
         }},
        {"set_zone_texts",
         [](Installed& t) {
             quarnel_app::ZoneTexts texts;
             texts.zone = "Dusk Vale";
             texts.subzone = "Amber Shore";
             texts.pvp_type = "contested";
             t.ui().set_zone_texts(texts);
             // The extra parentheses cut GetZonePVPInfo down to its first result, which keeps the
             // joined text to three values.
             EXPECT_EQ(t.eval("GetZoneText(), GetSubZoneText(), (GetZonePVPInfo())"), "Dusk Vale,Amber Shore,contested");
         }},
        // ---- settings
        {"cvar",
         [](Installed& t) {
             t.vm().register_cvars(Pairs{{"seamVar", "3"}});
             // Settings are found whatever the case of their name, and an unknown one gives
             // nothing.
             EXPECT_EQ(t.ui().cvar("SEAMVAR"), "3");
             EXPECT_EQ(t.ui().cvar("seamMissing"), std::nullopt);
         }},
        {"set_cvar_engine",
         [](Installed& t) {
             t.vm().register_cvars(Pairs{{"seamVar", "3"}});
             t.ui().set_cvar_engine("seamVar", "4");
             EXPECT_EQ(t.vm().cvar("seamVar"), "4");
         }},
        {"seed_cvars",
         [](Installed& t) {
             // The first text is the value in force, 5, and the second the default, 1; the two
             // readers must not mix them up.
             t.ui().seed_cvars({{"seamVar", "5", "1", false}});
             EXPECT_EQ(t.eval("GetCVar('seamVar'), GetCVarDefault('seamVar')"), "5,1");
         }},
        {"set_cvar_saved_base",
         [](Installed& t) {
             // The saved value is given before the setting exists. Registering it later must pick
             // up 7 and not the default of 1.
             t.ui().set_cvar_saved_base(Pairs{{"SeamAddonVar", "7"}});
             t.run("RegisterCVar('SeamAddonVar', '1')");
             EXPECT_EQ(t.vm().cvar("seamaddonvar"), "7");
         }},
        {"set_cvar_read_only",
         [](Installed& t) {
             t.vm().register_cvars(Pairs{{"seamVar", "3"}});
             t.ui().set_cvar_read_only("seamVar", true);
             // Calls the interpreter directly, since the run() helper would report the expected
             // script error as a failure.
             EXPECT_FALSE(t.vm().run("SetCVar('seamVar', '9')").has_value());
             EXPECT_EQ(t.vm().cvar("seamVar"), "3");
         }},
        {"set_cvar_host",
         [](Installed& t) {
             t.vm().register_cvars(Pairs{{"seamVar", "3"}});
             t.ui().set_cvar_host("seamVar", "6");
             EXPECT_EQ(t.vm().cvar("seamVar"), "6");
             EXPECT_TRUE(t.vm().take_cvar_changes().empty()) << "a value in force is not the interface's change";
         }},
        {"take_cvar_changes",
         [](Installed& t) {
             t.vm().register_cvars(Pairs{{"seamVar", "3"}});
             t.run("SetCVar('seamVar', '8')");
             // A change made by a script is reported with its new value, unlike one made through
             // set_cvar_host.
             EXPECT_TRUE(has_pair(t.ui().take_cvar_changes(), "seamVar", "8"));
             EXPECT_TRUE(t.ui().take_cvar_changes().empty());
         }},
        {"take_cvar_registrations",
         [](Installed& t) {
             t.run("RegisterCVar('seamNew', '2')");
             // A registration is reported with the default it was given, so the program learns of
             // settings that scripts add.
             EXPECT_TRUE(has_pair(t.ui().take_cvar_registrations(), "seamNew", "2"));
         }},
        // ---- music
        {"take_music",
         [](Installed& t) {
             t.run("PlayMusic('Sound\\\\Music\\\\one.mp3') StopMusic()");
             const auto music = t.ui().take_music();
             // Checked before indexing. Play and stop stay two entries, in call order, instead of
             // cancelling out.
             ASSERT_EQ(music.size(), 2u);
             EXPECT_EQ(music[0], quarnel_ui::script::sound::MusicRequest::play("Sound\\Music\\one.mp3"));
             EXPECT_TRUE(std::holds_alternative<quarnel_ui::script::sound::MusicRequest::Stop>(music[1].request));
         }},
    };
    return rows;
}

TEST(InstalledSeam, EveryMethodReachesTheInstalledInterpreter) {
    std::set<std::string> named;
    for (const SeamRow& row : seam_rows()) {
        SCOPED_TRACE(row.method);
        // insert() reports false for a name already present, so a method listed twice fails here.
        EXPECT_TRUE(named.insert(row.method).second) << "one row per method";
        // A new world and interpreter for each row, so no queue, binding or frame carries over.
        Installed t;
        row.drive(t);
    }
}

// Without an interpreter every call answers as an empty interface and nothing stops the program.
TEST(InstalledSeam, WithoutAnInterpreterEveryCallAnswersEmpty) {
    engine::World world;
    // Built over a world in which no interpreter was installed, so each call has to cope with
    // finding none.
    quarnel_app::ui_script::InstalledHost seam(world);
    quarnel_app::UiScript& ui = seam;
    EXPECT_TRUE(ui.binding_keys().empty());
    EXPECT_EQ(ui.execute_binding("SEAMCMD", true), false);
    EXPECT_FALSE(ui.repair_mode());
    EXPECT_TRUE(ui.held_unit_guids().empty());
    // The answer for no write, so the program leaves its cursor as it is.
    EXPECT_EQ(ui.take_cursor_write(), 254);
    // The empty answer here is true: with no requirements known, an item does not count as
    // unusable.
    EXPECT_TRUE(ui.item_usable(10));
    EXPECT_EQ(ui.cvar("seamVar"), std::nullopt);
    // These calls return nothing to compare; the check is that they come back without an
    // interpreter to act on.
    ui.minimap_tooltip("Goldshire", 1.0f, 2.0f, false);
    ui.world_tooltip_move(1.0f, 2.0f);
    ui.world_tooltip_fade();
    ui.fire_event_with("SEAM_EVENT", {int64_t{1}});
}

// The entry preparation's seam over an interpreter it keeps: the binding sets reach that
// interpreter, and a shared seam talks to the same one.
TEST(InstalledSeam, ABorrowingSeamTalksToTheInterpreterItWasGiven) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    quarnel_ui::script::UiScript vm = std::move(*made);
    // The seam points at `vm` and does not own it, so `vm` is declared first and outlives it.
    auto seam = quarnel_app::ui_script::InstalledHost::borrowing(vm);
    seam.seed_binding_set(1, Pairs{{"Q", "SEAMCMD"}});
    seam.load_binding_set(1);
    EXPECT_TRUE(has_pair(vm.binding_keys(), "Q", "SEAMCMD"));
    // Addresses are compared, because a copy of the interpreter could pass the binding check's
    // kind of test while later calls went astray.
    EXPECT_EQ(seam.current(), &vm);
    EXPECT_EQ(seam.share().current(), &vm);
    // The lookup by seam must also end at the borrowed interpreter, though no world is involved
    // here.
    EXPECT_EQ(quarnel_app::ui_script::installed_vm(&seam), &vm);
}

}  // namespace
}  // namespace session_ui_script_installed_host_test_file
