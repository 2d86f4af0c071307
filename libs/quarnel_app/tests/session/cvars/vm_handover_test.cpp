// What the settings store hands a new interpreter (the orphan entries and the seed rows) and what it
// takes back from a dying one before it is dropped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace session_cvars_vm_handover_test_file {

namespace {

using namespace quarnel_app::cvars;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using quarnel_ui::script::cvars::SeededCvar;

TEST(CvarHandover, OrphansAreTheFileEntriesNoRowClaimsInKeyOrderAsSpelled) {
    Cvars store;
    // "FarClip" is the registered farclip in another case: not an orphan.
    store.file_entries = {{"zeta", "1"}, {"FarClip", "500"}, {"MyAddon_Opt", " x "}, {"Alpha", ""}};
    EXPECT_EQ(store.orphans(), (Pairs{{"Alpha", ""}, {"MyAddon_Opt", " x "}, {"zeta", "1"}}));
    // A row learned later claims its entry.
    store.learn_addon_row("myaddon_opt", "0");
    EXPECT_EQ(store.orphans(), (Pairs{{"Alpha", ""}, {"zeta", "1"}}));
}

TEST(CvarHandover, SeedIsEveryRowInRowOrderWithValueDefaultAndLatch) {
    Cvars store;
    store.set("farclip", "500");
    store.learn_addon_row("MyAddonVar", "3");
    const auto seed = store.vm_seed();
    ASSERT_EQ(seed.size(), store.rows.size());
    for (size_t i = 0; i < seed.size(); ++i) {
        EXPECT_EQ(seed[i].name, store.rows[i].name);
        EXPECT_EQ(seed[i].latched, store.rows[i].is_latched()) << seed[i].name;
    }
    const auto at = [&](std::string_view name) { return seed[*store.slot(name)]; };
    EXPECT_EQ(at("farclip"), (SeededCvar{"farclip", "500", "350", false}));
    EXPECT_TRUE(at("gxVSync").latched);
    EXPECT_EQ(seed.back(), (SeededCvar{"MyAddonVar", "3", "3", false}));
}

struct HeardChanges {
    std::vector<std::string> changes;
};

TEST(CvarHandover, FoldTakesTheDyingInterpretersRegistrationsAndWritesAnnouncedAtOnce) {
    engine::World world;
    world.insert_resource(Cvars{});
    world.init_resource<HeardChanges>();
    world.add_observer("heard", [](engine::Trigger<CvarChanged> ev, engine::ResMut<HeardChanges> h) {
        h->changes.push_back(ev->name + "=" + ev->value);
    });
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm) << vm.error().message;
    {
        Cvars& store = *world.res_mut<Cvars>();
        store.file_entries = {{"MyAddonVar", "7"}};
        vm->set_cvar_saved_base(store.orphans());
        vm->seed_cvars(store.vm_seed());
    }
    ASSERT_TRUE(vm->run("RegisterCVar('MyAddonVar', '1') SetCVar('farclip', '600') SetCVar('farclip', 'far')"));
    quarnel_app::ui_script::install_vm(world, std::move(*vm));
    world.res_mut<Cvars>()->to_vm = {{"farclip", "350"}};

    fold_dying_vm_cvars(world);
    const Cvars& store = *world.res<Cvars>();
    ASSERT_NE(store.row("myaddonvar"), nullptr);
    EXPECT_TRUE(store.row("myaddonvar")->addon);
    EXPECT_EQ(store.get("MyAddonVar"), "7");  // the file's value, as the interpreter had it
    EXPECT_EQ(store.get("farclip"), "600");   // the refused write changes nothing
    // Nothing waits for an interpreter that is about to go, and the change was heard at once.
    EXPECT_TRUE(store.to_vm.empty());
    EXPECT_TRUE(store.pending.empty());
    EXPECT_EQ(world.res<HeardChanges>()->changes, std::vector<std::string>{"farclip=600"});

    // Folding again finds nothing new.
    fold_dying_vm_cvars(world);
    EXPECT_EQ(world.res<HeardChanges>()->changes.size(), 1u);
}

TEST(CvarHandover, FoldWithoutAnInterpreterChangesNothing) {
    engine::World world;
    world.insert_resource(Cvars{});
    world.res_mut<Cvars>()->to_vm = {{"farclip", "350"}};
    fold_dying_vm_cvars(world);
    EXPECT_EQ(world.res<Cvars>()->to_vm.size(), 1u);
    engine::World bare;  // nor without a store
    fold_dying_vm_cvars(bare);
}

}  // namespace
}  // namespace session_cvars_vm_handover_test_file
