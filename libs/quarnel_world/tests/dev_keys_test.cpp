/*
 * Checks three developer-input rules: how environment variables seed the debug state, how a key's
 * layout meaning overrides its physical code, and which held keys make up the developer chord. The
 * first two tests are tables, where each row gives an input and the full result expected from it.
 * The environment must be in place before the state is built, since a default-constructed state
 * already carries the seeded values. The chord test builds its key state through a small helper
 * and asks about one trigger key.
 */
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/layout_keys.hpp"
#include "quarnel_world/modkeys.hpp"

namespace {

namespace ds = quarnel_world::dev_state;
using engine::platform::KeyCode;
using engine::platform::LogicalKey;
using engine::platform::NamedKey;

TEST(DebugState, SeededFromClockPanelAndPortalCullVariables) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        uint32_t minute;
        bool live, panel, portal_cull;
    };
    // Minutes wrap at a day: 1500 - 1440 = 60. Spaces and a plus sign are accepted, while a word
    // or 2^32, too big for uint32_t, leaves the default of 720 with the clock live. An empty panel
    // value still opens the panel and "0" still turns culling off, so presence counts there, but
    // the lone byte 0xff, which is not valid UTF-8, changes nothing.
    const Case cases[] = {
        {{}, 720, true, false, true},
        {{{"QUARNEL_CLOCK", "1500"}}, 60, false, false, true},
        {{{"QUARNEL_CLOCK", " +90 "}}, 90, false, false, true},
        {{{"QUARNEL_CLOCK", "noon"}}, 720, true, false, true},
        {{{"QUARNEL_CLOCK", "4294967296"}}, 720, true, false, true},
        {{{"QUARNEL_PANEL", ""}}, 720, true, true, true},
        {{{"QUARNEL_NOPORTALCULL", "0"}}, 720, true, false, false},
        {{{"QUARNEL_NOPORTALCULL", "\xff"}}, 720, true, false, true},
    };
    for (const auto& c : cases) {
        engine::env::ScopedEnv env(c.env);
        ds::DebugState d;
        const std::string label = c.env.empty() ? "none" : c.env[0].first + "=" + c.env[0].second;
        EXPECT_EQ(d.lighting.minute, c.minute) << label;
        EXPECT_EQ(d.lighting.live_clock, c.live) << label;
        EXPECT_EQ(d.panel, c.panel) << label;
        EXPECT_EQ(d.models.portal_cull, c.portal_cull) << label;
        EXPECT_EQ(d.sound.kit, "igMiniMapZoomIn");
        EXPECT_EQ(d.sound.repeat, 1u);
    }
}

TEST(LayoutKeys, NamedKeysFollowTheLayoutOthersStayPhysical) {
    struct Case {
        KeyCode code;
        LogicalKey logical;
        KeyCode expect;
    };
    // A named key that already fits its physical key keeps its side, so ControlRight stays right.
    // One that moved gets a fixed code: CapsLock acting as Control becomes ControlLeft.
    // Characters, and F13 here, leave the physical code alone.
    const Case cases[] = {
        {KeyCode::ControlRight, LogicalKey::of(NamedKey::Control), KeyCode::ControlRight},
        {KeyCode::CapsLock, LogicalKey::of(NamedKey::Control), KeyCode::ControlLeft},
        {KeyCode::NumpadEnter, LogicalKey::of(NamedKey::Enter), KeyCode::NumpadEnter},
        {KeyCode::KeyQ, LogicalKey::of(NamedKey::Escape), KeyCode::Escape},
        {KeyCode::KeyQ, LogicalKey::character("a"), KeyCode::KeyQ},
        {KeyCode::F1, LogicalKey::of(NamedKey::F12), KeyCode::F12},
        {KeyCode::F1, LogicalKey::of(NamedKey::F13), KeyCode::F1},
        {KeyCode::AltRight, LogicalKey::of(NamedKey::Super), KeyCode::MetaLeft},
    };
    for (const auto& c : cases) {
        engine::platform::KeyboardInput m;
        m.code = c.code;
        m.logical = c.logical;
        quarnel_world::layout_keys::remap_key(m);
        EXPECT_EQ(m.code, c.expect) << engine::platform::key_code_name(c.code);
    }
}

TEST(DevChord, ControlShiftWithoutAltOrSuper) {
    using Keys = engine::platform::ButtonInput<KeyCode>;
    auto keys = [](std::initializer_list<KeyCode> held) {
        Keys k;
        for (auto c : held) k.press(c);
        k.press(KeyCode::KeyP);
        return k;
    };
    EXPECT_TRUE(quarnel_world::modkeys::dev_chord(keys({KeyCode::ControlRight, KeyCode::ShiftLeft}), KeyCode::KeyP));
    EXPECT_FALSE(quarnel_world::modkeys::dev_chord(keys({KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::AltLeft}),
                                                   KeyCode::KeyP));
    EXPECT_FALSE(quarnel_world::modkeys::dev_chord(keys({KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::SuperRight}),
                                                   KeyCode::KeyP));
    EXPECT_FALSE(quarnel_world::modkeys::dev_chord(keys({KeyCode::ControlLeft}), KeyCode::KeyP));
    auto held = keys({KeyCode::ControlLeft, KeyCode::ShiftRight});
    // No key is released here, yet the same chord must stop answering once the state is cleared.
    held.clear();
    EXPECT_FALSE(quarnel_world::modkeys::dev_chord(held, KeyCode::KeyP));
}

}  // namespace
