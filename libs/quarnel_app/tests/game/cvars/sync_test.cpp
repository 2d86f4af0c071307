// The cvar road between the settings store and a script host: the seed, the scripts' writes and
// registrations drained into the store, and the values in force confirmed back.
#include "quarnel_app/session/cvars/plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace game_cvars_sync_test_file {

namespace {

using namespace quarnel_app::cvars;

// The application's view of a script host, forwarding the cvar road to a real interpreter.
struct ForwardingHost final : quarnel_app_test::QuietScriptHost {
    quarnel_ui::script::UiScript real{std::move(*quarnel_ui::script::UiScript::create())};

    std::vector<quarnel_app::BindingPair> binding_keys() const override { return {}; }
    std::vector<quarnel_app::BindingPair> default_bindings() const override { return {}; }
    std::expected<bool, std::string> execute_binding(std::string_view, bool) override { return false; }
    std::vector<quarnel_app::BindingRow> keybind_snapshot() const override { return {}; }
    uint64_t keybinds_generation() const override { return 0; }
    void load_binding_set(int) override {}
    void seed_binding_set(int, std::optional<std::vector<quarnel_app::BindingPair>>) override {}
    std::vector<quarnel_app::VerbRecord> take_binding_input() override { return {}; }
    std::vector<int> take_keybind_requests() override { return {}; }
    uint32_t take_screenshot_asks() override { return 0; }
    void fire_event(std::string_view) override {}

    std::optional<std::string> cvar(std::string_view name) const override { return real.cvar(name); }
    void seed_cvars(std::vector<quarnel_ui::script::cvars::SeededCvar> rows) override { real.seed_cvars(rows); }
    void set_cvar_saved_base(std::vector<std::pair<std::string, std::string>> pairs) override {
        real.set_cvar_saved_base(pairs);
    }
    void set_cvar_read_only(std::string_view name, bool on) override { real.set_cvar_read_only(name, on); }
    void set_cvar_host(std::string_view name, std::string_view value) override { real.set_cvar_host(name, value); }
    std::vector<std::pair<std::string, std::string>> take_cvar_changes() override { return real.take_cvar_changes(); }
    std::vector<std::pair<std::string, std::string>> take_cvar_registrations() override {
        return real.take_cvar_registrations();
    }
};

TEST(CvarSync, SeedDrainAndConfirm) {
    Cvars store;
    store.load_file({{"farclip", "500"}, {"MyAddonVar", "7"}});
    ForwardingHost host;
    sync_with_script_host(store, host, true);
    EXPECT_EQ(host.cvar("FARCLIP"), "500");
    // The file's value of a name the store has not registered waits for the addon that registers it.
    ASSERT_TRUE(host.real.run("RegisterCVar('MyAddonVar', '1')"));
    EXPECT_EQ(host.cvar("myaddonvar"), "7");
    // Read-only names refuse scripts.
    EXPECT_FALSE(host.real.run("SetCVar('realmList', 'x')"));

    ASSERT_TRUE(host.real.run("SetCVar('farclip', '600') SetCVar('MyAddonVar', '9')"));
    sync_with_script_host(store, host, false);
    EXPECT_EQ(store.get("farclip"), "600");
    EXPECT_EQ(store.get("myaddonvar"), "9");
    ASSERT_TRUE(store.row("MyAddonVar"));
    EXPECT_TRUE(store.row("MyAddonVar")->addon);

    // A change made elsewhere reaches the interface without echoing back as its change.
    store.set("farclip", "400");
    sync_with_script_host(store, host, false);
    EXPECT_EQ(host.cvar("farclip"), "400");
    EXPECT_TRUE(host.real.take_cvar_changes().empty());

    // A refused script write is put back in the interface.
    ASSERT_TRUE(host.real.run("SetCVar('farclip', 'far')"));
    EXPECT_EQ(host.cvar("farclip"), "far");
    sync_with_script_host(store, host, false);
    EXPECT_EQ(store.get("farclip"), "400");
    EXPECT_EQ(host.cvar("farclip"), "400");
}

// What a new interpreter registered before its first exchange lands in the store first, so the seed
// that follows carries the file's value for it and both sides agree.
TEST(CvarSync, ANewInterpretersRegistrationsComeBeforeItsSeed) {
    Cvars store;
    store.load_file({{"earlyaddonvar", "7"}});
    ForwardingHost host;
    ASSERT_TRUE(host.real.run("RegisterCVar('EarlyAddonVar', '3')"));
    sync_with_script_host(store, host, true);
    EXPECT_EQ(store.get("EarlyAddonVar"), "7");
    EXPECT_EQ(host.cvar("EarlyAddonVar"), "7");
}

TEST(CvarSync, LatchedValueWaitsForTheRestart) {
    Cvars store;
    ForwardingHost host;
    sync_with_script_host(store, host, true);
    const std::string before = *host.cvar("gxResolution");
    ASSERT_TRUE(host.real.run("SetCVar('gxResolution', '1920x1080')"));
    sync_with_script_host(store, host, false);
    EXPECT_EQ(host.cvar("gxResolution"), before);  // staged on both sides
    EXPECT_EQ(store.get("gxResolution"), before);
    store.commit_latched();  // the graphics restart applies it
    sync_with_script_host(store, host, false);
    EXPECT_EQ(host.cvar("gxResolution"), "1920x1080");
    EXPECT_TRUE(host.real.take_cvar_changes().empty());
}

}  // namespace
}  // namespace game_cvars_sync_test_file
