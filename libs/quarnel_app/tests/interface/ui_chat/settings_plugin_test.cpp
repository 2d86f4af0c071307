// The chat settings file in the frame: the restore at interface entry seats the channel record,
// hands the looks over and re-joins the custom channels once per interpreter and character; during
// play a burst of changes is written once, a second after the last; exit and the end of an
// interpreter write whatever the interface shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_chat_settings_plugin_test_file {

namespace {

namespace settings = quarnel_app::ui_chat::settings;
namespace net = quarnel_app::net;
using quarnel_app::ui_chat::channels::ChannelState;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;
using namespace std::chrono_literals;

// General is joined automatically (mask bit 0), Trade is not.
ChannelState channel_rows() {
    ChannelState state;
    state.channels.rows = {{"General - %s", "General", 1, 0x3}, {"Trade - %s", "Trade", 2, 0x32}};
    return state;
}

// `name` entered the world while the selection stayed on another row, as a login by name leaves it.
quarnel_app::char_select::Roster playing(std::string name) {
    quarnel_app::char_select::Roster roster;
    roster.characters.resize(2);
    roster.characters[0].name = "Zed";
    roster.characters[0].guid = 1;
    roster.characters[1].name = std::move(name);
    roster.characters[1].guid = 2;
    // The selected row is Zed, while pending holds guid 2, the named character. The settings must
    // follow pending, otherwise Ann's changes would land in Zed's file.
    roster.selected = 0;
    roster.pending = 2;
    return roster;
}

std::filesystem::path file_of(const std::string& character) {
    // The path lies under the home directory that ChatFileWorld puts in the environment, so this
    // is meant to be called while that fixture exists.
    return *quarnel_app::local_state::chat_character_path("Realm", character);
}

quarnel_ui::script::UiScript make_vm() {
    auto vm = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(vm.has_value());
    return std::move(*vm);
}

// The order of the members matters. The environment needs the directory's path, the world
// reference needs the app, and destruction runs backwards, so the app is gone before the variable
// is reset and the directory is removed.
struct ChatFileWorld : ::testing::Test {
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
        engine::unbounded<net::ClientCommand>();

    ChatFileWorld() {
        app.add_plugin(engine::TimePlugin{});
        // Every update moves the clock by exactly 400 ms, so the one second wait is counted in
        // updates: two give 800 ms and three give 1200 ms, the first step past it.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(400ms));
        w.insert_resource(channel_rows());
        w.insert_resource(playing("Ann"));
        w.insert_resource(net::NetCommands{channel.first});
        settings::plugin(app);
        quarnel_app::ui_script::install_vm(w, make_vm());
    }
    // Fetched anew at each call because the tests install further interpreters, after which an
    // older reference would no longer be valid.
    quarnel_ui::script::UiScript& vm() { return *quarnel_app::ui_script::installed_vm(w); }
    ChannelState& state() { return *w.res_mut<ChannelState>(); }
    // The (name, password) of every join request sent since the last call.
    std::vector<std::pair<std::string, std::string>> joins() {
        // Empties the queue, so each check sees just the requests sent since the one before. Other
        // commands are dropped unseen.
        std::vector<std::pair<std::string, std::string>> out;
        while (auto command = channel.second.try_recv())
            if (const auto* join = command->get<net::ClientCommandKind::JoinChannel>())
                out.emplace_back(std::get<0>(*join), std::get<1>(*join));
        return out;
    }
};

TEST_F(ChatFileWorld, RestoreSeatsTheChannelsAndRejoinsTheCustomOnesOncePerInterpreter) {
    // The marker line matters: an unmarked file would be repaired on reading, and its mask 2 would
    // gain the bit of General and come out as 3.
    spit(file_of("Ann"), std::string(settings::kMarker) +
                             "\nCHANNELS\nRaidnight\nBooks\nEND\nZONECHANNELS 2\nWINDOW 1\nNAME Talk\nEND\n");
    settings::restore_chat_looks(w, vm());
    EXPECT_EQ(state().custom, (std::vector<std::string>{"Raidnight", "Books"}));
    EXPECT_EQ(state().zone_mask, 2u);
    EXPECT_EQ(vm().chat_window_looks()[0].name, "Talk");
    using Joins = std::vector<std::pair<std::string, std::string>>;
    // The custom channels are asked for in file order and with an empty password. The mask names
    // Trade, but no request for it is sent from here.
    EXPECT_EQ(joins(), (Joins{{"Raidnight", ""}, {"Books", ""}}));

    settings::restore_chat_looks(w, vm());
    EXPECT_TRUE(joins().empty()) << "the same interpreter and character restore once";

    // A character without a file: the defaults, listening to the automatically joined channel.
    w.insert_resource(playing("Bea"));
    // The interpreter is the same but the character is new, so the restore runs again. Ann's
    // custom channels must not stay behind in the shared channel state.
    settings::restore_chat_looks(w, vm());
    EXPECT_TRUE(state().custom.empty());
    EXPECT_EQ(state().zone_mask, 1u);
    using Channels = std::vector<std::pair<std::string, uint32_t>>;
    EXPECT_EQ(vm().chat_window_looks()[0].channels, (Channels{{"General", 1}}));
    EXPECT_TRUE(joins().empty());
    EXPECT_FALSE(std::filesystem::exists(file_of("Bea"))) << "nothing is written until a flush";

    // Without the character list nothing is read or seated.
    w.remove_resource<quarnel_app::char_select::Roster>();
    // A fresh interpreter rules out the once-only rule as the reason that nothing happens. The
    // mask is emptied next, so that any seating would show.
    quarnel_app::ui_script::install_vm(w, make_vm());
    state().zone_mask.reset();
    settings::restore_chat_looks(w, vm());
    EXPECT_EQ(state().zone_mask, std::nullopt);
}

TEST_F(ChatFileWorld, ABurstOfChangesIsWrittenOnceASecondAfterTheLastAndExitWritesAnyway) {
    // Needed before anything else, since an interpreter that restored nothing does not write at
    // exit.
    settings::restore_chat_looks(w, vm());
    const std::filesystem::path path = file_of("Ann");
    app.update();
    app.update();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";

    // Scripts give colours from 0 to 1 and the file holds bytes, so this becomes SAY 255 0 0.
    ASSERT_TRUE(vm().run("ChangeChatColor('SAY', 1, 0, 0)"));
    app.update();
    ASSERT_TRUE(vm().run("ChangeChatColor('YELL', 0, 1, 0)"));  // 400 ms later
    std::vector<bool> written;
    // The first pass notices the YELL change and starts the wait again; the passes after it stand
    // at 400, 800 and 1200 ms. Counted from the SAY change one update earlier, the write would
    // already come in the third pass.
    for (int frame = 0; frame < 5; ++frame) {
        app.update();
        written.push_back(std::filesystem::exists(path));
        // Removing the file makes a second write visible, which is why the last entry must be
        // false.
        std::filesystem::remove(path);
    }
    EXPECT_EQ(written, (std::vector<bool>{false, false, false, true, false}))
        << "at 0, 400 and 800 ms after the second change the file waits; at 1200 ms it is written once";

    // Exit writes the file although nothing changed since.
    w.write(engine::AppExit::success());
    app.update();
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = slurp(path);
    EXPECT_NE(text.find("SAY 255 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("YELL 0 255 0\n"), std::string::npos);
    // With the marker in place the next restore takes the file as it is and skips the repair.
    EXPECT_NE(text.find(settings::kMarker), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file_of("Zed"))) << "the selected row's character keeps its own file";
}

TEST_F(ChatFileWorld, AnEndingInterpreterWritesOnlyWhenItRestored) {
    const std::filesystem::path path = file_of("Ann");
    // Called before any restore on purpose: writing here would put a fresh interpreter's defaults
    // over the character's saved settings.
    settings::fold_dying_vm_chat_cache(w);
    EXPECT_FALSE(std::filesystem::exists(path)) << "this interpreter restored nothing";

    settings::restore_chat_looks(w, vm());
    ASSERT_TRUE(vm().run("ChangeChatColor('SAY', 1, 0, 0)"));
    // No frame ran since the colour change, so nothing has started the one second wait. The file
    // is filled from what the interpreter holds at this moment.
    settings::fold_dying_vm_chat_cache(w);
    ASSERT_TRUE(std::filesystem::exists(path)) << "written at once, without waiting for the second";
    EXPECT_NE(slurp(path).find("SAY 255 0 0\n"), std::string::npos);

    // The next interpreter reads it again.
    quarnel_app::ui_script::install_vm(w, make_vm());
    // Same character, new interpreter: that is enough for the restore to run again, and the colour
    // must come from the file since this interpreter was never told it.
    settings::restore_chat_looks(w, vm());
    const auto colours = vm().chat_colors();
    const auto say = std::find_if(colours.begin(), colours.end(), [](const auto& row) { return row.name == "SAY"; });
    ASSERT_NE(say, colours.end());
    EXPECT_EQ(say->rgb, (std::array<uint8_t, 3>{255, 0, 0}));
}

}  // namespace
}  // namespace interface_ui_chat_settings_plugin_test_file
