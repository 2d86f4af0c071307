// The graphics settings observer: each setting against every resource it may touch (so a setting
// that writes the wrong field shows), the linked detail settings, and the clutter cutout command.
#include "quarnel_app/interface/video/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/interface/video/config.hpp"
#include "quarnel_app/interface/video/plugin.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/weather/state.hpp"

namespace video_settings_test {
namespace {

namespace video = quarnel_app::video;
using quarnel_app::cvars::Cvars;
using quarnel_app::cvars::CvarChanged;

// Matches by substring over everything logged since the fixture cleared the log, so a shared
// prefix can be used to prove that no second line of the same kind was written.
size_t log_count(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Every field the observer may write, read back from the world.
struct Seen {
    video::VideoConfig config;
    float far_clip = 0, near_clip = 0;
    uint32_t samples = 0;
    bool master = false, glow = false, death = false;
    bool trilinear = false;
    uint32_t anisotropy = 0;
    float density = 0, alpha = 0;
    uint8_t weather = 0;
    float particles = 0;
    int32_t spell_level = 0;
    std::string frill, small_cull, world_detail;
    // Compares all fields, the floats exactly. An expected value therefore has to be the very
    // constant the setting yields, such as 0.33f, and a field added to Seen joins the comparison
    // by itself.
    bool operator==(const Seen&) const = default;
};

// Lives in the namespace of Seen so that GoogleTest finds it and prints the fields on a mismatch
// instead of raw bytes. The comparison does not depend on it, so a new field has to be added here
// by hand.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.config.width << "x" << s.config.height << " vsync " << s.config.vsync << " mode " << int(s.config.mode)
             << " max " << s.config.maximized << " far " << s.far_clip << " near " << s.near_clip << " msaa " << s.samples
             << " ffx " << s.master << s.glow << s.death << " tri " << s.trilinear << " aniso " << s.anisotropy << " density "
             << s.density << " alpha " << s.alpha << " weather " << int(s.weather) << " particles " << s.particles
             << " spell " << s.spell_level << " frill " << s.frill << " cull " << s.small_cull << " detail " << s.world_detail;
}

// No frame is ever run here. The settings take effect inside trigger, so a test can read the
// result directly after change returns.
struct SettingsApp {
    engine::App app;
    explicit SettingsApp(bool clutter = true) {
        engine::log::clear_recent();
        auto& w = app.world();
        w.init_resource<Cvars>();
        w.init_resource<quarnel_world::view::ViewDistance>();
        w.init_resource<quarnel_world::view::MsaaSetting>();
        w.insert_resource(quarnel_world::view::MsaaFormats{{1, 2, 4}});
        w.init_resource<quarnel_world::ffx_glow::FfxSwitches>();
        w.insert_resource(quarnel_assets::TexFilterSetting{});
        // Ground clutter is optional in a run. Leaving the resource out lets a test exercise the
        // path on which there is nothing to adjust.
        if (clutter) w.insert_resource(quarnel_world::terrain::ClutterConfig{});
        w.init_resource<quarnel_world::weather::WeatherState>();
        w.init_resource<quarnel_world::particles::ParticleTuning>();
        app.add_plugin(video::VideoPlugin{});
    }
    engine::World& w() { return app.world(); }
    // Announces a change without writing it to the store. The store values in Seen therefore show
    // only what the observer itself wrote, not the setting that was announced.
    void change(std::string_view name, std::string_view value) {
        w().trigger(CvarChanged{std::string(name), "", std::string(value)});
    }
    Seen seen() {
        auto& w = app.world();
        Seen s;
        s.config = *w.res<video::VideoConfig>();
        s.far_clip = w.res<quarnel_world::view::ViewDistance>()->far_clip;
        s.near_clip = w.res<quarnel_world::view::ViewDistance>()->near_clip;
        s.samples = w.res<quarnel_world::view::MsaaSetting>()->samples;
        const auto& ffx = *w.res<quarnel_world::ffx_glow::FfxSwitches>();
        s.master = ffx.master, s.glow = ffx.glow, s.death = ffx.death;
        s.trilinear = w.res<quarnel_assets::TexFilterSetting>()->trilinear;
        s.anisotropy = w.res<quarnel_assets::TexFilterSetting>()->anisotropy;
        // The only lookup here that may find nothing. Without clutter the density and alpha stay
        // 0, whereas the other resources are dereferenced and must exist.
        if (const auto* c = w.res<quarnel_world::terrain::ClutterConfig>()) s.density = c->density, s.alpha = c->alpha;
        s.weather = w.res<quarnel_world::weather::WeatherState>()->density_level;
        s.particles = w.res<quarnel_world::particles::ParticleTuning>()->density;
        // The fixture does not insert this resource, nor VideoConfig; both come with the plug-in,
        // so seen can only be called after the plug-in was added.
        s.spell_level = w.res<quarnel_app::entities::dest_fx::SpellEffectLevel>()->level;
        const auto& store = *w.res<Cvars>();
        s.frill = *store.get("frillDensity"), s.small_cull = *store.get("SmallCull"), s.world_detail = *store.get("WorldDetail");
        return s;
    }
};

// Takes a snapshot of the defaults, lets the case edit the one or two fields it expects to move,
// and compares the whole state. A setting that writes a neighbour's field fails even though its
// own field is right.
TEST(GraphicsSettings, EachSettingWritesItsOwnFieldAndNothingElse) {
    struct Case {
        const char* name;
        const char* value;
        std::function<void(Seen&)> effect;
        const char* line = nullptr;  // a log line the change writes
    };
    // Names match regardless of case. Switches read a number, and zero or text that is no number
    // means off, so "yes" is off. Limits clamp: farclip 1000 becomes 777, and "abc" ends at the
    // lower limit, 177. Counts drop the fraction, 4.9 to 4. An unusable resolution is ignored with
    // a log line. The sample count is first capped at 16 and then lowered to the nearest offered
    // one, so 64 ends at 4 and the warning speaks of 16x. Unknown names change nothing.
    const Case cases[] = {
        {"gxResolution", " 1280 x 1024 ", [](Seen& s) { s.config.width = 1280, s.config.height = 1024; }},
        {"gxResolution", "big", [](Seen&) {}, "cvar gxResolution: unparseable value 'big' ignored"},
        {"gxResolution", "0x600", [](Seen&) {}, "cvar gxResolution: unparseable value '0x600' ignored"},
        {"GXVSYNC", "0", [](Seen& s) { s.config.vsync = false; }},
        {"gxVSync", "yes", [](Seen& s) { s.config.vsync = false; }},
        {"gxWindow", " 1e0 ", [](Seen& s) { s.config.mode = video::DisplayMode::Windowed; }},
        {"gxWindow", "-0", [](Seen& s) { s.config.mode = video::DisplayMode::Fullscreen; }},
        {"gxMaximize", "2", [](Seen& s) { s.config.maximized = true; }},
        {"ffxGlow", "0", [](Seen& s) { s.glow = false; }, "video: full-screen effects { master: true, glow: false, death: true }"},
        {"FFX", "0", [](Seen& s) { s.master = false; }, "video: full-screen effects { master: false, glow: true, death: true }"},
        {"ffxDeath", "off", [](Seen& s) { s.death = false; }, "video: full-screen effects { master: true, glow: true, death: false }"},
        {"farclip", "500", [](Seen& s) { s.far_clip = 500; }},
        {"farclip", "1000", [](Seen& s) { s.far_clip = 777; }},
        {"farclip", "abc", [](Seen& s) { s.far_clip = 177; }},
        {"nearclip", "1", [](Seen& s) { s.near_clip = 0.33f; }},
        {"nearclip", "0", [](Seen& s) { s.near_clip = 0.01f; }},
        {"gxMultisample", "3", [](Seen& s) { s.samples = 2; }, "cvar gxMultisample: this GPU does not offer 3x multisampling \u2014 using 2x"},
        {"gxMultisample", "64", [](Seen& s) { s.samples = 4; }, "this GPU does not offer 16x multisampling \u2014 using 4x"},
        {"gxMultisample", "0", [](Seen& s) { s.samples = 1; }},
        {"gxMultisample", "4.9", [](Seen& s) { s.samples = 4; }},
        {"trilinear", "0", [](Seen& s) { s.trilinear = false; }},
        {"anisotropic", "0", [](Seen& s) { s.anisotropy = 1; }},
        {"anisotropic", "64", [](Seen& s) { s.anisotropy = 16; }},
        {"anisotropic", "8.7", [](Seen& s) { s.anisotropy = 8; }},
        {"anisotropic", "-3", [](Seen& s) { s.anisotropy = 1; }},
        {"weatherDensity", "2.9", [](Seen& s) { s.weather = 2; }},
        {"weatherDensity", "7", [](Seen& s) { s.weather = 3; }},
        {"weatherDensity", "-1", [](Seen& s) { s.weather = 0; }},
        {"spellEffectLevel", "7", [](Seen& s) { s.spell_level = 7, s.particles = 1.0f; }},
        {"spellEffectLevel", "-1", [](Seen& s) { s.spell_level = -1, s.particles = 0.33f; }},
        {"spellEffectLevel", "1x", [](Seen& s) { s.spell_level = 1, s.particles = 0.66f; }},
        {"spellEffectLevel", "none", [](Seen& s) { s.spell_level = 0, s.particles = 0.33f; }},
        {"gxRefresh", "60", [](Seen&) {}},
        {"", "1", [](Seen&) {}},
    };
    for (const Case& c : cases) {
        // A new app for each case, because changes add up in the world and the snapshot below must
        // show the defaults.
        SettingsApp t;
        Seen want = t.seen();
        c.effect(want);
        t.change(c.name, c.value);
        EXPECT_EQ(t.seen(), want) << c.name << "=" << c.value;
        if (c.line) {
            EXPECT_EQ(log_count(c.line), 1u) << c.name << "=" << c.value;
        }
        // Also checks the quiet side: 0 and 4.9 are adjusted to 1 and 4 samples without a warning,
        // since the count they come to is offered.
        EXPECT_EQ(log_count("cvar gxMultisample"), c.line && std::string_view(c.name) == "gxMultisample" ? 1u : 0u)
            << c.name << "=" << c.value << ": warns once, only when the count is not offered";
    }
}

// WorldDetail and frillDensity describe the same clutter density, so a change to one rewrites the
// other in the store. The observer must not announce that write, or the two settings would keep
// triggering each other.
TEST(GraphicsSettings, TheDetailSettingsFollowEachOtherWithoutFurtherAnnouncements) {
    struct Case {
        const char* name;
        const char* value;
        float density;
        const char* frill;
        const char* small_cull;
        const char* world_detail;
    };
    // WorldDetail is limited to 0 to 2, density is that plus 1, and frillDensity is density times
    // 16: 0.5 gives 1.5 and 24. SmallCull follows the whole part, so 1.99 still takes the value of
    // step 1. The other way, frillDensity 40 gives 40/16 = 2.5 and WorldDetail 1.5. It is limited
    // to 1 to 256, so 0 gives 0.0625 and WorldDetail -0.9375, below the range accepted on input.
    // SmallCull is left alone in that direction.
    const Case cases[] = {
        {"WorldDetail", "2", 3.0f, "48", "0.010000", "1"},
        {"WorldDetail", "0", 1.0f, "16", "0.070000", "1"},
        {"WorldDetail", "0.5", 1.5f, "24", "0.070000", "1"},
        {"WorldDetail", "1.99", 2.99f, "47.84", "0.040000", "1"},
        {"worlddetail", "9", 3.0f, "48", "0.010000", "1"},
        {"WorldDetail", "nope", 1.0f, "16", "0.070000", "1"},
        {"frillDensity", "16", 1.0f, "32", "0.04", "0"},
        {"frillDensity", "40", 2.5f, "32", "0.04", "1.5"},
        {"frillDensity", "1000", 16.0f, "32", "0.04", "15"},
        {"frillDensity", "0", 0.0625f, "32", "0.04", "-0.9375"},
    };
    for (const Case& c : cases) {
        SettingsApp t;
        size_t heard = 0;
        // The second observer hears each announcement, the one from change included, so a count of
        // 1 means that the linked writes were silent. It holds a reference to heard, so nothing
        // may be triggered after that goes out of scope.
        t.w().add_observer("count", [&heard](engine::Trigger<CvarChanged>) { ++heard; });
        t.change(c.name, c.value);
        const Seen s = t.seen();
        const std::string what = std::string(c.name) + "=" + c.value;
        EXPECT_EQ(s.density, c.density) << what;
        EXPECT_EQ(s.frill, c.frill) << what;
        EXPECT_EQ(s.small_cull, c.small_cull) << what;
        EXPECT_EQ(s.world_detail, c.world_detail) << what;
        EXPECT_EQ(heard, 1u) << what << ": only the change itself is announced";
        // A queued announcement would be sent by a later frame and escape the count above, so the
        // queue has to be empty as well.
        EXPECT_TRUE(t.w().res<Cvars>()->pending.empty()) << what;
        // The linked writes must still mark the store as changed. The second half only excuses a
        // case that left all three values at their defaults, which none of the cases above does.
        EXPECT_TRUE(t.w().res<Cvars>()->dirty || (s.frill == "32" && s.small_cull == "0.04" && s.world_detail == "1")) << what;
    }
}

TEST(GraphicsSettings, TheSpellEffectLevelIsEchoedToAnAttachedConsole) {
    SettingsApp t;
    // The echo holds an optional buffer; filling it with an empty list makes a console count as
    // attached.
    t.w().insert_resource(quarnel_app::console::ConsoleEcho{std::vector<std::string>{}});
    t.change("spellEffectLevel", "7");
    t.change("spellEffectLevel", "-1");
    // The message names the level limited to 0 to 2, while the stored level keeps the number as
    // given: 7 stays 7 in the resource but is reported as 2.
    EXPECT_EQ(*t.w().res<quarnel_app::console::ConsoleEcho>()->buffer,
              (std::vector<std::string>{"Spell effect level set to 2.", "Spell effect level set to 0."}));
}

TEST(GraphicsSettings, DetailDoodadAlphaSetsTheCutoutOrTellsIt) {
    struct Case {
        const char* args;
        const char* reply;
        float alpha;
    };
    const float start = 128.0f / 255.0f;
    // Only the first word is read; leading spaces, a plus sign and leading zeros are accepted.
    // Whatever is not a whole number from 0 to 255 leaves the alpha as it was and gets the usage
    // reply with the present value. Unlike spellEffectLevel, which reads "1x" as 1, "12a" is
    // refused. The eleven-digit number checks that overflow is refused too, not wrapped into the
    // range.
    const Case cases[] = {
        {"128", "detailDoodadAlpha set to 128", 128.0f / 255.0f},
        {"  +7  and more", "detailDoodadAlpha set to 7", 7.0f / 255.0f},
        {"0255", "detailDoodadAlpha set to 255", 1.0f},
        {"0", "detailDoodadAlpha set to 0", 0.0f},
        {"256", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
        {"", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
        {"-1", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
        {"+", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
        {"12a", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
        {"99999999999", "detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)", start},
    };
    for (const Case& c : cases) {
        SettingsApp t;
        EXPECT_EQ(video::detail_doodad_alpha(t.w(), c.args), std::vector<std::string>{c.reply}) << "'" << c.args << "'";
        EXPECT_EQ(t.w().res<quarnel_world::terrain::ClutterConfig>()->alpha, c.alpha) << "'" << c.args << "'";
    }
    SettingsApp t;
    // Goes through the console instead of calling the function, which shows that the name is split
    // from its argument and the argument reaches the command.
    EXPECT_EQ(quarnel_app::console::execute(t.w(), "detailDoodadAlpha 64"), std::vector<std::string>{"detailDoodadAlpha set to 64"})
        << "the command is registered";
    // An alpha that no whole step yields: 0.5 * 255 = 127.5. The reply has to round it for
    // display, and the stored value is not altered by asking.
    t.w().res_mut<quarnel_world::terrain::ClutterConfig>()->alpha = 0.5f;
    EXPECT_EQ(video::detail_doodad_alpha(t.w(), ""),
              std::vector<std::string>{"detailDoodadAlpha is 128 (usage: /console detailDoodadAlpha 0-255)"})
        << "127.5 rounds away from zero";
    // Without the clutter resource even a valid number gets a plain refusal, so the command can be
    // typed in a run that has no terrain clutter.
    SettingsApp bare(false);
    EXPECT_EQ(video::detail_doodad_alpha(bare.w(), "128"), std::vector<std::string>{"detailDoodadAlpha: this run has no ground clutter"});
}

}  // namespace
}  // namespace video_settings_test
