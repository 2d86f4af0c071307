// The unit feeds over a small world of replicated units and a real script host: what they store,
// which events they fire and that an unchanged world stores and fires nothing; the plate sizes and
// level colours; and the events a changed snapshot calls for.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/objects.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_unit/feeds.hpp"
#include "quarnel_app/ui_unit/plates.hpp"
#include "quarnel_app/ui_unit/plugin.hpp"
#include "quarnel_app/ui_unit/snapshot.hpp"
#include "quarnel_app/ui_party/group_state.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit::feeds_test {
namespace {

namespace qnet = quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

// Both player GUIDs fit in 32 bits, so their high field is 0; the wolf's fills both halves, low
// 0x23000001 and high 0xF1300001, which makes it the one that catches a dropped half.
constexpr uint64_t kMe = 0x10, kBob = 0x11;
constexpr uint64_t kWolf = 0xF130000123000001ull;

// A player (type mask 0x19) or a creature (0x09) with its health, level and target.
Pairs unit_pairs(uint64_t guid, bool player, uint32_t health, uint32_t level, uint64_t target = 0) {
    // A 64-bit GUID takes two neighbouring 32-bit fields, low half first; a target of 0 means no
    // target. Health must stay the seventh pair, since a test changes it later as element 6.
    return {{0, uint32_t(guid)},        {1, uint32_t(guid >> 32)}, {2, player ? 0x19u : 0x09u},
            {3, player ? 0u : 0x123u},  {16, uint32_t(target)},   {17, uint32_t(target >> 32)},
            {22, health},               {28, 100},                {34, level}};
}

// One world with its script host, built anew by each test. The constructor needs its order: the
// resources first, then the host, then the script that sets up the log inside that host.
struct FeedWorld {
    engine::World w;
    FeedWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<ui_party::GroupState>();
        w.init_resource<target::Selection>();
        w.init_resource<names::NameCache>();
        w.insert_resource(qnet::SelfGuid{kMe});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        if (vm) ui_script::install_vm(w, std::move(*vm));
        // The handler reads the globals event and arg1, so an entry is "UNIT_HEALTH player" with
        // an argument and plain "PLAYER_TARGET_CHANGED" without one. Only the registered events
        // reach the log: UNIT_MAXHEALTH, UNIT_MANA and UNIT_FLAGS are not among them, so the
        // strings expected from events() say nothing about those.
        run(R"(
            FeedLog = {}
            local f = CreateFrame("Frame")
            for _, e in ipairs({"PLAYER_TARGET_CHANGED", "PARTY_MEMBERS_CHANGED", "UNIT_HEALTH", "UNIT_LEVEL",
                                "UNIT_NAME_UPDATE", "UNIT_AURA", "PLAYER_AURAS_CHANGED"}) do
                f:RegisterEvent(e)
            end
            f:SetScript("OnEvent", function() table.insert(FeedLog, event .. (arg1 and (" " .. arg1) or "")) end)
        )");
    }
    // The host is looked up on every call, so the helpers follow a later install_vm to the new
    // interpreter.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void run(std::string_view code) {
        auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }
    // A failed script comes back as its error text, which then shows up in the comparison that
    // used it.
    std::string eval(std::string_view expression) {
        auto text = vm().eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // The events fired since the last call, in order.
    std::string events() {
        // Reading also empties the log, so each expectation covers one step. FeedLog exists only
        // in the interpreter the constructor prepared; one installed later has no such table.
        std::string out = eval("return table.concat(FeedLog, ';')");
        run("FeedLog = {}");
        return out;
    }
    void put(uint64_t guid, Pairs pairs) {
        auto& index = *w.res_mut<qnet::GuidIndex>();
        // A known GUID keeps its entity and has its whole field set replaced, so the caller must
        // pass every field again, not just the changed ones. A new GUID is spawned and entered in
        // the index, through which later calls find it.
        if (const auto e = index.find(guid)) {
            w.get_mut<qnet::ObjectStore>(*e)->fields = qnet::ObjectFields::from_pairs(pairs);
            return;
        }
        index.map[guid] = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)},
                                  engine::GlobalTransform{});
    }
    // The expected strings depend on this order: the unit and party events stand before the aura
    // events of the same pass.
    void feed() {
        feed_units(w);
        feed_party(w);
        feed_chain_units(w);
        feed_auras(w);
    }
};

TEST(UnitFeeds, StoreWhatChangedAndFireItsEvents) {
    FeedWorld t;
    t.put(kMe, unit_pairs(kMe, true, 100, 60));
    // The wolf targets the player, which later makes the player the target's target. Eight flag
    // nibbles share one 32-bit field, so slot 32 has its nibble at the bottom of field 95 + 32 / 8
    // = 99. The vector is kept because a later step edits it and puts it again.
    auto wolf = unit_pairs(kWolf, false, 80, 12, kMe);
    // A buff in slot 0 and a debuff in slot 32, each with its flag nibble.
    wolf.insert(wolf.end(), {{47, 133}, {95, 0x9}, {47 + 32, 134}, {95 + 4, 0x9}});
    t.put(kWolf, wolf);
    t.put(kBob, unit_pairs(kBob, true, 70, 58, kWolf));
    t.w.res_mut<ui_party::GroupState>()->roster = {{"Bob", kBob, 1, 0}};

    // A token without a unit reads as 0, so this helper only proves something where a health other
    // than 0 is expected.
    const auto health_of = [&](std::string_view token) {
        const auto u = t.vm().unit(token);
        return u ? u->health : 0u;
    };

    // The first pass tells the new interpreter everything.
    t.feed();
    // Aura events come even for units that carry no auras, because this interpreter has heard
    // nothing yet. The player gets PLAYER_AURAS_CHANGED besides UNIT_AURA; party1 gets UNIT_AURA
    // alone.
    EXPECT_EQ(t.events(),
              "UNIT_NAME_UPDATE player;UNIT_HEALTH player;UNIT_LEVEL player;PARTY_MEMBERS_CHANGED;"
              "UNIT_NAME_UPDATE party1;UNIT_HEALTH party1;UNIT_LEVEL party1;UNIT_AURA player;PLAYER_AURAS_CHANGED;"
              "UNIT_AURA party1");
    ASSERT_TRUE(t.vm().unit("party1"));
    EXPECT_EQ(t.vm().unit("party1")->health, 70u);
    EXPECT_FALSE(t.vm().unit("target"));

    // An unchanged world: nothing stored, nothing fired.
    t.feed();
    EXPECT_EQ(t.events(), "");

    // A selection: the target and, through the wolf's own target, the target's target.
    t.w.res_mut<target::Selection>()->target = kWolf;
    t.feed();
    // The new target is announced by one event with no name, health or level events of its own,
    // while targettarget gets all three.
    EXPECT_EQ(t.events(),
              "PLAYER_TARGET_CHANGED;UNIT_NAME_UPDATE targettarget;UNIT_HEALTH targettarget;UNIT_LEVEL targettarget;"
              "UNIT_AURA target");
    EXPECT_EQ(health_of("target"), 80u);
    EXPECT_EQ(health_of("targettarget"), 100u);
    // Bob's target is the wolf: a chain through the token table ends at a unit stored by GUID.
    EXPECT_EQ(health_of("party1target"), 80u);
    EXPECT_EQ(t.vm().aura_spell_ids("target", true), std::vector<uint32_t>{133});
    EXPECT_EQ(t.vm().aura_spell_ids("target", false), std::vector<uint32_t>{134});

    // Damage to the wolf: its health event for the target token, nothing else.
    wolf[6].second = 30;
    t.put(kWolf, wolf);
    t.feed();
    // The wolf is also party1target, yet no event names that token; its new health is still
    // readable there, as checked below.
    EXPECT_EQ(t.events(), "UNIT_HEALTH target");
    EXPECT_EQ(health_of("target"), 30u);
    EXPECT_EQ(health_of("party1target"), 30u);

    // The selection ends; Bob leaves the party.
    t.w.res_mut<target::Selection>()->target.reset();
    // Bob's object stays in the world, so it is the empty roster alone that takes party1 and
    // party1target away.
    t.w.res_mut<ui_party::GroupState>()->roster.clear();
    t.feed();
    EXPECT_EQ(t.events(), "PLAYER_TARGET_CHANGED;PARTY_MEMBERS_CHANGED");
    EXPECT_FALSE(t.vm().unit("target"));
    EXPECT_FALSE(t.vm().unit("party1"));
    EXPECT_FALSE(t.vm().unit("party1target"));
    EXPECT_EQ(t.vm().take_errors(), std::vector<std::string>{});
}

TEST(UnitFeeds, ANewInterpreterIsToldEverythingAgain) {
    FeedWorld t;
    t.put(kMe, unit_pairs(kMe, true, 100, 60));
    t.feed();
    (void)t.events();
    // The world is left untouched, so only the change of interpreter can make the feeds store the
    // player again. A feed that compared against what it told the old one would leave the new one
    // empty.
    auto fresh = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(fresh.has_value());
    ui_script::install_vm(t.w, std::move(*fresh));
    t.feed();
    const auto player = t.vm().unit("player");
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->is_player);
    EXPECT_EQ(player->level, 60u);
}

TEST(UnitEvents, FollowWhatDiffers) {
    // The two variants each differ from this state in one member: hurt in health, other in the
    // GUID alone.
    UnitState a;
    a.guid = 7;
    a.exists = true;
    a.health = 10;
    a.level = 3;
    UnitState hurt = a;
    hurt.health = 5;
    UnitState other = a;
    other.guid = 8;
    const auto names = [](const std::vector<UnitEvent>& events) {
        std::string out;
        for (const auto& e : events) out += (out.empty() ? "" : ";") + e.name + (e.unit ? " " + *e.unit : "");
        return out;
    };
    struct Case {
        std::string token;
        std::optional<UnitState> before, now;
        std::string want;
    };
    // For the target token, gaining, swapping and losing a unit each give the one event. A party
    // token that loses its unit gives none. A changed GUID counts as a change of everything: a and
    // other have equal health and level, yet party2 gets all six events.
    const Case cases[] = {
        {"target", std::nullopt, a, "PLAYER_TARGET_CHANGED"},
        {"target", a, other, "PLAYER_TARGET_CHANGED"},
        {"target", a, std::nullopt, "PLAYER_TARGET_CHANGED"},
        {"target", a, hurt, "UNIT_HEALTH target"},
        {"party2", a, hurt, "UNIT_HEALTH party2"},
        {"party2", a, std::nullopt, ""},
        {"party2", a, a, ""},
        {"party2", a, other,
         "UNIT_NAME_UPDATE party2;UNIT_HEALTH party2;UNIT_MAXHEALTH party2;UNIT_MANA party2;UNIT_LEVEL party2;"
         "UNIT_FLAGS party2"},
    };
    for (const auto& c : cases) EXPECT_EQ(names(unit_events(c.token, c.before, c.now)), c.want) << c.token << " " << c.want;
}

TEST(UnitSnapshot, ReadsTheUnitsFields) {
    // The sources stay at their defaults, so the player's own fields are absent and the reaction
    // has to come out as 0.
    SnapshotSources sources;
    auto pairs = unit_pairs(kBob, true, 70, 58);
    pairs.emplace_back(36, 2u | (11u << 8) | (1u << 16));  // orc, druid, female
    pairs.emplace_back(46, 0x1000u | 0x80000u);              // PvP, in combat
    // Field 36 packs one byte each: 0x10B02 holds race 2, class 11 and gender 1, and that gender
    // is reported as sex 3.
    const UnitState u = unit_snapshot(kBob, qnet::ObjectFields::from_pairs(pairs), sources);
    EXPECT_EQ(u.guid, kBob);
    EXPECT_TRUE(u.exists && u.is_player && u.pvp && u.in_combat && u.connected);
    EXPECT_EQ(std::pair(u.health, u.max_health), std::pair(70u, 100u));
    EXPECT_EQ(u.level, 58u);
    EXPECT_EQ(u.class_file, std::optional<std::string>("DRUID"));
    EXPECT_EQ(u.sex, 3);
    EXPECT_EQ(u.reaction, 0) << "without the player's own fields the standing is unknown";

    // The ids have gaps: 6 lies inside the range and still has no token, just like 0 and 12 at its
    // ends.
    for (const auto& [id, token] : std::vector<std::pair<uint8_t, std::optional<std::string_view>>>{
             {0, std::nullopt}, {1, "WARRIOR"}, {6, std::nullopt}, {9, "WARLOCK"}, {11, "DRUID"}, {12, std::nullopt}})
        EXPECT_EQ(class_token(id), token) << int(id);
}

TEST(NamePlates, SizesFollowTheViewAndLevelsTheirColours) {
    // 640 × 360: a diagonal of 734.3 pixels; 0.46875 pixels per interface unit.
    const PlateMetrics m = plate_metrics(glm::vec2(640, 360), 1.0f);
    // Expected sizes are whole pixels divided by the pixels per interface unit, here 360 / 768 =
    // 0.46875. The width of 73 is a tenth of 734.3 with the fraction dropped.
    EXPECT_FLOAT_EQ(m.plate_width, 73.0f / 0.46875f);
    EXPECT_FLOAT_EQ(m.bar_height, 5.0f / 0.46875f);
    EXPECT_FLOAT_EQ(m.shadow_offset, 1.0f / 0.46875f);
    // Past 1280 pixels the diagonal counts half: 1920 × 1080 is 2202.9, taken as 1741.5.
    const PlateMetrics big = plate_metrics(glm::vec2(1920, 1080), 1.0f);
    // The counted diagonal is 1280 + (2202.9 - 1280) / 2, about 1741.5, hence 174 pixels; the
    // divisor is 1080 / 768 = 1.40625.
    EXPECT_FLOAT_EQ(big.plate_width, 174.0f / 1.40625f);
    EXPECT_FLOAT_EQ(big.name_height, 17.0f / 1.40625f);
    // The name's font height stops at 32 pixels.
    EXPECT_FLOAT_EQ(plate_metrics(glm::vec2(8000, 6000), 1.0f).name_height, 32.0f / 7.8125f);

    struct Case {
        uint32_t level, own;
        std::array<float, 3> colour;
        bool skull;
    };
    // The rows sit at the edges of the bands: 10 levels above shows the skull and 9 does not; 8
    // below is still green and 9 below is grey. With an own level of 0 the colour is red but no
    // skull appears, although the gap is 20.
    const Case cases[] = {
        {70, 60, {1.0f, 0.1f, 0.1f}, true},   {69, 60, {1.0f, 0.1f, 0.1f}, false},
        {63, 60, {1.0f, 0.5f, 0.25f}, false}, {58, 60, {1.0f, 0.82f, 0.0f}, false},
        {52, 60, {0.25f, 0.75f, 0.25f}, false}, {51, 60, {0.5f, 0.5f, 0.5f}, false},
        {20, 0, {1.0f, 0.1f, 0.1f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level_colour(c.level, c.own), c.colour) << c.level << " seen from " << c.own;
        EXPECT_EQ(shows_skull(c.level, c.own), c.skull) << c.level << " seen from " << c.own;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_unit::feeds_test
