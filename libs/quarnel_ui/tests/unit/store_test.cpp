// The storage of unit snapshots and player values in the script model: case-folded token keys,
// the player-record merge, lookups through the token table, the rest-state table, the drop-item
// queue and the one integer rule of the unit functions' arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "../host_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::unit {
namespace {

// Marks the unit as existing and leaves the other fields at their defaults, so a test sees exactly
// the fields it sets afterwards.
UnitState named(std::string name, uint64_t guid = 0) {
    UnitState s;
    s.guid = guid;
    s.name = std::move(name);
    s.exists = true;
    return s;
}

// A missing snapshot and a snapshot without a name both give nullopt, so a test that must tell
// them apart asks host.unit directly.
std::optional<std::string> name_of(const UiScript& host, std::string_view token) {
    const auto found = host.unit(token);
    return found ? found->name : std::nullopt;
}

TEST(UnitStore, TokensMatchInAnyCaseAndSnapshotsReplaceWhole) {
    UiScript host = testing::bare_host();
    host.set_unit("Target", named("Wolf", 5));
    EXPECT_EQ(name_of(host, "target"), "Wolf");
    EXPECT_EQ(name_of(host, "TARGET"), "Wolf");
    {
        // The block ends the life of the model handle before the host is changed again.
        auto model = host.model_mut();
        ASSERT_EQ(model->units->size(), 1u);
        EXPECT_EQ(model->units.begin()->first, "target");  // keys are kept lower-cased
    }
    // This snapshot has no name, so a store that merged fields instead of replacing them would
    // still show "Wolf" in the comparison below.
    UnitState other;
    other.health = 3;
    host.set_unit("tarGET", other);  // replaced whole: the old name does not survive
    ASSERT_TRUE(host.unit("target").has_value());
    EXPECT_EQ(*host.unit("target"), other);
    // Passing nullopt removes the snapshot, and the token is folded first, so another spelling
    // removes the same entry.
    host.set_unit("TARGET", std::nullopt);
    EXPECT_FALSE(host.unit("target").has_value());
    host.set_unit("party9", std::nullopt);  // removing what is not there does nothing
    EXPECT_TRUE(host.model_mut()->units->empty());
    EXPECT_FALSE(host.unit("party1").has_value());  // no suffix, nothing stored: no unit
}

TEST(UnitStore, PlayerSnapshotsMergeIntoTheRecord) {
    UiScript host = testing::bare_host();
    // All the fields the record keeps are set here; the later snapshots are measured against this
    // one.
    UnitState first = named("Arlen");
    first.race = "Night Elf";
    first.race_file = "NightElf";
    first.klass = "Druid";
    first.class_file = "DRUID";
    first.sex = 3;
    host.set_unit("PLAYER", first);
    // Race and class are each held as a pair of the localised name and the file token, so the two
    // halves can only change together.
    const PlayerRecord full{"Arlen", std::pair<std::string, std::string>{"Night Elf", "NightElf"},
                            std::pair<std::string, std::string>{"Druid", "DRUID"}, 3};
    EXPECT_EQ(host.model_mut()->player_record, full);

    // Empty or half-known values never erase what the record holds.
    UnitState sparse = named("");
    // One half of a pair is not enough to replace it. Taking "Human" alone would leave it beside
    // "NightElf", a mix that belongs to no race.
    sparse.race = "Human";      // without its file token
    sparse.class_file = "MAGE";  // without its localised name
    host.set_unit("player", sparse);
    EXPECT_EQ(host.model_mut()->player_record, full);
    // The stored snapshot is replaced by this empty one, while the record next to it keeps its
    // values.
    host.set_unit("player", UnitState{});  // no name at all
    EXPECT_EQ(host.model_mut()->player_record, full);

    // Other tokens and removals leave it alone.
    host.set_unit("target", named("Bryn"));
    // Removing the snapshot of the player does not clear the record, so the record can outlive the
    // snapshot it was filled from.
    host.set_unit("player", std::nullopt);
    EXPECT_EQ(host.model_mut()->player_record, full);
    // A partial but valid snapshot updates what it knows: the name and the sex change, and the
    // race stays from the first snapshot.
    UnitState renamed = named("Bryn");
    renamed.sex = 2;
    host.set_unit("Player", renamed);
    EXPECT_EQ(host.model_mut()->player_record->name, "Bryn");
    EXPECT_EQ(host.model_mut()->player_record->sex, 2);
    EXPECT_EQ(host.model_mut()->player_record->race, full.race);
}

TEST(UnitStore, ChainedTokensFindSnapshotsByGuid) {
    UiScript host = testing::bare_host();
    UnitGuids guids;
    guids.target = 5;
    guids.party = {20, 0, 0, 0};
    // 5 targets 7 and 20 targets 5, so "party1targettarget" goes from 20 to 5 and on to 7.
    guids.targets = {{5, 7}, {20, 5}};
    host.set_unit_guids(guids);
    // Snapshots under a GUID are kept apart from those under a token; the chain supplies the GUID
    // and the snapshot is looked up by it.
    host.set_unit_by_guid(7, named("Seven", 7));
    host.set_unit_by_guid(5, named("Five", 5));

    EXPECT_EQ(name_of(host, "targettarget"), "Seven");
    EXPECT_EQ(name_of(host, "party1targettarget"), "Seven");
    EXPECT_EQ(name_of(host, "party1target"), "Five");
    EXPECT_EQ(name_of(host, "target"), "Five");  // a token without a suffix goes to its GUID as well
    EXPECT_FALSE(name_of(host, "targettargettarget"));  // 7 has no target
    // An unknown word reads as no unit here; the lookup reports no error for it.
    EXPECT_FALSE(name_of(host, "npctarget"));

    // Storing under the chained token does not touch the snapshot of GUID 7.
    host.set_unit("TargetTarget", named("Stored"));  // a snapshot under the token wins over the chain
    EXPECT_EQ(name_of(host, "targettarget"), "Stored");
    // Once the stored token is gone the lookup falls back to the chain, which is why the snapshot
    // of GUID 7 has to be removed as well before the name disappears.
    host.set_unit("targettarget", std::nullopt);
    host.set_unit_by_guid(7, std::nullopt);
    EXPECT_FALSE(name_of(host, "targettarget"));
    // The lookup is made afresh on every call, so a new snapshot for a GUID shows through each
    // token that leads to it.
    host.set_unit_by_guid(5, named("Five again", 5));
    EXPECT_EQ(name_of(host, "party1target"), "Five again");
}

TEST(UnitStore, EqualTokenTablesAreNotCopied) {
    UiScript host = testing::bare_host();
    UnitGuids guids;
    guids.raid = {1, 2, 3};
    guids.targets = {{1, 2}};
    host.set_unit_guids(guids);
    const uint64_t* held = host.model_mut()->unit_guids->raid.data();
    host.set_unit_guids(guids);
    EXPECT_EQ(host.model_mut()->unit_guids->raid.data(), held);
    // A difference inside the map must count as a change even when the rosters are equal.
    // Comparing the rosters alone would leave the old pair in place.
    guids.targets[1] = 3;  // one pair of the map differs
    host.set_unit_guids(guids);
    EXPECT_EQ(host.model_mut()->unit_guids, guids);
}

TEST(UnitStore, PlayerValuesAndTheRestStateTable) {
    UiScript host = testing::bare_host();
    {
        auto model = host.model_mut();
        // A new host already has a rest state and a matching row, so a script can read both before
        // the host has sent anything.
        EXPECT_EQ(model->rest_state, 2);
        EXPECT_EQ(model->exhaustion_rows->at(2), (RestStateRow{"Normal", 1.0}));
    }
    // The amount is larger than 32 bits can hold (the limit is 4294967295), so narrowing it
    // anywhere on the way would show here.
    host.set_money(123456789012ull);
    host.set_player_xp(400, 1200);
    host.set_rest_state(1, 600, true);
    // The target is a full 64-bit GUID with its high bits set, and it has to come back unchanged.
    host.set_combo_points(3, 0xF130000000001234ull);
    host.set_play_time(true, false);
    host.set_billing_time_rested(77);
    {
        auto model = host.model_mut();
        EXPECT_EQ(model->money, 123456789012ull);
        EXPECT_EQ(model->cursor_world->player_money, 123456789012ull);  // the cursor's purse follows
        EXPECT_EQ(std::pair(model->xp, model->xp_max), std::pair(400u, 1200u));
        EXPECT_EQ(model->rest_state, 1);
        EXPECT_EQ(model->rested_xp, 600u);
        EXPECT_TRUE(model->resting);
        EXPECT_EQ(model->combo_points, 3);
        EXPECT_EQ(model->combo_target, 0xF130000000001234ull);
        EXPECT_TRUE(model->partial_play_time);
        EXPECT_FALSE(model->no_play_time);
        EXPECT_EQ(model->billing_time_rested, 77u);
    }

    // Two rows share the number 1, and the later "B" replaces "A". The default row 2 is not in the
    // list and must be gone afterwards.
    const std::vector<ExhaustionRow> rows{{1, "A", 2.0}, {1, "B", 1.5}, {3, "C", 0.5}};
    host.set_exhaustion_rows(rows);
    const std::map<uint8_t, RestStateRow> want{{1, {"B", 1.5}}, {3, {"C", 0.5}}};
    EXPECT_EQ(host.model_mut()->exhaustion_rows, want);  // replaced whole, later rows win
    host.set_exhaustion_rows({});
    EXPECT_EQ(host.model_mut()->exhaustion_rows, want);  // an empty list keeps the table
}

TEST(UnitStore, DropItemRequestsAreTakenOnce) {
    UiScript host = testing::bare_host();
    // The queue is filled directly in the model and taken through the host. Taking returns the
    // tokens in their order and leaves the queue empty, so no request is handled twice.
    host.model_mut()->drop_item_requests = {"target", "party2"};
    EXPECT_EQ(host.take_drop_item_on_unit(), (std::vector<std::string>{"target", "party2"}));
    EXPECT_TRUE(host.take_drop_item_on_unit().empty());
}

TEST(UnitStore, IntegerArgumentsTruncateAndCheckTheirRange) {
    UiScript host = testing::bare_host();
    lua_State* L = host.lua();
    constexpr const char* kUsage = "Usage: F(n)";
    struct Case {
        const char* source;  // the value pushed
        // The expected values are held in 64 bits so that both -2147483648 and 4294967295 fit, and
        // nullopt stands for an argument error.
        std::optional<int64_t> as_u8, as_i32, as_u32;
    };
    // The fraction is cut off before the range is checked: 255.99 still fits eight bits as 255,
    // and -0.5 becomes 0 and is accepted as unsigned. NaN and the infinities fit no range, and a
    // boolean is not taken as a number.
    const Case cases[] = {
        {"return 3.9", 3, 3, 3},
        {"return -0.5", 0, 0, 0},  // truncates to zero, inside every range
        {"return -1", std::nullopt, -1, std::nullopt},
        {"return 255.99", 255, 255, 255},
        {"return 256", std::nullopt, 256, 256},
        {"return 2147483647.5", std::nullopt, 2147483647, 2147483647},
        {"return 2147483648", std::nullopt, std::nullopt, 2147483648},
        {"return -2147483648.7", std::nullopt, -2147483647 - 1, std::nullopt},
        {"return 4294967295", std::nullopt, std::nullopt, 4294967295},
        {"return 4294967296", std::nullopt, std::nullopt, std::nullopt},
        {"return ' 12 '", 12, 12, 12},  // a numeric string
        {"return 0/0", std::nullopt, std::nullopt, std::nullopt},
        {"return 1/0", std::nullopt, std::nullopt, std::nullopt},
        {"return 'x'", std::nullopt, std::nullopt, std::nullopt},
        {"return true", std::nullopt, std::nullopt, std::nullopt},
        {"return nil", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The chunk is compiled and run so that Lua itself makes the value; the call takes the
        // chunk off the stack and leaves the one result at index -1.
        ASSERT_EQ(luaL_loadstring(L, c.source), 0) << c.source;
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << c.source;
        // The same value is read for each type at index -1, so integer_arg must leave the height
        // of the stack as it was.
        const auto u8 = binding_abi::integer_arg<uint8_t>(L, -1, kUsage);
        const auto i32 = binding_abi::integer_arg<int32_t>(L, -1, kUsage);
        const auto u32 = binding_abi::integer_arg<uint32_t>(L, -1, kUsage);
        EXPECT_EQ(u8 ? std::optional<int64_t>(*u8) : std::nullopt, c.as_u8) << c.source;
        EXPECT_EQ(i32 ? std::optional<int64_t>(*i32) : std::nullopt, c.as_i32) << c.source;
        EXPECT_EQ(u32 ? std::optional<int64_t>(*u32) : std::nullopt, c.as_u32) << c.source;
        // A failed conversion carries the usage text given by the caller.
        if (!u8) {
            EXPECT_EQ(u8.error().message, kUsage) << c.source;
        }
        // The outer result says whether the argument was acceptable, the inner optional whether it
        // was there.
        const auto optional = binding_abi::optional_integer_arg<uint32_t>(L, -1, kUsage);
        // Nil counts as absent for the optional form. A value of the wrong kind or outside the
        // range stays an error, exactly as in the required form.
        if (lua_isnil(L, -1)) {
            EXPECT_TRUE(optional.has_value() && !optional->has_value());
        } else {
            EXPECT_EQ(optional.has_value(), u32.has_value()) << c.source;
        }
        // One value is dropped per case, so every case starts at the same height.
        lua_pop(L, 1);
    }
    // An argument past the top is absent: an error for the required form, none for the optional one.
    const int top = lua_gettop(L);
    // Index top + 1 holds nothing, which is how a call with too few arguments looks to a bound
    // function.
    EXPECT_FALSE(binding_abi::integer_arg<int64_t>(L, top + 1, kUsage).has_value());
    const auto absent = binding_abi::optional_integer_arg<int64_t>(L, top + 1, kUsage);
    EXPECT_TRUE(absent.has_value() && !absent->has_value());
}

}  // namespace
}  // namespace quarnel_ui::script::unit
