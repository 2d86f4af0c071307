// The per-frame settings exchange in a world: a new interpreter is seeded once with the whole table,
// the multisample formats and the video capabilities; the adapter's back end is this session's
// gxApi; changes reach observers whether or not an interface is loaded; and the texture filter
// choice is published at start.
#include "quarnel_app/session/cvars/plugin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::cvars {
namespace {

using Strings = std::vector<std::string>;

struct Heard {
    Strings changes;
};

// A world with the store, an observer of its changes and the view's sample counts.
struct ExchangeWorld {
    engine::World w;

    ExchangeWorld() {
        w.insert_resource(Cvars{});
        w.init_resource<Heard>();
        w.insert_resource(quarnel_world::view::MsaaFormats{{1, 2, 4}});
        w.add_observer("heard", [](engine::Trigger<CvarChanged> ev, engine::ResMut<Heard> h) {
            h->changes.push_back(ev->name + "=" + ev->value);
        });
    }
    quarnel_ui::script::UiScript& install() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        ui_script::install_vm(w, std::move(*vm));
        return *ui_script::installed_vm(w);
    }
    Cvars& store() { return *w.res_mut<Cvars>(); }
    Strings heard() { return std::exchange(w.res_mut<Heard>()->changes, {}); }
};

Strings eval(quarnel_ui::script::UiScript& vm, std::string_view lua) {
    auto out = vm.eval(lua);
    EXPECT_TRUE(out.has_value()) << lua;
    return out.value_or(Strings{});
}

TEST(CvarExchange, EachNewInterpreterIsSeededOnceAndGetsNothingQueuedBeforeIt) {
    ExchangeWorld x;
    x.store().set("farclip", "400");
    auto& first = x.install();
    sync_cvars(x.w);
    EXPECT_EQ(eval(first, "return GetCVar('farclip')"), Strings{"400"}) << "the seed carries the value";
    EXPECT_EQ(eval(first, "return GetMultisampleFormats()"),
              (Strings{"32", "32", "1", "32", "32", "2", "32", "32", "4"}));
    EXPECT_EQ(eval(first, "return GetVideoCaps()"), (Strings{"1", "1", "1", "1", "0", "16", "1"}));
    EXPECT_EQ(x.heard(), Strings{"farclip=400"});

    // Seeded once: what the interpreter holds is not handed again on later frames.
    first.set_multisample_formats({});
    ASSERT_TRUE(first.run("SetCVar('farclip', '600')"));
    sync_cvars(x.w);
    EXPECT_EQ(eval(first, "return GetMultisampleFormats()"), Strings{});
    EXPECT_EQ(x.store().get("farclip"), "600");
    EXPECT_EQ(x.heard(), Strings{"farclip=600"});

    // A reload: the next interpreter is seeded in full, and a change queued for the old one before
    // the reload arrives through the seed, not as a push.
    fold_dying_vm_cvars(x.w);
    x.store().set("farclip", "450");
    auto& second = x.install();
    sync_cvars(x.w);
    EXPECT_EQ(eval(second, "return GetCVar('farclip')"), Strings{"450"});
    EXPECT_EQ(eval(second, "return GetMultisampleFormats()"),
              (Strings{"32", "32", "1", "32", "32", "2", "32", "32", "4"}));
    EXPECT_TRUE(x.store().to_vm.empty());
    EXPECT_TRUE(second.take_cvar_changes().empty()) << "the seed is no script write";
}

// The formats carry the bits the settings store, so the current one is found by its sample count.
TEST(CvarExchange, TheCurrentMultisampleFormatIsTheOfferedOneOfTheStoredCount) {
    ExchangeWorld x;
    x.store().load_file({{"gxMultisample", "4"}});
    auto& vm = x.install();
    sync_cvars(x.w);
    EXPECT_EQ(eval(vm, "return GetCurrentMultisampleFormat()"), Strings{"3"});
}

TEST(CvarExchange, WithoutTheViewsCountsTheInterpreterListsNoFormat) {
    ExchangeWorld x;
    x.w.remove_resource<quarnel_world::view::MsaaFormats>();
    auto& vm = x.install();
    sync_cvars(x.w);
    EXPECT_EQ(eval(vm, "return GetMultisampleFormats()"), Strings{});
}

TEST(CvarExchange, TheAdaptersBackEndIsThisSessionsGxApiNeitherAnnouncedNorSaved) {
    ExchangeWorld x;
    engine::render::RenderCaps caps;
    caps.info.backend = "Gl";
    x.w.insert_resource(std::move(caps));
    auto& vm = x.install();
    sync_cvars(x.w);
    EXPECT_EQ(x.store().get("gxApi"), "gl");
    EXPECT_TRUE(x.store().is_session_owned("gxApi"));
    EXPECT_EQ(eval(vm, "return GetCVar('gxApi')"), Strings{"gl"});
    EXPECT_TRUE(x.heard().empty());
    quarnel_app_test::TempDir home;
    x.store().set("farclip", "400");
    write_config_at(x.store(), home.path());
    const std::string written = quarnel_app_test::slurp(home.path() / kConfigFile);
    EXPECT_NE(written.find("farclip"), std::string::npos);
    EXPECT_EQ(written.find("gxApi"), std::string::npos) << "not written to config.toml";
}

TEST(CvarExchange, BackEndNamesAsTheScriptsKnowThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"Gl", "gl"}, {"OpenGL", "gl"}, {"Vulkan", "vulkan"}, {"Metal", "metal"}, {"Dx12", "dx12"},
        {"WebGpu", "webgpu"}, {"Noop", "noop"}, {"", "gl"}, {"Software", "gl"},
    };
    for (const auto& [backend, name] : cases) EXPECT_EQ(gx_api_name(backend), name) << backend;
}

TEST(CvarExchange, WithNoInterfaceChangesStillReachObserversAndNothingWaitsForScripts) {
    ExchangeWorld x;
    for (const char* value : {"400", "500"}) {
        x.store().set("farclip", value);
        ASSERT_FALSE(x.store().to_vm.empty());
        sync_cvars(x.w);
        EXPECT_EQ(x.heard(), Strings{std::string("farclip=") + value});
        EXPECT_TRUE(x.store().to_vm.empty());
    }
}

TEST(CvarExchange, TheTextureFilterChoiceIsPublishedWithItsMode) {
    struct Case {
        uint32_t anisotropy;
        bool trilinear;
        const char* line;
    };
    const Case cases[] = {
        {16, false, "texture filter: mode 5 (trilinear + aniso) — trilinear=0 anisotropic=16"},
        {2, true, "texture filter: mode 5 (trilinear + aniso) — trilinear=1 anisotropic=2"},
        {1, true, "texture filter: mode 4 (trilinear, aniso off) — trilinear=1 anisotropic=1"},
        {1, false, "texture filter: mode 3 (bilinear + nearest-mip select, aniso off) — trilinear=0 anisotropic=1"},
    };
    for (const Case& c : cases) {
        quarnel_assets::tex_filter::reset_for_tests();
        engine::World w;
        w.insert_resource(quarnel_assets::TexFilterSetting{c.anisotropy, c.trilinear});
        const auto id = w.register_system("publish_filter_policy", &publish_filter_policy);
        ASSERT_TRUE(w.run_system(id).has_value());
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.line), 1u) << c.line;
        EXPECT_EQ(quarnel_assets::tex_filter::tex_filter(), (quarnel_assets::TexFilterSetting{c.anisotropy, c.trilinear}));
    }
    quarnel_assets::tex_filter::reset_for_tests();
}

}  // namespace
}  // namespace quarnel_app::cvars
