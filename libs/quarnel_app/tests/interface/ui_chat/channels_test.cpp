// Chat channels: the ten numbered slots (claim, free and reuse, the slot states, targets by number),
// stamping channel lines, the zone mask and custom list bookkeeping, joinable names and the zone
// channel catalogue, loading the ChatChannels rows, the joined channels handed to each interpreter,
// the guild recruitment switch-off and the end of a session.
#include "quarnel_app/interface/ui_chat/channels.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_chat_channels_test_file {

namespace {

namespace ch = quarnel_app::ui_chat::channels;
using ch::ChannelSlot;
using ch::ChannelState;
using ch::ChatChannelRow;
using ch::SlotState;
using quarnel_app::ui_chat::event::ChatEvent;
using quarnel_app::ui_chat::event::ChatEventKind;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::log_lines_with;

// General (zone named, auto-joined), Trade (zone and city named, city only), LocalDefense (zone
// named, defence), a channel id past the mask (zone named) and GuildRecruitment (city named).
std::vector<ChatChannelRow> rows() {
    // Each row holds the name pattern, the short name, the channel id and the flags. In the flags
    // 0x2 asks for a zone name and 0x20 puts the city's name in its place. The id gives the bit in
    // the zone mask, id n standing for bit n - 1, so 22 is 1 << 21 and 33 no longer fits into 32
    // bits.
    return {
        {"General - %s", "General", 1, 0x3},
        {"Trade - %s", "Trade", 2, 0x32},
        {"LocalDefense - %s", "LocalDefense", 22, 0x10002},
        {"Beyond - %s", "Beyond", 33, 0x2},
        {"GuildRecruitment - %s", "GuildRecruitment", 25, 0x20032},
    };
}

// Holds the rows and nothing else: no slot is claimed, no custom channel is listed and the zone
// mask is not seated.
ChannelState with_rows() {
    ChannelState state;
    state.channels.rows = rows();
    return state;
}

// Claims the names in order, so the first gets number 1, the second number 2 and so on. This holds
// for at most ten names that differ in more than case; a repeated name would only answer the
// number it already has.
ChannelState joined(std::initializer_list<std::string_view> names) {
    ChannelState state = with_rows();
    for (std::string_view name : names) EXPECT_TRUE(state.claim_slot(name).has_value()) << name;
    return state;
}

std::vector<std::optional<std::string>> names(std::initializer_list<const char*> list) {
    std::vector<std::optional<std::string>> out;
    // A null pointer in the list stands for an emptied slot, which `names()` reports as an entry
    // without a value.
    for (const char* name : list) out.push_back(name ? std::optional<std::string>(name) : std::nullopt);
    return out;
}

TEST(ChannelSlots, NumbersStayPutAndTheFirstGapIsReused) {
    ChannelState state = joined({"A", "B", "C"});
    EXPECT_EQ(state.number_of("c"), 3u);
    // Freeing answers the number that was given up and leaves a gap in place. Removing the entry
    // would shift "C" from 3 to 2, and the numbers players type would change under them.
    EXPECT_EQ(state.free_slot("b"), 2u);
    EXPECT_EQ(state.names(), names({"A", nullptr, "C"}));
    // `names()` shows the gap so that positions still match the numbers; `iter_names()` skips it.
    EXPECT_EQ(state.iter_names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(state.number_of("B"), std::nullopt);
    // The gap at 2 is used before the list grows, so "D" becomes 2 and not 4.
    EXPECT_EQ(state.claim_slot("D"), 2u);
    EXPECT_EQ(state.number_of("C"), 3u);

    // Only the first gap is taken; later gaps wait for later claims.
    EXPECT_EQ(state.free_slot("A"), 1u);
    EXPECT_EQ(state.free_slot("C"), 3u);
    // At this point 1 and 3 are empty and "D" holds 2. "E" takes 1, "F" takes 3, and only "G"
    // extends the list to 4.
    EXPECT_EQ(state.claim_slot("E"), 1u);
    EXPECT_EQ(state.claim_slot("F"), 3u);
    EXPECT_EQ(state.claim_slot("G"), 4u);
    EXPECT_EQ(state.names(), names({"E", "D", "F", "G"}));
}

TEST(ChannelSlots, TenAtMostAndAHeldNameAnswersItsNumberInAnyCase) {
    ChannelState state = joined({"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "Ten"});
    const auto before = state.slots;
    // A full list refuses a new name, and the comparison with the copy shows that no held slot was
    // pushed out for it.
    EXPECT_EQ(state.claim_slot("Eleven"), std::nullopt);
    EXPECT_EQ(state.slots, before);

    ASSERT_TRUE(state.suspend_slot("TEN").has_value());
    // The list is full here, so this succeeds only because held names are looked up before a free
    // slot is sought. The claim also brings the suspended slot back to joined.
    EXPECT_EQ(state.claim_slot("tEN"), 10u);
    // Number 10 is index 9: slot numbers count from one, the vector from zero.
    ASSERT_TRUE(state.slots[9].has_value());
    EXPECT_EQ(*state.slots[9], (ChannelSlot{"Ten", SlotState::Joined}));  // the held spelling stays

    // A freed slot makes room again, under the same number.
    EXPECT_EQ(state.free_slot("c4"), 4u);
    // The same name was refused above while all ten slots were taken.
    EXPECT_EQ(state.claim_slot("Eleven"), 4u);
    EXPECT_EQ(state.slots.size(), 10u);
}

TEST(ChannelSlots, StatesMoveByRenameSuspendAndConfirm) {
    struct Case {
        SlotState before;
        SlotState after_rename;
    };
    // Renaming a joined slot marks it as renamed, with its new join still to come, and a second
    // rename keeps it so. A suspended slot goes straight to joined instead.
    for (const Case c : {Case{SlotState::Joined, SlotState::Renamed}, Case{SlotState::Renamed, SlotState::Renamed},
                         Case{SlotState::Suspended, SlotState::Joined}}) {
        ChannelState state = joined({"x", "General - Elwynn Forest"});
        // Writes the starting state directly, since all three cases begin from a freshly claimed
        // slot. Index 1 is slot number 2.
        state.slots[1]->state = c.before;
        // The old name is matched in any case and the number survives the rename; afterwards only
        // the new name finds the slot.
        EXPECT_EQ(state.rename_slot("general - elwynn forest", "General - Westfall"), 2u);
        EXPECT_EQ(state.slot_state("General - Westfall"), c.after_rename) << int(c.before);
        EXPECT_EQ(state.slot_state("General - Elwynn Forest"), std::nullopt);
    }

    ChannelState state = joined({"Trade - City"});
    EXPECT_EQ(state.suspend_slot("trade - city"), 1u);
    EXPECT_EQ(state.slot_state("Trade - City"), SlotState::Suspended);
    // Confirming is what moves a suspended slot back to joined without a new claim or another
    // name.
    state.confirm_slot("TRADE - CITY");
    EXPECT_EQ(state.slot_state("Trade - City"), SlotState::Joined);

    // Names no slot has change nothing.
    const auto before = state.slots;
    state.confirm_slot("nowhere");
    EXPECT_EQ(state.suspend_slot("nowhere"), std::nullopt);
    EXPECT_EQ(state.rename_slot("nowhere", "else"), std::nullopt);
    EXPECT_EQ(state.free_slot("nowhere"), std::nullopt);
    EXPECT_EQ(state.slot_state("nowhere"), std::nullopt);
    EXPECT_EQ(state.slots, before);
}

TEST(ChannelSlots, TargetsByNumberNameOnlyJoinedSlots) {
    ChannelState state = joined({"General", "Trade", "Defense", "Gone"});
    // From here the four slots are joined, suspended, renamed and emptied, in that order, so the
    // numbers 1 to 4 in the cases each meet a different state.
    state.suspend_slot("Trade");
    state.rename_slot("Defense", "Defense - Here");
    state.free_slot("Gone");
    struct Case {
        const char* text;
        std::optional<std::string> send;
        std::optional<std::string> leave;
    };
    // Text that starts with a number above zero means a slot, and only a joined one answers. Other
    // text, including "0" and the empty string, is no number: sending finds no target, while
    // leaving hands the text back as a channel name. "-1" counts as a number that no slot has, so
    // it gives nothing for both. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
    const Case cases[] = {
        {"1", "General", "General"},
        {"1st", "General", "General"},  // the leading digits count
        {"2", std::nullopt, std::nullopt},  // suspended
        {"3", std::nullopt, std::nullopt},  // renamed, its join under way
        {"4", std::nullopt, std::nullopt},  // an emptied entry
        {"5", std::nullopt, std::nullopt},  // past the entries
        {"-1", std::nullopt, std::nullopt},
        {"4294967297", "General", "General"},  // wraps to 1 as the console variables do
        {"x", std::nullopt, "x"},
        {"trade", std::nullopt, "trade"},
        {"0", std::nullopt, "0"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.send_target(c.text), c.send) << c.text;
        // Leaving by name returns the typed spelling, "trade", without looking at the slots; there
        // the channel is held as "Trade".
        EXPECT_EQ(state.leave_target(c.text), c.leave) << c.text;
    }
}

TEST(ChannelSlots, StampingNumbersLinesOfHeldChannels) {
    ChannelState state = joined({"MyChannel", "General - Elwynn Forest"});
    ChatEvent line = ChatEvent::text_only(ChatEventKind::Channel, "hello");
    line.channel = "general - elwynn forest";
    state.stamp_channel(line);
    // The number is put in front of the name, which keeps the spelling the line arrived with and
    // not that of the slot. The base field holds the same name without the number.
    EXPECT_EQ(line.channel, "2. general - elwynn forest");
    EXPECT_EQ(line.channel_base, "general - elwynn forest");
    EXPECT_EQ(line.channel_number, 2u);
    // The zone channel id comes from the row whose pattern fits the name, here General with id 1.
    // A custom channel fits no row and gets 0, as checked below.
    EXPECT_EQ(line.zone_channel_id, 1u);

    ChatEvent custom = ChatEvent::text_only(ChatEventKind::Channel, "hi");
    custom.channel = "MyChannel";
    state.stamp_channel(custom);
    EXPECT_EQ(custom.channel, "1. MyChannel");
    EXPECT_EQ(custom.zone_channel_id, 0u);
    EXPECT_EQ(custom.channel_number, 1u);

    for (const char* channel : {"Elsewhere", ""}) {
        ChatEvent other = ChatEvent::text_only(ChatEventKind::Channel, "hi");
        other.channel = channel;
        // Lines of a channel that is not held, or that name no channel, must come out equal to
        // this copy in all fields.
        const ChatEvent before = other;
        state.stamp_channel(other);
        EXPECT_EQ(other, before) << channel;
    }
}

TEST(ChannelBookkeeping, ZoneJoinsSetTheirBitOnceTheMaskIsSeated) {
    engine::log::clear_recent();
    ChannelState state = with_rows();
    // Trade has id 2, so its bit is 1 << 1 = 0x2. The bit is returned even though there is no mask
    // to store it in, so a nonzero answer does not prove that the mask changed.
    EXPECT_EQ(state.note_zone_channel_joined("Trade - City"), 0x2u);
    // A join must not seat the mask by itself: a mask made from one join would pass for a complete
    // record of the player's channels.
    EXPECT_EQ(state.zone_mask, std::nullopt);
    EXPECT_EQ(log_lines_with("chat: \"Trade - City\" joined before the zone mask was seated — bit 0x2 dropped"), 1u);
    // Neither a custom channel nor an id past 32 has a bit to drop.
    EXPECT_EQ(state.note_zone_channel_joined("Mine"), 0u);
    EXPECT_EQ(state.note_zone_channel_joined("Beyond - Elwynn"), 0u);
    // Still the one line from the Trade join, so the two calls that return 0 logged nothing.
    EXPECT_EQ(log_lines_with("joined before the zone mask"), 1u);

    state.zone_mask = 0x1u;
    EXPECT_EQ(state.note_zone_channel_joined("trade - city"), 0x2u);
    // LocalDefense has id 22, which gives bit 21, or 0x200000.
    EXPECT_EQ(state.note_zone_channel_joined("LocalDefense - Elwynn"), 1u << 21);
    EXPECT_EQ(state.note_zone_channel_joined("Beyond - Elwynn"), 0u);
    // New bits are added to those already set: 0x1 from the seating, 0x2 and 0x200000 make
    // 0x200003.
    EXPECT_EQ(state.zone_mask, 0x1u | 0x2u | (1u << 21));
    EXPECT_EQ(log_lines_with("joined before the zone mask"), 1u);
}

TEST(ChannelBookkeeping, LeavingAZoneChannelClearsItsBitOnlyWhileASlotHoldsIt) {
    ChannelState state = joined({"General - Elwynn", "Beyond - Elwynn"});
    state.note_zone_channel_left("General - Elwynn");  // not seated: nothing to clear
    EXPECT_EQ(state.zone_mask, std::nullopt);

    // Bits 0x1 and 0x2 stand for General and Trade, but only General has a slot in this test.
    state.zone_mask = 0x3u;
    // The bit is cleared only while a slot still holds the channel, so this call has to come
    // before `free_slot`. In the other order the mask would keep the bit of a channel that was
    // left.
    state.note_zone_channel_left("Trade - City");  // no slot holds it
    EXPECT_EQ(state.zone_mask, 0x3u);
    state.note_zone_channel_left("Beyond - Elwynn");  // an id past the mask
    EXPECT_EQ(state.zone_mask, 0x3u);
    state.note_zone_channel_left("GENERAL - ELWYNN");
    // Clearing General's 0x1 from 0x3 leaves Trade's 0x2.
    EXPECT_EQ(state.zone_mask, 0x2u);
}

TEST(ChannelBookkeeping, CustomChannelsAreListedOnceInAnyCase) {
    ChannelState state = with_rows();
    state.note_custom_channel_joined("Raiders");
    state.note_custom_channel_joined("Trade - City");  // a zone channel
    state.note_custom_channel_joined("RAIDERS");
    state.note_custom_channel_joined("Crafters");
    // The first spelling and the order of joining are kept. "Trade - City" is left out because it
    // fits a row, and zone channels are recorded in the mask instead.
    EXPECT_EQ(state.custom, (std::vector<std::string>{"Raiders", "Crafters"}));

    // Entries restored from a file may repeat; leaving removes them all.
    state.custom.push_back("raiders");
    state.note_custom_channel_left("rAIDERS");
    EXPECT_EQ(state.custom, (std::vector<std::string>{"Crafters"}));
    state.note_custom_channel_left("Nobody");
    EXPECT_EQ(state.custom, (std::vector<std::string>{"Crafters"}));
}

TEST(ChannelNames, JoinableNamesByFlags) {
    struct Case {
        uint32_t flags;
        const char* zone;
        std::optional<std::string_view> city;
        std::optional<std::string> name;
    };
    // With 0x2 the row needs a zone name, and with 0x20 it needs a city name; if a needed one is
    // missing there is no name at all. With 0x22 both are needed and the city's goes into the
    // pattern, hence "Chan - City" for Elwynn. Without 0x2 the pattern comes back unfilled, even
    // when a city is known. 0x10 has no effect on the name.
    const Case cases[] = {
        {0x2, "Elwynn", std::nullopt, "Chan - Elwynn"},
        {0x2, "", "City", std::nullopt},
        {0x22, "", "City", std::nullopt},  // a zone name is needed even when the city fills the name
        {0x22, "Elwynn", "City", "Chan - City"},
        {0x22, "Elwynn", std::nullopt, std::nullopt},
        {0x20, "", std::nullopt, std::nullopt},
        {0x20, "", "City", "Chan - %s"},
        {0x0, "", std::nullopt, "Chan - %s"},
        {0x10, "Elwynn", "City", "Chan - %s"},
    };
    for (const Case& c : cases) {
        const ChatChannelRow row{"Chan - %s", "Chan", 4, c.flags};
        // The flags are printed in hexadecimal on failure, to match the way the cases are written.
        EXPECT_EQ(ch::compose(row, c.zone, c.city), c.name) << std::hex << c.flags << " " << c.zone;
    }
}

quarnel_formats::area_table::AreaTableCatalog areas() {
    using quarnel_formats::area_table::AreaTableRow;
    // The two cities share the flags 0x208, while Elwynn Forest has other flags and must not be
    // taken for a city.
    return quarnel_formats::area_table::AreaTableCatalog::from_rows({
        {12, AreaTableRow{.name = "Elwynn Forest", .flags = 0x40}},
        {1519, AreaTableRow{.name = "Stormwind City", .flags = 0x208}},
        {1637, AreaTableRow{.name = "Orgrimmar", .flags = 0x208}},
    });
}

TEST(ChannelNames, TheCatalogueOffersEachRowWithItsNameHereAndWhetherItIsAvailable) {
    const auto catalog = areas();
    // Two areas qualify, and the one expected is both listed first and lower in id. Without a
    // table, or with a table that has no city in it, there is no name.
    EXPECT_EQ(ch::city_name(&catalog), "Stormwind City");
    EXPECT_EQ(ch::city_name(nullptr), std::nullopt);
    const auto no_city = quarnel_formats::area_table::AreaTableCatalog::from_rows({{12, {.name = "Elwynn Forest"}}});
    EXPECT_EQ(ch::city_name(&no_city), std::nullopt);

    const auto table = rows();
    using Row = ch::ZoneChannelRow;
    // The last argument tells whether the player is in a city. With false, Trade and
    // GuildRecruitment are still returned with their names but are not marked as listed. Beyond is
    // listed although its id has no bit in the mask.
    EXPECT_EQ(ch::zone_channel_catalog(table, "Elwynn Forest", "Stormwind City", false),
              (std::vector<Row>{{"General", "General - Elwynn Forest", 1, true},
                                {"Trade", "Trade - Stormwind City", 2, false},
                                {"LocalDefense", "LocalDefense - Elwynn Forest", 22, true},
                                {"Beyond", "Beyond - Elwynn Forest", 33, true},
                                {"GuildRecruitment", "GuildRecruitment - Stormwind City", 25, false}}));
    const auto entry = ch::zone_channel_catalog(table, "", "Stormwind City", true);
    ASSERT_EQ(entry.size(), 5u);
    // All five rows carry 0x2, so an empty zone name leaves none of them joinable, not even those
    // named after the city.
    for (const Row& row : entry) EXPECT_EQ(row.joinable_name, std::nullopt) << row.name;
    // Being listed and having a name are separate: in a city Trade is listed even while its name
    // cannot be formed.
    EXPECT_TRUE(entry[1].listed);
}

TEST(ChannelLoading, RowsFromTheGameDataOrAWarning) {
    // Twenty-one columns: three numbers, then the pattern and the short name as localized texts of
    // nine columns each.
    DbcWriter w(21);
    w.row({1u, 0x3u, 0u, loc("General - %s"), loc("General")});
    w.row({2u, 0x32u, 0u, loc("Trade - %s"), loc("Trade")});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\ChatChannels.dbc", w.bytes()}});
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});

    engine::World world;
    // The loader fills the rows of a channel state that already exists, so the resource is put in
    // place before the first run.
    world.init_resource<ChannelState>();
    const auto load = world.register_system("load", &ch::load_chat_channels);
    engine::log::clear_recent();
    ASSERT_TRUE(world.run_system(load));  // no game data: nothing happens
    EXPECT_TRUE(world.res<ChannelState>()->channels.rows.empty());
    EXPECT_EQ(engine::log::recent().size(), 0u);

    world.insert_resource(quarnel_assets::WorldAssets(data.shared()));
    ASSERT_TRUE(world.run_system(load));
    const ChannelState& state = *world.res<ChannelState>();
    ASSERT_EQ(state.channels.rows.size(), 2u);
    EXPECT_EQ(state.channels.rows[1].shortcut, "Trade");
    // The name is matched against the row's pattern in any case. Whatever stands in for %s is not
    // checked, so a city that appears nowhere in this test still gives id 2.
    EXPECT_EQ(state.zone_channel_id("trade - ironforge"), 2u);
    EXPECT_EQ(log_lines_with("chat: 2 ChatChannels rows"), 1u);

    // The two rows from the good load are still in place, so this run shows whether a failure
    // wipes them.
    world.res_mut<quarnel_assets::WorldAssets>()->chain = empty.shared();
    ASSERT_TRUE(world.run_system(load));
    EXPECT_EQ(log_lines_with("chat: ChatChannels.dbc failed to load — no zone channels: reading ChatChannels.dbc"),
              1u);
    EXPECT_EQ(world.res<ChannelState>()->channels.rows.size(), 2u);  // a failed read keeps what was there

    ChannelState fresh;
    // Hands in the failure directly, without a world or assets. With no rows loaded, zone channel
    // names can no longer be told from custom ones and get id 0.
    ch::take_chat_channels(fresh, engine::fail("broken"));
    EXPECT_TRUE(fresh.channels.rows.empty());
    EXPECT_EQ(fresh.zone_channel_id("General - Elwynn"), 0u);
}

// A world with the channel resources and an installed interpreter.
struct ChannelWorld {
    engine::World w;
    // Supplies what the systems in the tests below read or reset. The disconnection message is
    // registered here as well, since one of those systems reads it and a test writes it.
    ChannelWorld() {
        w.insert_resource(with_rows());
        w.init_resource<ch::ZoneChannelWalk>();
        w.init_resource<ch::GuildRecruitmentCascade>();
        w.add_message<quarnel_app::net::DisconnectedMessage>();
        install();
    }
    // The ASSERT macros return from the enclosing function and so need one that returns void; they
    // would not compile inside the constructor. A second call replaces the interpreter, which the
    // tests use to stand for a reloaded interface.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up anew on each call because `install()` swaps the interpreter; a reference kept
    // across that would point at the old one. It must not be used after `drop_installed`.
    quarnel_ui::script::UiScript& vm() { return *quarnel_app::ui_script::installed_vm(w); }
    ChannelState& state() { return *w.res_mut<ChannelState>(); }
    // A script error fails the test with its message and yields an empty list, so a check that
    // expects an empty list cannot pass unnoticed on broken code.
    std::vector<std::string> eval(std::string_view code) {
        auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::vector<std::string>{};
    }
    void run(engine::SystemId id) { ASSERT_TRUE(w.run_system(id)); }
};

TEST(ChannelHandOver, EachInterpreterIsSeededWithTheJoinedChannelsOnce) {
    ChannelWorld t;
    const auto seed = t.w.register_system("seed", &ch::seed_channels);
    t.state().claim_slot("General - Elwynn");
    t.state().claim_slot("Trade - City");
    t.state().claim_slot("Mine");
    // Leaves a gap at 2, to show that the interpreter gets the real slot numbers and not a fresh
    // count.
    t.state().free_slot("Trade - City");
    t.run(seed);
    // The list is made of pairs of number and name, and the empty slot 2 is left out.
    EXPECT_EQ(t.eval("return GetChannelList()"), (std::vector<std::string>{"1", "General - Elwynn", "3", "Mine"}));
    EXPECT_EQ(t.eval("return GetChannelName(3)"), (std::vector<std::string>{"3", "Mine", "0"}));

    // The same interpreter is not seeded again; the channel notices keep it current.
    t.state().claim_slot("Other");
    t.run(seed);
    // "Other" took slot 2 in the record, but four values are still just two channels: the second
    // run did not touch this interpreter.
    EXPECT_EQ(t.eval("return GetChannelList()").size(), 4u);

    t.install();
    // A new interpreter is seeded with the record as it stands now, including "Other". The system
    // therefore has to remember which interpreter it served, not merely that it ran.
    t.run(seed);
    EXPECT_EQ(t.eval("return GetChannelList()"),
              (std::vector<std::string>{"1", "General - Elwynn", "2", "Other", "3", "Mine"}));

    // Without an interpreter nothing is seeded and nothing fails.
    quarnel_app::ui_script::drop_installed(t.w);
    t.run(seed);
}

TEST(ChannelHandOver, ANewInterfaceGetsTheCatalogueForNoZoneYet) {
    ChannelWorld t;
    t.w.insert_resource(quarnel_app::area::AreaTableRes{areas()});
    // Called directly, not as a system, with an interpreter that has just been installed.
    ch::seed_zone_channel_catalog(t.w, t.vm());
    // Every row but the city-only ones is offered; none is joinable before the zone is known.
    EXPECT_EQ(t.eval("return EnumerateServerChannels()"),
              (std::vector<std::string>{"General", "LocalDefense", "Beyond"}));
    // `tostring` turns the nil into a text, so there is a value to compare.
    EXPECT_EQ(t.eval("return tostring(JoinChannelByName('General'))"), (std::vector<std::string>{"nil"}));

    // Without rows nothing is handed over.
    t.install();
    t.state().channels.rows.clear();
    ch::seed_zone_channel_catalog(t.w, t.vm());
    EXPECT_TRUE(t.eval("return EnumerateServerChannels()").empty());
}

TEST(ChannelHandOver, JoiningOrLeavingTheRecruitmentChannelByHandSwitchesItsModeOff) {
    ChannelWorld t;
    engine::log::clear_recent();
    // The mode has to be on at the start, or switching it off could not be seen.
    t.vm().set_guild_recruitment_mode(1);
    // Neither a custom channel nor another zone channel may touch the mode; only the recruitment
    // row counts.
    ch::manual_join_or_leave(t.state(), &t.vm(), "Raiders");
    ch::manual_join_or_leave(t.state(), &t.vm(), "General - Elwynn");
    EXPECT_EQ(t.vm().guild_recruitment_mode(), 1u);

    // The channel is recognised through its row and in any case, so the text after the dash does
    // not matter.
    ch::manual_join_or_leave(t.state(), &t.vm(), "guildrecruitment - city");
    EXPECT_EQ(t.vm().guild_recruitment_mode(), 0u);
    // The switch-off also leaves a change to be collected, which this call takes.
    EXPECT_TRUE(t.vm().take_guild_recruitment_change());
    ch::manual_join_or_leave(t.state(), &t.vm(), "GuildRecruitment - City");  // already off: no line
    // A null interpreter is accepted and has no mode to switch, so nothing is logged.
    ch::manual_join_or_leave(t.state(), nullptr, "GuildRecruitment - City");
    EXPECT_EQ(log_lines_with("chat: manual \"guildrecruitment - city\" — auto-join guild recruitment channel "
                             "switched off"),
              1u);
    // One line for all five calls: only the call that really changed the mode may log, and it
    // quotes the name as it was typed.
    EXPECT_EQ(log_lines_with("chat: manual"), 1u);
}

TEST(ChannelSession, TheEndEmptiesTheSlotsAndResetsTheWalksButKeepsTheCharactersChoices) {
    ChannelWorld t;
    const auto end = t.w.register_system("end", &ch::end_session_channels);
    const auto on_disconnect = t.w.register_system("disconnect", &ch::end_session_channels_on_disconnect);
    const auto seed = t.w.register_system("seed", &ch::seed_channels);
    // Gives each part of the session a value other than its default, so a reset can be told from
    // something that was never set. It is called again before each of the three endings.
    const auto fill = [&] {
        ChannelState& state = t.state();
        state.claim_slot("General - Elwynn");
        state.claim_slot("Raiders");
        state.custom = {"Raiders"};
        state.zone_mask = 0x1u;
        *t.w.res_mut<ch::ZoneChannelWalk>() = {12, 12, true};
        *t.w.res_mut<ch::GuildRecruitmentCascade>() = {7, true};
    };
    // The slots must be gone altogether, not kept as gaps, so the next session numbers from 1
    // again. The custom list, the zone mask and the loaded rows stay. The last check asks the
    // interpreter, so this cannot be used after it has been dropped.
    const auto expect_ended = [&] {
        const ChannelState& state = *t.w.res<ChannelState>();
        EXPECT_TRUE(state.slots.empty());
        EXPECT_EQ(state.custom, (std::vector<std::string>{"Raiders"}));
        EXPECT_EQ(state.zone_mask, 0x1u);
        EXPECT_EQ(state.channels.rows.size(), rows().size());
        EXPECT_EQ(*t.w.res<ch::ZoneChannelWalk>(), ch::ZoneChannelWalk{});
        EXPECT_EQ(*t.w.res<ch::GuildRecruitmentCascade>(), ch::GuildRecruitmentCascade{});
        EXPECT_TRUE(t.eval("return GetChannelList()").empty());
    };

    fill();
    t.run(seed);
    // Two channels give four values. This makes sure the interpreter has something to lose before
    // the session ends.
    ASSERT_EQ(t.eval("return GetChannelList()").size(), 4u);
    t.run(end);
    expect_ended();

    // A frame without a disconnection leaves the session alone; one with it ends it.
    fill();
    // Handed over directly, because `seed` serves the same interpreter only once.
    t.vm().set_joined_channels(t.state().names());
    t.run(on_disconnect);
    EXPECT_EQ(t.w.res<ChannelState>()->slots.size(), 2u);
    // The filled walk has to survive a run without a message, along with both slots.
    EXPECT_TRUE(t.w.res<ch::ZoneChannelWalk>()->armed);
    // The same system is run again, and the waiting message is the only difference from the run
    // before.
    t.w.write(quarnel_app::net::DisconnectedMessage::make("gone", true));
    t.run(on_disconnect);
    expect_ended();

    // Without an interpreter the record is emptied all the same.
    fill();
    quarnel_app::ui_script::drop_installed(t.w);
    t.run(end);
    // Checks the record alone, since there is no interpreter left to ask.
    EXPECT_TRUE(t.w.res<ChannelState>()->slots.empty());
}

}  // namespace
}  // namespace interface_ui_chat_channels_test_file
