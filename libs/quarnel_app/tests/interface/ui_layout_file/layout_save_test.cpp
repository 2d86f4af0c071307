// The layout systems: the one-second save after the last change, the one restore per interface
// session and character, and the restore that writes nothing by itself.
#include "quarnel_app/interface/ui_layout/plugin.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_layout {
namespace {

using namespace std::chrono_literals;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using quarnel_app_test::TempDir;

TEST(LayoutSave, ADragOfThreeSecondsWritesOnceASecondAfterItEnds) {
    LayoutFile file;
    file.path = "/nowhere/layout.txt";
    // Starting in session 4 means the calls below never look like a switch to a new interface,
    // which would drop the pending change.
    file.save_session = 4;
    const engine::Instant start{};
    std::vector<engine::Duration> saves;
    for (engine::Duration t = 0ms; t <= 6s; t += 50ms) {
        // Each change restarts the one-second wait. The last one comes at 3s, so the save falls
        // due at exactly 4s, and being reported once clears it for the remaining two seconds.
        if (t <= 3s) note_change(file, 4, start + t);  // the frame moves every frame for three seconds
        if (due_save(file, 4, start + t)) saves.push_back(t);
    }
    EXPECT_EQ(saves, (std::vector<engine::Duration>{4s}));
}

TEST(LayoutSave, APendingSaveDiesWithItsSessionAndWithoutAPath) {
    const engine::Instant start{};
    LayoutFile file;
    file.path = "/nowhere/layout.txt";
    note_change(file, 1, start);
    // Five seconds is well past the wait, so the refusal comes from the session number alone. The
    // call also adopts session 2, and the dropped change does not return at 10s.
    EXPECT_FALSE(due_save(file, 2, start + 5s)) << "a change of an earlier interface is dropped";
    EXPECT_FALSE(file.dirty);
    EXPECT_EQ(file.save_session, 2u);
    EXPECT_FALSE(due_save(file, 2, start + 10s));

    file.path.reset();
    note_change(file, 2, start);
    // The wait ends at exactly one second: at 999ms the change is still pending, at 1s it is used
    // up even though there is no path to save to.
    EXPECT_FALSE(due_save(file, 2, start + 999ms));
    EXPECT_TRUE(file.dirty) << "still waiting";
    EXPECT_FALSE(due_save(file, 2, start + 1s));
    EXPECT_FALSE(file.dirty) << "no file to write: the save is done with";
}

TEST(LayoutLoad, OncePerSessionAndCharacter) {
    TempDir home;
    // Layout paths are resolved under this temporary home for as long as env lives.
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    LayoutFile file;
    const Identity ann{"My Realm", "Ann"}, bob{"My Realm", "Bob"};
    // True tells the caller to load now. The call also records the session, the character and the
    // file path, so asking again with the same pair answers false.
    ASSERT_TRUE(begin_load(file, 7, ann));
    EXPECT_EQ(file.path, local_state::layout_character_path("My Realm", "Ann"));
    // The space in the realm name becomes an underscore in the file name.
    EXPECT_EQ(file.path->filename(), "My_Realm-Ann.txt");
    EXPECT_FALSE(begin_load(file, 7, ann));
    note_change(file, 7, engine::Instant{});
    // The session is still 7, so the character alone makes this a new load. The path now leads to
    // Bob's file, and Ann's pending change would otherwise end up there.
    ASSERT_TRUE(begin_load(file, 7, bob)) << "another character";
    EXPECT_FALSE(file.dirty) << "the other character's pending save is not written into this file";
    EXPECT_TRUE(begin_load(file, 8, bob)) << "a new interface";
    EXPECT_EQ(file.save_session, 8u);
}

TEST(LayoutIdentity, SelectedCharacterWithItsRealm) {
    char_select::Roster roster;
    EXPECT_FALSE(roster_identity(roster));
    roster.characters.resize(1);
    roster.characters[0].name = "Ann";
    roster.selected = 0;
    // With no realm chosen the name falls back to "Realm"; the fixture below depends on that for
    // its path.
    EXPECT_EQ(roster_identity(roster), (Identity{"Realm", "Ann"}));
    roster.realm.emplace();
    roster.realm->name = "Stone";
    EXPECT_EQ(roster_identity(roster), (Identity{"Stone", "Ann"}));
    // The selection is an index, and with one character only 0 is valid.
    roster.selected = 1;
    EXPECT_FALSE(roster_identity(roster)) << "past the list";
}

// The three systems over a world with a live interface and a roster.
struct Road {
    // The home must be declared before env, whose initializer reads its path. Destruction runs in
    // reverse, so the variable is put back before the directory object goes away.
    TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    engine::World world;
    engine::SystemId load, watch, save;

    Road() {
        engine::RealTime real;
        real.update_with_duration(10ms);
        world.insert_resource(real);
        world.init_resource<LayoutFile>();
        // Ann entered the world; the selection has moved on to Bob (a login by name does that).
        char_select::Roster roster;
        roster.characters.resize(2);
        roster.characters[0].name = "Ann";
        roster.characters[0].guid = 1;
        roster.characters[1].name = "Bob";
        roster.characters[1].guid = 2;
        // pending is a guid and selected is an index. Both are 1 here, yet the guid means Ann and
        // the index means Bob, so a mix-up of the two shows in the file name.
        roster.pending = 1;
        roster.selected = 1;
        world.insert_resource(roster);
        load = world.register_system("load_layout", &load_layout);
        watch = world.register_system("watch_layout", &watch_layout);
        save = world.register_system("save_layout", &save_layout);
    }
    // Each call puts a new host with a centred Mover into the world, standing for the next
    // interface session. Don't use a reference from an earlier call afterwards.
    quarnel_ui::script::UiScript& new_interface() {
        auto& host = world.insert_non_send_resource(std::move(*quarnel_ui::script::UiScript::create()));
        const auto ran = host.run(
            "local f = CreateFrame('Frame', 'Mover') f:SetMovable(true) f:SetWidth(100) f:SetHeight(50) "
            "f:SetPoint('CENTER', nil, 'CENTER', 0, 0)");
        EXPECT_TRUE(ran.has_value());
        return host;
    }
    // The clock advances first, then the systems run in a fixed order: load, watch, save. A stored
    // layout is thus in place before changes are looked for, and a change is noted before the save
    // checks its wait.
    void frame(engine::Duration step = 100ms) {
        world.res_mut<engine::RealTime>()->update_with_duration(step);
        world.run_system(load);
        world.run_system(watch);
        world.run_system(save);
    }
    std::filesystem::path path() const { return *local_state::layout_character_path("Realm", "Ann"); }
};

TEST(LayoutRoad, AMoveIsSavedAndComesBackInTheNextInterface) {
    Road road;
    road.frame();  // no interface yet: nothing
    auto& first = road.new_interface();
    // This frame spends the session's one load while no file exists, so the move below cannot be
    // overwritten by a restore.
    road.frame();
    ASSERT_TRUE(first.run("Mover:StartMoving() Mover:StopMovingOrSizing() Mover:ClearAllPoints() "
                          "Mover:SetPoint('TOPLEFT', nil, 'TOPLEFT', 12, -34) Mover:SetUserPlaced(true)")
                    .has_value());
    road.frame();
    EXPECT_FALSE(std::filesystem::exists(road.path())) << "not yet: a second has to pass";
    // The frame above noted the change. Ten more of 100ms bring the clock exactly one second
    // further, the first moment the save is due.
    for (int i = 0; i < 10; ++i) road.frame();
    ASSERT_TRUE(std::filesystem::exists(road.path()));
    const std::string written = slurp(road.path());
    EXPECT_NE(written.find("Frame: Mover\nW: 100\nH: 50\nPoint: TOPLEFT - TOPLEFT 12 -34\n"), std::string::npos)
        << written;

    EXPECT_FALSE(std::filesystem::exists(*local_state::layout_character_path("Realm", "Bob")))
        << "the file is the entered character's, not the selected one's";

    // The new Mover starts at CENTER with offsets 0, 0, so 12 and -34 can only come from the file.
    // A single anchor shows that the restored points replace the scripted one.
    auto& second = road.new_interface();
    road.frame();
    const auto model = second.model_mut();
    const auto& anchors = model->layout_inputs.at(*model->arena.lookup("Mover")).anchors;
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0].x, 12.0f);
    EXPECT_EQ(anchors[0].y, -34.0f);
}

TEST(LayoutRoad, RestoringWritesNothingByItself) {
    // The ring has to be large enough to hold the expected lines and empty at the start, since
    // they are counted below. The default capacity is put back at the end for other tests.
    engine::log::set_ring_capacity(100);
    engine::log::clear_recent();
    Road road;
    // The text has no header and keeps a bad line, so any save would change its bytes and fail the
    // comparison.
    const std::string stored = "Frame: Mover\nW: 80\nH: 40\nPoint: TOPLEFT - TOPLEFT 1 2\nPoint: bad line\n";
    spit(road.path(), stored);
    road.new_interface();
    // Thirty frames cover three seconds, well past the one-second wait. They also show that the
    // file is loaded and its warning logged once, not every frame.
    for (int i = 0; i < 30; ++i) road.frame();
    EXPECT_EQ(slurp(road.path()), stored) << "not rewritten";
    EXPECT_EQ(quarnel_fixtures::log_lines_with("layout: 1 frames restored from "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("layout: malformed Point line ignored: Point: bad line"), 1u);
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
}

TEST(LayoutRoad, AnUnreadableFileWarnsAndAFailedWriteKeepsTheOldFile) {
    engine::log::set_ring_capacity(100);
    engine::log::clear_recent();
    Road road;
    // A directory at this path makes both the read and the later write fail.
    std::filesystem::create_directories(road.path());  // a folder where the file should be
    auto& host = road.new_interface();
    road.frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("layout: cannot read "), 1u);
    ASSERT_TRUE(host.run("Mover:SetUserPlaced(true) Mover:SetPoint('TOP', nil, 'TOP', 0, 0)").has_value());
    // The first of these frames notes the change and the eleventh makes the write due. The four
    // left over would log again if a failed write stayed pending.
    for (int i = 0; i < 15; ++i) road.frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with("layout: cannot write "), 1u) << "once, no retry";
    EXPECT_TRUE(std::filesystem::is_directory(road.path()));
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
}

}  // namespace
}  // namespace quarnel_app::ui_layout
