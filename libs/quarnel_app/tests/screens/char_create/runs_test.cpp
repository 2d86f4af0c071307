// The creation screen's instrument runs in scripted frames on a set clock: the number fields, the
// pick and the dials with their refusals, the move into the screen, the picture and the create,
// each once per run of the program.
#include "quarnel_app/screens/char_create/runs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/screens/char_create/plugin.hpp"
#include "quarnel_formats/characters/customization.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::char_create {
namespace runs_test {
namespace {

using char_select::ClientState;
using Vars = std::vector<std::pair<std::string, std::string>>;
using Look = std::array<uint8_t, kDialCount>;
namespace booth = portrait::glue_booth;

TEST(CreateRuns, NumberFieldsAreSmallUnsignedDecimals) {
    using F = std::vector<std::optional<uint8_t>>;
    struct Case {
        const char* text;
        F fields;
    };
    const Case cases[] = {
        {"5,1,9", {5, 1, 9}},
        {" +7 ,\t0 ", {7, 0}},
        {"1,,2", {1, {}, 2}},
        {"255,256,007", {255, {}, 7}},
        {"-1,+,1a,1 2", {{}, {}, {}, {}}},
        {"", {{}}},
        {",", {{}, {}}},
    };
    for (const Case& c : cases) EXPECT_EQ(runs::number_fields(c.text), c.fields) << c.text;
}

// Race 1 takes 1 and 2, race 5 takes 1, 4 and 9; the Undead female has 3 skins, 2 faces, 4 hair
// styles, 1 hair colour and 2 kinds of facial hair.
quarnel_formats::characters::customization::CharCreateCatalog create_catalog() {
    quarnel_formats::characters::customization::CharCreateCatalog c;
    c.combinations = {{1, 1}, {1, 2}, {5, 1}, {5, 4}, {5, 9}};
    c.dial_ranges[{5, 1}] = {3, 2, 4, 1, 2};
    return c;
}

// The creation plug-in over a set clock, starting at the login screen at time 0, with a request
// channel of `capacity` (none: no network).
struct CreateRuns {
    engine::env::ScopedEnv env;
    engine::App app;
    engine::World& w = app.world();
    std::optional<engine::Receiver<net::CharRequest>> rx;
    engine::Entity status = engine::Entity::PLACEHOLDER;
    double now = 0;

    explicit CreateRuns(const Vars& vars, std::optional<size_t> capacity = 4) : env(vars) {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(booth::GluePreview{});
        w.insert_resource(entities::CharCreate{create_catalog()});
        if (capacity) {
            auto [tx, r] = engine::make_channel<net::CharRequest>(*capacity);
            rx = std::move(r);
            w.insert_resource(net::CharPick{std::move(tx)});
        }
        app.init_state(ClientState::Login);
        app.add_plugin(CharCreatePlugin{});
        status = w.spawn(engine::Text::plain("", glm::vec4(1, 0.8f, 0, 1)), StatusLine{});
        app.update();
    }
    CreateSelection& sel() { return *w.res_mut<CreateSelection>(); }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
    void at(double t) {
        now = t;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(t));
        app.update();
    }
    // Frames a quarter second apart up to time t, calling `each` after every one.
    template <class F>
    void until(double t, F each) {
        while (now + 0.25 <= t + 1e-9) {
            at(now + 0.25);
            each();
        }
    }
    void until(double t) {
        until(t, [] {});
    }
    void go(ClientState s) {
        w.res_mut<engine::NextState<ClientState>>()->set(s);
        at(now + 0.25);
    }
    std::string status_text() {
        const auto& spans = w.get<engine::Text>(status)->spans;
        return spans.empty() ? "" : spans[0].text;
    }
    std::vector<net::CharRequest> sent() {
        std::vector<net::CharRequest> out;
        if (!rx) return out;
        while (auto r = rx->try_recv()) out.push_back(std::move(*r));
        return out;
    }
    size_t shots() { return w.query<const engine::Screenshot&>().count(); }
};

// The pick lands on the screen's first frame: race, gender and class as the catalog allows, the
// dials clamped to their counts, the preview on the result; refusals keep what was there.
TEST(CreateRuns, ThePickSetsTheSelectionAndThePreviewOnTheFirstFrame) {
    struct Case {
        Vars vars;
        uint8_t race, gender, class_id;
        Look look;
        const char* warning;  // logged once, or empty
    };
    const Case cases[] = {
        {{{"QUARNEL_CHARCREATE_PICK", "5,1,9"}}, 5, 1, 9, {}, ""},
        {{{"QUARNEL_CHARCREATE_PICK", "5,1,3"}}, 5, 1, 1, {}, "char create: pick instrument class 3 invalid for race 5 — keeping 1"},
        {{{"QUARNEL_CHARCREATE_PICK", "0"}}, 1, 0, 1, {}, ""},
        {{{"QUARNEL_CHARCREATE_PICK", "9,7"}}, 9, 1, 1, {}, ""},  // no such race: the clamp keeps class 1
        {{{"QUARNEL_CHARCREATE_PICK", "5, +1 ,4"}, {"QUARNEL_CHARCREATE_DIALS", "1,,2,0,1,3"}}, 5, 1, 4, {1, 0, 2, 0, 1}, ""},
        {{{"QUARNEL_CHARCREATE_PICK", "5,1"}, {"QUARNEL_CHARCREATE_DIALS", "9,1"}},
         5, 1, 1, {2, 1, 0, 0, 0}, "char create: dial 0 value 9 past the range (3) for race 5 sex 1 — clamped"},
        // Without a catalog entry every count is 1.
        {{{"QUARNEL_CHARCREATE_PICK", "1"}, {"QUARNEL_CHARCREATE_DIALS", "0,1"}},
         1, 0, 1, {}, "char create: dial 1 value 1 past the range (1) for race 1 sex 0 — clamped"},
        {{{"QUARNEL_CHARCREATE_DIALS", "2,1"}}, 1, 0, 1, {}, ""},
    };
    for (const Case& c : cases) {
        const std::string what = c.vars[0].second;
        const size_t warned = *c.warning ? quarnel_fixtures::log_lines_with(c.warning) : 0;
        CreateRuns t(c.vars);
        t.go(ClientState::CharSelect);
        t.go(ClientState::CharCreate);
        const CreateSelection& s = t.sel();
        EXPECT_EQ(std::tie(s.race, s.gender, s.class_id), std::tie(c.race, c.gender, c.class_id)) << what;
        EXPECT_EQ(s.look, c.look) << what;
        const booth::GluePreview& p = *t.w.res<booth::GluePreview>();
        EXPECT_EQ(p.scene, (booth::GlueScene{booth::RaceScene{c.race}})) << what;
        EXPECT_EQ(p.look, booth::GlueLook{s.create_look()}) << what;
        if (*c.warning) {
            EXPECT_EQ(quarnel_fixtures::log_lines_with(c.warning), warned + 1) << what;
        }
    }
}

// An unreadable dial field keeps its dial as it was but still takes its place.
TEST(CreateRuns, AnUnreadableDialFieldLeavesItsDialAlone) {
    const auto catalog = create_catalog();
    CreateSelection s;
    s.race = 5;
    s.gender = 1;
    s.look = {2, 1, 3, 0, 1};
    runs::apply_dials(s, &catalog, runs::number_fields("0,x,1"));
    EXPECT_EQ(s.look, (Look{0, 1, 1, 0, 1}));
}

// From the list into creation once past 3 s, the picture 5 s and the create 6 s after the screen
// came up, each once: leaving the screen and coming back repeats nothing.
TEST(CreateRuns, TheUnattendedRunEntersPhotographsAndCreatesOnce) {
    CreateRuns t({{"QUARNEL_CHARCREATE_SHOT", ""},
                  {"QUARNEL_CHARCREATE_SHOT_OUT", "/tmp/create.png"},
                  {"QUARNEL_CHARCREATE_PICK", "5,1,9"},
                  {"QUARNEL_CHARCREATE_NAME", "Zed \"9\""}});
    // At the login screen past 3 s nothing moves; the list at 4.25 s moves on in the next frame.
    t.until(4);
    EXPECT_EQ(t.state(), ClientState::Login);
    t.go(ClientState::CharSelect);
    t.until(4.5);
    EXPECT_EQ(t.state(), ClientState::CharCreate);  // came up at 4.5 s
    std::optional<double> shot, created;
    std::vector<net::CharRequest> requests;
    t.until(12, [&] {
        if (!shot && t.shots() > 0) shot = t.now;
        for (net::CharRequest& r : t.sent()) {
            if (!created) created = t.now;
            requests.push_back(std::move(r));
        }
    });
    EXPECT_EQ(shot, 9.5);
    EXPECT_EQ(created, 10.5);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, net::CharRequest::Kind::Create);
    // The name goes out as given: the letters-only filter of typing does not apply.
    EXPECT_EQ(requests[0].create.name, "Zed \"9\"");
    EXPECT_EQ(std::tie(requests[0].create.race, requests[0].create.class_, requests[0].create.gender),
              std::make_tuple(uint8_t(5), uint8_t(9), uint8_t(1)));
    EXPECT_EQ(t.sel().pending, 1);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(R"(char create: auto-create fired for "Zed \"9\"")"), 1u);

    t.go(ClientState::CharSelect);
    t.until(14);
    t.go(ClientState::CharSelect);
    EXPECT_EQ(t.state(), ClientState::CharSelect);  // the move into creation happened once
    t.go(ClientState::CharCreate);
    t.until(25);
    EXPECT_EQ(std::tie(t.sel().race, t.sel().class_id), std::make_tuple(uint8_t(1), uint8_t(1)));
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.shots(), 1u);
}

// A create request the network does not take is dropped without a word and stays pending, as
// Accept's does.
TEST(CreateRuns, ACreateTheNetworkRefusesIsDroppedSilently) {
    for (const std::optional<size_t> capacity : {std::optional<size_t>(1), std::optional<size_t>()}) {
        SCOPED_TRACE(capacity.has_value());
        CreateRuns t({{"QUARNEL_CHARCREATE_NAME", "Zed"}}, capacity);
        if (capacity) (void)t.w.res_mut<net::CharPick>()->tx.try_send(net::CharRequest{});  // full
        t.go(ClientState::CharSelect);
        t.go(ClientState::CharCreate);  // came up at 0.5 s
        t.until(6.25);
        EXPECT_EQ(t.sel().name_box.text, "");
        engine::log::clear_recent();
        t.until(6.5);
        EXPECT_EQ(t.sel().name_box.text, "Zed");
        EXPECT_EQ(quarnel_fixtures::log_texts(), std::vector<std::string>{R"(char create: auto-create fired for "Zed")"});
        EXPECT_EQ(t.sel().pending, 1);
        EXPECT_EQ(t.status_text(), "");
        EXPECT_LE(t.sent().size(), 1u);  // only the request that filled the channel
    }
}

}  // namespace
}  // namespace runs_test
}  // namespace quarnel_app::char_create
