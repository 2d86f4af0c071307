// Model frames: the SetLight parser and its read-back, the methods as scripts call them, seeding
// from facts (the stand sequence, a sequence chosen before the facts, the pending camera), the play
// head, the pane exchange with the renderer and the implicit size on 4:3 and 16:9 screens.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <span>
#include <utility>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/dressup/dressup.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/modelframe/kind_tables.hpp"
#include "quarnel_ui/script/modelframe/panes.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::modelframe {
namespace {

using widget::kinds::SequenceFacts;

// The array is static because the returned span only points at it and is read after this function
// has returned. The cast on `stdlib::install` picks the overload that takes just the Lua state.
std::span<const host::InstallStep> modelframe_test_steps() {
    static const std::array<host::InstallStep, 7> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"modelframe::install", &modelframe::install},
        {"dressup::install", &dressup::install},
        {"empty kind tables", &testing::empty_kind_tables},
    }};
    return steps;
}

// The script host of these tests, with access to the records behind the frames. `built` is static
// because it runs as the argument of the base constructor, before the object itself exists.
struct ModelHost : testing::ObjectHost {
    ModelHost() : testing::ObjectHost(built()) {}
    static UiScript built() {
        auto made = UiScript::create_with_steps(modelframe_test_steps());
        if (!made) ADD_FAILURE() << made.error().message;
        return std::move(made.value());
    }
    // Returns the live record, not a copy: a test writes through it to set a clock, and copies it
    // into a local `ModelState` when it wants a snapshot that later scripts don't change. The name
    // must belong to a living frame of a model kind; for another kind `std::get` throws.
    ModelState& state(const char* name) {
        auto m = model();
        const auto handle = m->arena.lookup(name);
        EXPECT_TRUE(handle.has_value()) << name;
        return std::get<ModelState>(m->arena.frame_mut(*handle)->state);
    }
    FrameHandle handle(const char* name) { return *model()->arena.lookup(name); }
};

// Builds the answer a renderer would give for a model file. Only the upper bounds are set here,
// the lower ones keep their defaults. A test that passes no sequences describes a model that has
// nothing to play, which is not the same as a model whose facts are unknown.
ModelFileFacts modelframe_test_facts(std::vector<SequenceFacts> sequences, size_t cameras = 1,
                                     std::array<float, 3> max = {0.5f, 0.25f, 1.0f}) {
    ModelFileFacts facts;
    facts.sequences = std::move(sequences);
    facts.camera_count = cameras;
    facts.bounds_max = max;
    return facts;
}

// Flattens an outcome into one string so that the table below can compare refusals and lights
// alike. The values are narrowed to float before printing, because the shortest text of the float
// is "0.6", while the same value as a double would print as 0.6000000238418579.
std::string modelframe_test_light(const SetLightOutcome& outcome) {
    if (std::holds_alternative<LightDisabled>(outcome)) return "disabled";
    if (std::holds_alternative<LightBadArguments>(outcome)) return "bad";
    std::string out;
    for (const double v : light_results(std::get<ModelLight>(outcome))) out += (out.empty() ? "" : ",") + fmt::format("{}", float(v));
    return out;
}

TEST(ModelFrameLight, ParsesIntensitiesColoursAndDirection) {
    using A = std::vector<std::optional<float>>;
    // Stands for an argument that was passed but carries no number. It still takes up its
    // position, so the arguments after it are not renumbered.
    const std::optional<float> none;
    struct Case {
        A arguments;
        const char* expected;  // GetLight's numbers, or the outcome
    };
    // The numbers read: enabled, omni, direction, then ambient and direct light, each as 0 alone
    // or as 1 with its colour. Intensities are multiplied into the colours. For 1, 0, 0, 3, 4,
    // 0.5, 1, 0, 0, 2 the direction (3, 4) has length 5 and becomes 0.6, 0.8; ambient red at 0.5
    // gives 0.5, 0, 0; the direct intensity 2 has no colour after it, so it is white and gives 2,
    // 2, 2.
    const std::vector<Case> cases = {
        {{}, "bad"},
        {{none, 0, 0, 0, 1, 1}, "bad"},
        {{0}, "disabled"},
        {{0.5f, 0, 0, 0, 1, 1}, "disabled"},   // enabled truncates to 0
        {{1, 0, 0, 0, 1}, "bad"},              // five arguments
        {{1, 0, 0, none, 1, 1}, "bad"},
        // A direction of length 0 stays; white ambient light, no direct light.
        {{1, 0, 0, 0, 0, 1}, "1,0,0,0,0,1,1,1,1,0"},
        {{1, 0, 0, 0, 2, 0.5f}, "1,0,0,0,1,1,0.5,0.5,0.5,0"},
        {{1, 0, 0, 3, 4, 0.5f, 1, 0, 0, 2}, "1,0,0,0.6,0.8,1,0.5,0,0,1,2,2,2"},
        // Omni keeps the direction as given.
        {{1, 1, 3, 4, 0, 1}, "1,1,3,4,0,1,1,1,1,0"},
        // Channels are clamped and put on 255ths; a missing channel makes the colour white and
        // moves the direct intensity to the seventh argument.
        {{1, 1, 0, 0, 0, 1, 2, -1, 0.5f}, "1,1,0,0,0,1,1,0,0.5019608,0"},
        {{1, 1, 0, 0, 0, 1, 3, none, 0.5f}, "1,1,0,0,0,1,1,1,1,1,3,3,3"},
        // A direct colour after a white ambient light: the three numbers are read as ambient.
        {{1, 1, 0, 0, 0, 1, 2, 0, 0, 1}, "1,1,0,0,0,1,1,0,0,1,1,1,1"},
        {{1, 1, 0, 0, 0, 1, 1, 1, 1, 2, 0, 1, 0}, "1,1,0,0,0,1,1,1,1,1,0,2,0"},
        {{1, 1, 0, 0, 0, 0, 1, 1, 1, 0}, "1,1,0,0,0,0,0"},
        // A negligible intensity ignores its colour, as the direct light does.
        {{1, 1, 0, 0, 0, 1e-8f, 1, 1, 0}, "1,1,0,0,0,1,1e-08,1e-08,1e-08,0"},
        {{1, 1, 0, 0, 0, 1, 1, 1, 1, 1e-8f, 1, 1, 0}, "1,1,0,0,0,1,1,1,1,1,1e-08,1e-08,1e-08"},
    };
    for (const Case& c : cases) EXPECT_EQ(modelframe_test_light(parse_set_light(c.arguments)), c.expected) << c.expected;
}

TEST(ModelFrameReaders, CoercionsAndFogPacking) {
    // The two readers differ in strictness and in how they fail. `num_of_text` refuses a leading
    // blank and reports failure as 0, which can't be told from a real 0; `number_of_text` allows
    // blanks around the number and reports failure as an empty optional.
    EXPECT_EQ(num_of_text("1.5"), 1.5f);
    EXPECT_EQ(num_of_text(" 1"), 0.0f);
    EXPECT_EQ(num_of_text("x"), 0.0f);
    EXPECT_EQ(number_of_text(" 1\t"), 1.0f);
    EXPECT_EQ(number_of_text("1 2"), std::nullopt);
    EXPECT_EQ(truncate_i32(-2.9f), -2);
    // Values beyond the 32-bit range stop at its ends, and NaN becomes 0. A plain cast of such
    // floats would be undefined behaviour.
    EXPECT_EQ(truncate_i32(3e9f), 2147483647);
    // The smallest int is written as a subtraction because 2147483648 doesn't fit an int, so
    // negating that literal would have a wider type.
    EXPECT_EQ(truncate_i32(-3e9f), -2147483647 - 1);
    EXPECT_EQ(truncate_i32(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(number_text(12), "12");
    EXPECT_EQ(number_text(1.5), "1.5");
    EXPECT_EQ(number_text(0.1), "0.1");
    // The arguments come as red, green, blue, alpha, but alpha is packed into the top byte. Red 2
    // is clamped to FF and green -1 to 00; blue 0.5 is 127.5 of 255 and rounds up to 80 hex.
    EXPECT_EQ(pack_fog_color(2, -1, 0.5f, 1), 0xFFFF0080u);
    // Channels are rounded, not cut off: 0.999 is 254.7 of 255 and gives FF. NaN counts as 0.
    EXPECT_EQ(pack_fog_color(std::numeric_limits<float>::quiet_NaN(), 0.999f, 0, 0), 0x0000FF00u);
}

TEST(ModelFrameMethods, AsScriptsSeeThem) {
    ModelHost host;
    // M has a frame name and P has none, which decides whether usage errors say "Boar" or
    // "<unnamed>". F is a frame of the wrong kind, for the calls that must be refused.
    ASSERT_EQ(host.all("M = CreateFrame('Model', 'Boar') P = CreateFrame('PlayerModel') F = CreateFrame('Frame')"), "");
    // The cases run in this order on the same frames, and many rely on what an earlier one stored:
    // the colour read after `ClearFog` is the one set a line before, and switching the light off
    // shows the light set further up. The long decimals are floats widened to Lua's doubles, such
    // as 0.6 as 0.60000002384186, and 0.50196078431373 is 128/255.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"return M:GetLight()", "0,1,0,0,0,1,1,1,1,1,1,1,1"},
        {"return M:GetFogColor()", "1,1,1,1"},
        {"return M:GetModelScale(), M:GetFacing(), M:GetModel(), M:GetFogNear(), M:GetFogFar()", "1,0,nil,0,1"},
        {"M:SetModel(12) return M:GetModel()", "12"},
        {"M:SetModel('Creature\\\\Boar\\\\Boar.MDX') return M:GetModel()", "Creature\\Boar\\Boar.MDX"},
        {"return pcall(M.SetModel, M, nil)", "false,runtime error: Usage: Boar:SetModel(\"file\")"},
        {"return pcall(P.SetModel, P, {})", "false,runtime error: Usage: <unnamed>:SetModel(\"file\")"},
        {"return pcall(M.SetModel, F, 'x')", "false,runtime error: not a Model"},
        {"return pcall(M.GetModel, F)", "false,runtime error: not a Model"},
        {"M:SetFogColor(2, -1, 0.5) return M:GetFogColor()", "1,0,0.50196078431373,1"},
        {"M:ClearFog() return M:GetFogColor()", "1,0,0.50196078431373,1"},
        {"M:SetFogNear('2') M:SetFogFar() return M:GetFogNear(), M:GetFogFar()", "2,0"},
        {"M:SetPosition(1, '2', {}) return M:GetPosition()", "1,2,0"},
        {"M:SetFacing(' 1') return M:GetFacing()", "0"},
        {"P:SetRotation(1.5) return P:GetFacing()", "1.5"},
        {"M:SetLight(' 1', 0, 0, 3, 4, 0.5, 1, 0, 0, 2) return M:GetLight()",
         "1,0,0,0.60000002384186,0.80000001192093,1,0.5,0,0,1,2,2,2"},
        {"return pcall(M.SetLight, M, 1, 0, 0, 0, 1)",
         "false,runtime error: Usage: Model:SetLight(enabled[, omni, dirX, dirY, dirZ, ambIntensity[, ambR, ambG, ambB], "
         "dirIntensity[, dirR, dirG, dirB]]"},
        {"return pcall(M.SetLight, 5, 1)", "false,runtime error: expected a Model"},
        {"return pcall(M.SetLight, F, 1, 0, 0, 0, 1, 1)", "false,runtime error: not a Model"},
        // Switching the light off stores it off and keeps the rest.
        {"M:SetLight(0, 'anything') return M:GetLight()", "0,0,0,0.60000002384186,0.80000001192093,1,0.5,0,0,1,2,2,2"},
        {"M:ClearModel() return M:GetModel(), pcall(M.ReplaceIconTexture, M, true)",
         "nil,false,runtime error: Usage: Boar:ReplaceIconTexture(\"texture\")"},
        {"M:ReplaceIconTexture('x') M:AdvanceTime() return M:GetModel()", "nil"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(host.all(code), expected) << code;
    // The last case replaced the icon texture while no model file was set, and nothing was stored.
    // With a file set first, as in the next script, the texture is kept until `ClearModel` drops
    // it together with the file.
    EXPECT_EQ(host.state("Boar").texture, std::nullopt);
    ASSERT_EQ(host.all("M:SetModel('a') M:ReplaceIconTexture('icon') P:SetUnit('player')"), "");
    EXPECT_EQ(host.state("Boar").texture, "icon");
    ASSERT_EQ(host.all("M:ClearModel()"), "");
    EXPECT_EQ(host.state("Boar").texture, std::nullopt);
    {
        auto m = host.model();
        // The Lua global M outlives the frame it names, so a later call through it has to end in
        // an error and not reach a destroyed record.
        m->arena.destroy(*m->arena.lookup("Boar"));
    }
    EXPECT_EQ(host.all("return pcall(M.GetFacing, M)"), "false,runtime error: stale frame handle");
}

TEST(ModelFrameSeeding, StandSequencePendingCameraAndEarlySequences) {
    ModelHost host;
    // Facts are filed under a normalised key, lower case and without extension, so
    // "Creature/Wolf.m2" finds this entry. The stand sequence, id 0, is listed second on purpose:
    // a state that held a position in the list would show 1 here.
    host.host.set_model_facts("creature/wolf", modelframe_test_facts({{800, 5, true}, {1000, 0, false}}, 1));
    ASSERT_EQ(host.all("A = CreateFrame('Model', 'A') A:SetModel('Creature/Wolf.m2')"), "");
    // Known facts: the stand sequence plays at once and the pending camera 0 is installed.
    ModelState a = host.state("A");
    EXPECT_EQ(a.sequence, 0u);
    EXPECT_EQ(a.playback, ModelState::playing);
    EXPECT_FALSE(a.camera_pending);
    EXPECT_TRUE(a.camera_valid);

    // Unknown facts: a chosen sequence plays and is checked when the facts arrive.
    ASSERT_EQ(host.all("B = CreateFrame('Model', 'B') B:SetModel('boar') B:SetSequence(4) B:SetCamera(2)"), "");
    // Asking for the wanted keys also empties the list, so the second call returns nothing. A
    // caller has to keep the keys it took.
    EXPECT_EQ(host.host.model_facts_wanted(), std::vector<std::string>{"boar"});
    EXPECT_EQ(host.host.model_facts_wanted(), std::vector<std::string>{});
    // A key drained but never answered is asked for again by the next lookup that misses.
    ASSERT_EQ(host.all("B:SetCamera(2)"), "");
    EXPECT_EQ(host.host.model_facts_wanted(), std::vector<std::string>{"boar"});
    EXPECT_EQ(host.state("B").playback, ModelState::playing);
    // The answer may spell the file differently from the script, since both names normalise to
    // "boar". These facts know only sequence 0, so the chosen sequence 4 stops. Two cameras have
    // the numbers 0 and 1, so camera 2 is settled, no longer pending, but not valid.
    host.host.set_model_facts("BOAR.mdx", modelframe_test_facts({{1000, 0, false}}, 2));
    ModelState b = host.state("B");
    EXPECT_EQ(b.playback, ModelState::stopped);  // no fall-back to the stand sequence
    EXPECT_EQ(b.requested, 4);
    EXPECT_FALSE(b.camera_pending);
    EXPECT_EQ(b.camera, 2);
    EXPECT_FALSE(b.camera_valid);

    // An offset asked for before the facts is kept; the waiting time is not counted.
    ASSERT_EQ(host.all("C = CreateFrame('Model', 'C') C:SetModel('stag') C:SetSequenceTime(3, 200)"), "");
    // Moves the frame's clock forward while the facts are still missing. The head must then stand
    // at 200 and not at 5200, so arrival of the facts has to restart the count from the asked
    // offset.
    host.state("C").now = 5000;
    host.host.set_model_facts("stag", modelframe_test_facts({{1000, 3, false}}));
    const auto facts = host.model()->model_facts.at("stag");
    EXPECT_EQ(host.state("C").play_head(*facts), (std::pair<uint32_t, int64_t>{3, 200}));

    // A sequence of -1 is stored as requested, but it names nothing to play, so there is no play
    // head even with the facts known.
    ASSERT_EQ(host.all("C:SetSequence(-1)"), "");
    EXPECT_EQ(host.state("C").requested, -1);
    EXPECT_EQ(host.state("C").play_head(*facts), std::nullopt);
}

TEST(ModelFramePanes, PlayHeadKeysVisibilityAndLookups) {
    ModelHost host;
    // Two frames share the name "Twin", and the three paths differ in case, slashes and extension.
    // They reduce to one key, so the renderer is asked for one file only.
    ASSERT_EQ(host.all("A = CreateFrame('Model', 'Twin') A:SetModel('Interface\\\\Buttons\\\\A.mdx') "
                       "B = CreateFrame('Model', 'Twin') B:SetModel('interface/buttons/a.MDL') "
                       "H = CreateFrame('Model', 'Hidden') H:SetModel('interface/buttons/a.m2') H:Hide()"),
              "");
    EXPECT_EQ(host.host.model_facts_wanted(), std::vector<std::string>{"interface/buttons/a"});
    // Nothing is listed yet, because the frames still wait for the facts that settle their
    // cameras.
    EXPECT_TRUE(host.host.visible_model_panes().empty());
    host.host.set_model_facts("interface/buttons/a", modelframe_test_facts({{1000, 0, false}, {1000, 1, true}}));
    ASSERT_EQ(host.all("B:SetSequenceTime(1, 1250) A:SetFacing(2) B:SetFacing(3)"), "");
    {
        auto m = host.model();
        // The lookup by name finds the first "Twin", so only A's clock moves; the facing of 2 read
        // further down is A's for the same reason.
        std::get<ModelState>(m->arena.frame_mut(*m->arena.lookup("Twin"))->state).now = 1000;
    }
    const auto panes = host.host.visible_model_panes();
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[0].clock, 1000);
    // A pane gives its head as time then sequence, the reverse of `ModelState::play_head`. A's
    // sequence 0 doesn't loop and is held at its length of 1000. B's sequence 1 loops, so the
    // offset 1250 becomes 1250 - 1000 = 250.
    EXPECT_EQ(panes[0].play_head, (std::pair<uint32_t, uint32_t>{1000, 0}));  // held at the end
    EXPECT_EQ(panes[1].play_head, (std::pair<uint32_t, uint32_t>{250, 1}));   // looped
    EXPECT_EQ(host.host.model_pane_facing("Twin"), 2.0f);
    EXPECT_EQ(host.host.model_pane_facing("Nobody"), 0.0f);
    // A lookup by name also finds a hidden frame, which the visible list leaves out, and returns
    // the file as the script spelled it. Names are matched with their case, so "twin" finds
    // nothing.
    EXPECT_EQ(host.host.model_pane("Hidden")->file, "interface/buttons/a.m2");
    EXPECT_FALSE(host.host.model_pane("twin").has_value());

    // A unit instead of a file, and a camera waiting for facts, leave the list.
    ASSERT_EQ(host.all("U = CreateFrame('PlayerModel', 'U') U:SetModel('interface/buttons/a')"), "");
    EXPECT_EQ(host.host.visible_model_panes().size(), 3u);
    // Setting a unit drops the file, which is why `GetModel` gives nil and the pane leaves the
    // list. Clearing the unit later doesn't bring the file back, so the count stays at 2.
    ASSERT_EQ(host.all("U:SetUnit('player') return U:GetModel()"), "nil");
    EXPECT_EQ(host.state("U").unit, "player");
    EXPECT_EQ(host.host.visible_model_panes().size(), 2u);
    ASSERT_EQ(host.all("U:SetUnit(nil) P = CreateFrame('PlayerModel', 'P') P:SetCamera(0) P:SetModel('y')"), "");
    EXPECT_EQ(host.state("U").unit, std::nullopt);
    EXPECT_EQ(host.host.visible_model_panes().size(), 2u);  // P's camera waits for the facts of y
    // An answer without sequences is still an answer: its one camera settles camera 0, and the
    // pane is listed, only without a play head.
    host.host.set_model_facts("y", modelframe_test_facts({}));
    const auto after = host.host.visible_model_panes();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].handle, host.handle("P"));
    EXPECT_EQ(after[2].play_head, std::nullopt);  // a model without sequences poses none
}

TEST(ModelFrameImplicitSize, FollowsTheScreenUnlessAuthored) {
    ModelHost host;
    host.host.set_model_facts("m", modelframe_test_facts({}, 1, {0.5f, 0.25f, 0}));
    ASSERT_EQ(host.all("A = CreateFrame('Model', 'A') A:SetModel('m') S = CreateFrame('Model', 'S')"), "");
    {
        // The size a layout file gives.
        auto m = host.model();
        const FrameHandle sized = *m->arena.lookup("S");
        // The size and the flag belong together. The numbers alone would not tell a given size
        // from an implicit one; the cleared flag is what lets 64 x 64 survive `SetModel` on the
        // wide screen.
        m->layout_inputs[sized].width = m->layout_inputs[sized].height = 64;
        std::get<ModelState>(m->arena.frame_mut(sized)->state).size_not_authored = false;
    }
    const auto size = [&](const char* name) {
        auto m = host.model();
        const auto& input = m->layout_inputs[*m->arena.lookup(name)];
        return std::pair{input.width, input.height};
    };
    // The implicit size is the model's extent times the screen's diagonal: 1024 x 768 has a
    // diagonal of 1280, so 0.5 x 0.25 gives 640 x 320. At 1366 x 768 the diagonal is about 1567.1.
    // Going back to 1024 x 768 gives the first size again, so the size is computed anew and not
    // scaled from the last one.
    EXPECT_EQ(size("A"), (std::pair{640.0f, 320.0f}));  // 4:3, the default screen
    ASSERT_TRUE(host.host.set_screen_size(1366, 768));
    EXPECT_NEAR(size("A").first, 1567.1f * 0.5f, 0.1f);
    ASSERT_EQ(host.all("S:SetModel('m')"), "");
    EXPECT_EQ(size("S"), (std::pair{64.0f, 64.0f}));
    ASSERT_TRUE(host.host.set_screen_size(1024, 768));
    EXPECT_EQ(size("A"), (std::pair{640.0f, 320.0f}));
}

// A frame sized 0 x 0 by a script has no size and takes the implicit one (and follows the screen
// from then on); one sized 200 x 300 keeps its own.
TEST(ModelFrameImplicitSize, AnAuthoredSizeOfNothingTakesTheImplicitSize) {
    ModelHost host;
    host.host.set_model_facts("m", modelframe_test_facts({}, 1, {0.5f, 0.25f, 0}));
    struct Case {
        const char* name;
        const char* sizing;
        std::pair<float, float> want;
        float wide_width;  // on a 1366 x 768 screen
    };
    // The sizing script runs before `SetModel`, because setting the model is the moment at which a
    // frame without a size takes the implicit one.
    const Case cases[] = {
        {"Unsized", "", {640.0f, 320.0f}, 1567.1f * 0.5f},
        {"Zero", "Zero:SetWidth(0) Zero:SetHeight(0)", {640.0f, 320.0f}, 1567.1f * 0.5f},
        {"Sized", "Sized:SetWidth(200) Sized:SetHeight(300)", {200.0f, 300.0f}, 200.0f},
    };
    const auto size = [&](const char* name) {
        auto m = host.model();
        const auto& input = m->layout_inputs[*m->arena.lookup(name)];
        return std::pair{input.width, input.height};
    };
    for (const Case& c : cases) {
        const std::string n = c.name;
        // The name serves both as the Lua global and as the frame name, so the sizing text can
        // address the frame and the lookup can find it.
        ASSERT_EQ(host.all(n + " = CreateFrame('Model', '" + n + "') " + c.sizing + " " + n + ":SetModel('m')"), "") << n;
        EXPECT_EQ(size(c.name), c.want) << n;
    }
    // All three frames exist before the screen changes, so this one change shows which of them
    // follow it.
    ASSERT_TRUE(host.host.set_screen_size(1366, 768));
    for (const Case& c : cases) EXPECT_NEAR(size(c.name).first, c.wide_width, 0.1f) << c.name;
}

TEST(ModelFrameDressUp, SetUnitAndRefreshAskTheDressUpFrameOnly) {
    ModelHost host;
    // Both calls on D ask for dressing, while the same `SetUnit` on a PlayerModel asks for
    // nothing, hence two intents and not three. For D the unit itself isn't stored, but the file
    // is still dropped. Taking the intents empties their list.
    ASSERT_EQ(host.all("D = CreateFrame('DressUpModel', 'D') P = CreateFrame('PlayerModel') "
                       "D:SetModel('x') D:SetUnit(5) D:RefreshUnit() P:SetUnit('player')"),
              "");
    EXPECT_EQ(host.state("D").unit, std::nullopt);
    EXPECT_EQ(host.state("D").file, std::nullopt);
    const dressup::DressupIntent dress{dressup::DressupKind::Dress, 0};
    EXPECT_EQ(host.host.take_dressup_intents(), (std::vector<dressup::DressupIntent>{dress, dress}));
    EXPECT_TRUE(host.host.take_dressup_intents().empty());
}

TEST(ModelFrameArrow, SitsAtHalfTheModelsExtentAndTurns) {
    ModelHost host;
    // A plain Model has no `SetUnit`. The error comes after `CreateFrame` has already run, so the
    // frame exists and the next line can look it up.
    ASSERT_EQ(host.all("A = CreateFrame('Model', 'Arrow') A:SetUnit('x')"), "error: snippet:1: attempt to call method 'SetUnit' (a nil value)");
    const FrameHandle arrow = host.handle("Arrow");
    ModelFileFacts facts = modelframe_test_facts({{0, 0, true}}, 0, {3, 1, 9});
    // In x the extent is 3 - 1 = 2 and half of it is 1. In y, 1 - 2 is negative and counts as 0.
    // The height of 9 has no influence: z stays 0.
    facts.bounds_min = {1, 2, 0};  // an inverted y extent counts as none
    {
        auto m = host.model();
        create_arrow(*m, arrow, 0.25f, &facts);
    }
    ModelState state = host.state("Arrow");
    EXPECT_EQ(state.file, std::string(arrow_model_file));
    EXPECT_EQ(state.model_scale, 0.25f);
    EXPECT_EQ(state.position, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(state.playback, ModelState::playing);  // seeded from the facts it was given
    EXPECT_TRUE(host.host.model_facts_wanted().empty());
    {
        auto m = host.model();
        // Without facts the extent is unknown and the position falls back to the origin. The
        // second update passes no facing, which keeps the 2.5 set here and doesn't reset it to 0.
        update_arrow(*m, arrow, nullptr, 2.5f);
        update_arrow(*m, *m->arena.lookup("Arrow"), nullptr, std::nullopt);
    }
    state = host.state("Arrow");
    EXPECT_EQ(state.position, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(state.facing, 2.5f);
}

TEST(ModelFrameLoader, LayoutAttributesReachTheMethods) {
    ModelHost host;
    const auto document = framexml::parse(
        R"(<Ui><Model name="Mdl" file="Creature\Boar.mdx" scale="0.5" fogNear="2" fogFar="8"><FogColor r="1" g="0.5"/></Model></Ui>)");
    ASSERT_TRUE(document.has_value());
    // The callback finds no file for any path, so the document has to bring everything the loader
    // needs.
    const auto report = loader::load_into(host.L(), *document, "Interface/FrameXML/Kinds.xml",
                                          [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(report.errors.empty()) << ::testing::PrintToString(report.errors);
    const ModelState state = host.state("Mdl");
    EXPECT_EQ(state.file, "Creature\\Boar.mdx");
    EXPECT_EQ(state.model_scale, 0.5f);
    EXPECT_EQ(state.fog.near, 2.0f);
    EXPECT_EQ(state.fog.far, 8.0f);
    // The missing blue channel counts as 0 and alpha is opaque, so red 1 and green 0.5 pack to FF,
    // FF, 80, 00.
    EXPECT_EQ(state.fog.color, 0xFFFF8000u);
    EXPECT_TRUE(state.fog.enabled);
    // The state keeps the file as authored, with its backslash and capitals; only the key sent to
    // the renderer is normalised.
    EXPECT_EQ(host.host.model_facts_wanted(), std::vector<std::string>{"creature/boar"});

    // A minimap's player model goes to its player-arrow model frame.
    const auto minimap = framexml::parse(R"(<Ui><Minimap name="Mini" minimapPlayerModel="Player.mdx"/></Ui>)");
    ASSERT_TRUE(minimap.has_value());
    EXPECT_TRUE(loader::load_into(host.L(), *minimap, "Interface/FrameXML/Kinds.xml",
                                  [](std::string_view) { return std::optional<std::string>(); })
                    .errors.empty());
    auto m = host.model();
    const auto& mini = std::get<widget::kinds::MinimapState>(m->arena.frame(*m->arena.lookup("Mini"))->state);
    // The minimap itself holds no file. It points to a separate model frame through a handle, and
    // the attribute has to land in that frame's state.
    ASSERT_TRUE(mini.model_child.has_value());
    EXPECT_EQ(std::get<ModelState>(m->arena.frame(*mini.model_child)->state).file, "Player.mdx");
}

}  // namespace
}  // namespace quarnel_ui::script::modelframe
