// The Minimap frames' methods through a full host: the zoom of the view shown, clamped and written
// to the view's setting; the mask texture; the ping request and the last ping; receivers that are
// gone or of another kind; and the models a layout's <Minimap> gives the frame's children.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/minimap/minimap.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/eval_host_fixture.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::testing {
namespace {

using widget::FrameHandle;
using widget::kinds::MinimapState;
using widget::kinds::ModelState;
using Changes = std::vector<std::pair<std::string, std::string>>;

// A host with the two zoom settings known and one Minimap frame, "Mini".
struct MinimapHost : EvalHost {
    MinimapHost() {
        const std::pair<std::string, std::string> settings[] = {{"minimapZoom", "2"}, {"minimapInsideZoom", "2"}};
        host.register_cvars(settings);
        EXPECT_EQ(run("CreateFrame('Minimap', 'Mini')"), "");
    }
    // Runs the block: "" or the error's text.
    std::string run(const std::string& source) {
        const Step ran = host.run(source);
        return ran ? std::string() : ran.error().message;
    }
    FrameHandle handle(const char* name) { return *host.model_mut()->arena.lookup(name); }
    MinimapState state(const char* name = "Mini") {
        auto model = host.model_mut();
        return std::get<MinimapState>(model->arena.frame(*model->arena.lookup(name))->state);
    }
};

TEST(MinimapZoom, SetZoomClampsAndWritesTheOutdoorSetting) {
    MinimapHost t;
    struct Case {
        const char* zoom;
        const char* stored;
    };
    const Case cases[] = {
        {"3", "3"},      {"7", "5"},          {"-1", "0"},    {"0/0", "0"},   {"2.9", "2"},
        {"'4'", "4"},    {"255.5", "5"},      {"1e300", "5"}, {"-1/0", "0"},  {"0.99", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(t.eval(std::string("Mini:SetZoom(") + c.zoom + ")"), "") << c.zoom;
        EXPECT_EQ(t.eval("return Mini:GetZoom()"), c.stored) << c.zoom;
        EXPECT_EQ(t.host.cvar("minimapZoom"), c.stored) << c.zoom;
    }
    EXPECT_EQ(t.host.cvar("minimapInsideZoom"), "2");
    // Every change went to the game side's queue under the outdoor setting.
    const Changes changes = t.host.take_cvar_changes();
    ASSERT_FALSE(changes.empty());
    for (const auto& [name, value] : changes) EXPECT_EQ(name, "minimapZoom");
    EXPECT_EQ(changes.back().second, "0");
}

TEST(MinimapZoom, TheIndoorViewHasItsOwnZoomAndSetting) {
    MinimapHost t;
    t.host.set_minimap_zoom(1, 9);
    EXPECT_EQ(t.state().zoom, (std::array<uint8_t, 2>{1, 5}));
    EXPECT_EQ(t.eval("return Mini:GetZoom()"), "1");

    t.host.set_minimap_inside(true);
    EXPECT_EQ(t.eval("return Mini:GetZoom()"), "5");
    ASSERT_EQ(t.eval("Mini:SetZoom(3)"), "");
    EXPECT_EQ(t.state().zoom, (std::array<uint8_t, 2>{1, 3}));
    EXPECT_EQ(t.eval("return Mini:GetZoom()"), "3");
    EXPECT_EQ(t.host.take_cvar_changes(), (Changes{{"minimapInsideZoom", "3"}}));
    EXPECT_EQ(t.host.cvar("minimapZoom"), "2");

    t.host.set_minimap_inside(false);
    EXPECT_EQ(t.eval("return Mini:GetZoom()"), "1");
}

TEST(MinimapZoom, EveryLiveMinimapHasSixLevels) {
    MinimapHost t;
    ASSERT_EQ(t.run("CreateFrame('Minimap', 'Other', UIParent)"), "");
    EXPECT_EQ(t.eval("return Mini:GetZoomLevels(), Other:GetZoomLevels()"), "6,6");
}

TEST(MinimapMask, EmptyTextClearsTheMaskAsNilDoes) {
    MinimapHost t;
    EXPECT_EQ(t.host.minimap_mask_texture(), std::nullopt);
    struct Case {
        const char* call;
        std::optional<std::string> mask;
    };
    const Case cases[] = {
        {"Mini:SetMaskTexture('Textures\\\\MinimapMask')", "Textures\\MinimapMask"},
        {"Mini:SetMaskTexture('')", std::nullopt},
        {"Mini:SetMaskTexture('Textures\\\\Round')", "Textures\\Round"},
        {"Mini:SetMaskTexture(nil)", std::nullopt},
        {"Mini:SetMaskTexture('Textures\\\\Round')", "Textures\\Round"},
        {"Mini:SetMaskTexture()", std::nullopt},
        {"Mini:SetMaskTexture(12)", "12"},  // a number stands as its text
    };
    for (const Case& c : cases) {
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(t.state().mask_texture, c.mask) << c.call;
        EXPECT_EQ(t.host.minimap_mask_texture(), c.mask) << c.call;
    }
    // A path that is no text is refused and the mask stays.
    EXPECT_NE(t.eval("Mini:SetMaskTexture({})"), "");
    EXPECT_EQ(t.host.minimap_mask_texture(), "12");
}

TEST(MinimapPing, OnlyTheLatestRequestIsTakenAndTheLastPingIsRead) {
    MinimapHost t;
    EXPECT_EQ(t.eval("return Mini:GetPingPosition()"), "0,0");
    ASSERT_EQ(t.eval("Mini:PingLocation(0.1, -0.3); Mini:PingLocation(0.2, '0.4')"), "");
    EXPECT_EQ(t.host.take_minimap_ping_request(), (std::pair{0.2f, 0.4f}));
    EXPECT_EQ(t.host.take_minimap_ping_request(), std::nullopt);

    // A coordinate that is no number queues nothing.
    EXPECT_NE(t.eval("Mini:PingLocation(0.1, 'north')"), "");
    EXPECT_EQ(t.host.take_minimap_ping_request(), std::nullopt);

    t.host.set_minimap_ping(0.25f, -0.5f);
    EXPECT_EQ(t.eval("return Mini:GetPingPosition()"), "0.25,-0.5");
}

TEST(MinimapReceiver, GoneOrForeignReceiversFailAndChangeNothing) {
    MinimapHost t;
    ASSERT_EQ(t.eval("Gone = CreateFrame('Minimap'); Plain = CreateFrame('Frame')"), "");
    ASSERT_EQ(t.eval("Gone:SetMaskTexture('Textures\\\\Old')"), "");
    {
        auto model = t.host.model_mut();
        const auto gone = model->arena.minimaps.back();
        model->arena.destroy(gone);
        // The emptied slot is taken again by a new frame: the old object names another generation.
        model->arena.create(widget::FrameKind::Minimap, std::nullopt, std::nullopt);
    }
    t.host.take_cvar_changes();

    // Each method with its arguments after the receiver, called through the method table.
    struct Call {
        const char* method;
        const char* args;
    };
    const Call calls[] = {{"GetZoom", ""},       {"SetZoom", ", 4"},      {"SetMaskTexture", ", 'x'"},
                          {"GetZoomLevels", ""}, {"PingLocation", ", 1, 2"}, {"GetPingPosition", ""}};
    struct Receiver {
        const char* self;
        const char* error;
    };
    const Receiver receivers[] = {
        {"Gone", "runtime error: stale frame handle"},
        {"Plain", "runtime error: not a Minimap"},
        {"5", "bad argument #1 (table expected, got number)"},
        {"{}", "missing T[0] identity"},
    };
    for (const Call& call : calls) {
        for (const Receiver& r : receivers) {
            const std::string text = t.eval(std::string("Mini.") + call.method + "(" + r.self + call.args + ")");
            EXPECT_NE(text.find(r.error), std::string::npos) << r.self << ":" << call.method << " -> " << text;
        }
    }
    EXPECT_TRUE(t.host.take_cvar_changes().empty());
    EXPECT_EQ(t.host.take_minimap_ping_request(), std::nullopt);
    EXPECT_EQ(t.state().zoom, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(t.state().mask_texture, std::nullopt);
    EXPECT_EQ(t.eval("return Mini:GetZoomLevels()"), "6");
}

// The model files of the named frame's children in order, "-" for a child without a file.
std::vector<std::string> child_models(UiScript& host, const char* name) {
    auto model = host.model_mut();
    std::vector<std::string> out;
    for (const FrameHandle child : model->arena.frame(*model->arena.lookup(name))->children) {
        const auto* state = std::get_if<ModelState>(&model->arena.frame(child)->state);
        out.push_back(state && state->file ? *state->file : "-");
    }
    return out;
}

Step apply_to_global(UiScript& host, const char* name) {
    lua_State* L = host.lua();
    lua_getglobal(L, name);
    Step applied = minimap::apply_model_attrs(L, -1, "Arrow.mdx", "Player.mdx");
    lua_pop(L, 1);
    return applied;
}

TEST(MinimapModels, NineModelChildrenTakeTheArrowsAndThePlayer) {
    MinimapHost t;
    ASSERT_EQ(t.eval("Late = CreateFrame('Model', 'Late', Mini)"), "");
    ASSERT_TRUE(apply_to_global(t.host, "Mini").has_value());
    std::vector<std::string> want(8, "Arrow.mdx");
    want.push_back("Player.mdx");
    want.push_back("-");  // a tenth child is left alone
    EXPECT_EQ(child_models(t.host, "Mini"), want);
    // The player's arrow is the ninth child, the one the facing feed turns.
    t.host.set_minimap_player_facing(1.25f);
    auto model = t.host.model_mut();
    const auto arrow = *std::get<MinimapState>(model->arena.frame(*model->arena.lookup("Mini"))->state).model_child;
    EXPECT_EQ(std::get<ModelState>(model->arena.frame(arrow)->state).file, "Player.mdx");
    EXPECT_EQ(std::get<ModelState>(model->arena.frame(arrow)->state).facing, 1.25f);
}

// With both models' facts known, each child takes its file seeded from them (the stand sequence
// plays), and nothing else: no size is given to the children and the layout is not touched.
TEST(MinimapModels, ChildrenTakeTheirFileSeededAndKeepTheirSize) {
    MinimapHost t;
    widget::kinds::ModelFileFacts facts;
    facts.sequences = {{1000, 0, true}};
    facts.camera_count = 1;
    facts.bounds_max = {0.5f, 0.25f, 1.0f};
    t.host.set_model_facts("Arrow.mdx", facts);
    t.host.set_model_facts("Player.mdx", facts);
    const uint64_t epoch = t.host.model_mut()->layout_epoch;
    ASSERT_TRUE(apply_to_global(t.host, "Mini").has_value());

    auto model = t.host.model_mut();
    const std::vector<FrameHandle> children = model->arena.frame(*model->arena.lookup("Mini"))->children;
    ASSERT_EQ(children.size(), 9u);
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& state = std::get<ModelState>(model->arena.frame(children[i])->state);
        EXPECT_EQ(state.file, i < 8 ? "Arrow.mdx" : "Player.mdx") << i;
        EXPECT_EQ(state.sequence, 0u) << i;
        EXPECT_EQ(state.playback, ModelState::playing) << i;
        const auto input = model->layout_inputs.find(children[i]);
        if (input != model->layout_inputs.end()) {
            EXPECT_EQ(input->second.width, 0.0f) << i;
            EXPECT_EQ(input->second.height, 0.0f) << i;
        }
    }
    EXPECT_EQ(model->layout_epoch, epoch);
}

TEST(MinimapModels, AnyKindIsAcceptedAndOtherChildrenAreSkipped) {
    MinimapHost t;
    ASSERT_EQ(t.eval("Holder = CreateFrame('Frame', 'Holder')\n"
                     "CreateFrame('Model', nil, Holder); CreateFrame('Button', nil, Holder)\n"
                     "CreateFrame('PlayerModel', nil, Holder)\n"
                     "for i = 4, 8 do CreateFrame('Frame', nil, Holder) end\n"
                     "CreateFrame('Model', nil, Holder); CreateFrame('Model', nil, Holder)"),
              "");
    ASSERT_TRUE(apply_to_global(t.host, "Holder").has_value());
    EXPECT_EQ(child_models(t.host, "Holder"),
              (std::vector<std::string>{"Arrow.mdx", "-", "Arrow.mdx", "-", "-", "-", "-", "-", "Player.mdx", "-"}));

    // A frame the model no longer holds is left alone; a value that is no frame object is refused.
    ASSERT_EQ(t.eval("Gone = CreateFrame('Minimap')"), "");
    {
        auto model = t.host.model_mut();
        model->arena.destroy(model->arena.minimaps.back());
    }
    EXPECT_TRUE(apply_to_global(t.host, "Gone").has_value());
    ASSERT_EQ(t.eval("NotAFrame = {}"), "");
    EXPECT_FALSE(apply_to_global(t.host, "NotAFrame").has_value());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
