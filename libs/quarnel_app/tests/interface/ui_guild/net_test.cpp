// The guild plug-in's server events: what each does to the guild state and which lines it queues,
// who is announced on log-in, the member-notice setting, and the reset at the session's end.
#include "quarnel_app/interface/ui_guild/net.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/tests/interface/ui_guild/guild_app.hpp"

namespace guild_test {
namespace {

using State = const GuildState&;

gmsg::GuildRosterMember member(uint64_t guid, std::string name, uint8_t online = 1) {
    gmsg::GuildRosterMember m;
    m.guid = guid;
    m.name = std::move(name);
    m.online = online;
    return m;
}

// Carries twelve rank rights, two more than the state keeps, and the values count up from 1, so a
// last kept value of 10 shows that the first ten survived.
gmsg::GuildRoster roster() {
    gmsg::GuildRoster r;
    r.motd = "Hello";
    r.info = "Founded long ago";
    r.rank_rights = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    r.members = {member(0xA1, "Ann"), member(0xA2, "Bob", 0)};
    return r;
}

// In the own guild, whose identity is cached, with nothing pending.
void in_guild(GuildApp& t) {
    auto& g = t.guild();
    g.mirror_self(kOwnGuild, 0);
    g.apply_query_response(guild_answer(kOwnGuild, "Wardens"));
    // The request time, pending update and dirty flag are set last, so that nothing the two calls
    // above leave behind is mistaken for the effect of the event under test. 50.0 is any time
    // other than 0.0, the value that marks a stale roster.
    g.next_roster_request = 50.0;
    g.roster_update.reset();
    g.dirty = false;
}

// A stale roster has its request time back at 0.0, so the next request need not wait, and its
// pending update is true. A roster that has just arrived leaves false there instead.
bool stale(State g) { return g.next_roster_request == 0.0 && g.dirty && g.roster_update == std::optional<bool>(true); }
// Checks for exactly the values in_guild sets, so it holds only for a state prepared by that
// function.
bool untouched(State g) { return g.next_roster_request == 50.0 && !g.dirty && !g.roster_update; }

TEST(GuildEvents, EachChangesTheStateAndQueuesItsLine) {
    struct Case {
        const char* what;
        ev::SessionEvent event;
        std::vector<UiError> lines;
        // Receives the state once the event has been handled. Rows without a check of their own
        // pass stale or untouched here.
        std::function<bool(State)> after;
    } cases[] = {
        {"roster keeps ten ranks' rights", {K::GuildRoster, roster()}, {},
         [](State g) {
             // The pending update must hold false, not merely be unset: nullopt would mean that
             // there is nothing to tell the interface.
             return g.motd == "Hello" && g.info_text == "Founded long ago" && g.rank_rights.size() == 10 &&
                    g.rank_rights.back() == 10 && g.members.size() == 2 && g.roster_update == std::optional(false) &&
                    g.dirty;
         }},
        {"message of the day without texts", {K::GuildEvent, gmsg::GuildEventNotice{2, {}, {}}}, {},
         [](State g) { return g.motd.empty() && stale(g); }},
        {"rank renamed", {K::GuildEvent, gmsg::GuildEventNotice{10, {"3", "Veteran"}, {}}}, {},
         [](State g) { return g.identity(kOwnGuild)->rank_names[3] == "Veteran" && stale(g); }},
        {"rank renamed with a plus and no name", {K::GuildEvent, gmsg::GuildEventNotice{10, {"+4"}, {}}}, {},
         [](State g) { return g.identity(kOwnGuild)->rank_names[4].empty() && stale(g); }},
        {"promotion", {K::GuildEvent, gmsg::GuildEventNotice{0, {"Ann", "Bob", "Officer"}, {}}},
         {UiError::strings("ERR_GUILD_PROMOTE_SSS", {"Ann", "Bob", "Officer"})}, stale},
        {"log-in", {K::GuildEvent, gmsg::GuildEventNotice{12, {"Ann"}, 0xA1}}, {}, untouched},
        {"unknown event", {K::GuildEvent, gmsg::GuildEventNotice{40, {}, {}}}, {UiError{{}, "ERR_GUILD_INTERNAL"}},
         untouched},
        {"rank added", {K::GuildCommandResult, gmsg::GuildCommandResult{19, "", 0}}, {}, stale},
        {"refused roster", {K::GuildCommandResult, gmsg::GuildCommandResult{5, "", 20}}, {}, stale},
        {"guild created", {K::GuildCommandResult, gmsg::GuildCommandResult{0, "Wardens", 0}},
         {UiError::s("ERR_GUILD_CREATE_S", "Wardens")}, untouched},
        {"invitation", {K::GuildInvite, gmsg::GuildInvite{"Ann", "Keepers"}},
         {UiError::strings("ERR_INVITED_TO_GUILD_SS", {"Ann", "Keepers"})},
         [](State g) { return g.invite && g.invite->inviter == "Ann" && g.invite->guild == "Keepers" && g.dirty; }},
        {"decline", {K::GuildDecline, gmsg::GuildDecline{"Bob"}}, {UiError::s("ERR_GUILD_DECLINE_S", "Bob")},
         untouched},
        {"information", {K::GuildInfo, gmsg::GuildInfo{"Wardens", 1, 2, 2006, 40, 30}}, {},
         [](State g) { return g.info_queue.size() == 1 && g.info_queue[0].members == 40 && g.dirty; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app for each row keeps queued lines, the dirty flag and rank names from leaking
        // into the next one.
        GuildApp t;
        in_guild(t);
        t.send(c.event);
        EXPECT_EQ(t.lines(), c.lines);
        EXPECT_TRUE(c.after(*t.w.res<GuildState>()));
    }
}

TEST(GuildEvents, ABadRankIndexRenamesNothingButStillMarksTheRosterStale) {
    // 10 is the first index past the ten ranks, "3x" starts with a valid number but does not end
    // there, and the last one does not fit in 32 bits. A leading plus alone is no fault: "+4" is
    // accepted in the table above.
    for (const char* index : {"12", "10", "-1", "+", "", "3x", "99999999999"}) {
        SCOPED_TRACE(index);
        GuildApp t;
        in_guild(t);
        t.send({K::GuildEvent, gmsg::GuildEventNotice{10, {index, "Veteran"}, {}}});
        State g = *t.w.res<GuildState>();
        // Compares the whole set of names with a fresh answer, so a rename that landed in a wrong
        // slot would show as well.
        EXPECT_EQ(g.identity(kOwnGuild)->rank_names, guild_answer(kOwnGuild, "Wardens").ranks);
        EXPECT_TRUE(stale(g));
    }
    // Without the own guild's identity there is nothing to rename.
    GuildApp t;
    // Sets the guild without answering its identity query, so the cache has no entry. The rename
    // must not create one, yet the roster still becomes stale.
    t.guild().mirror_self(kOwnGuild, 0);
    t.send({K::GuildEvent, gmsg::GuildEventNotice{10, {"3", "Veteran"}, {}}});
    EXPECT_FALSE(t.guild().identities.cache.get(kOwnGuild));
    EXPECT_TRUE(stale(t.guild()));
}

TEST(GuildEvents, LogInsAreToldForGuildMembersWhoAreNotFriendsWhileTheSettingIsOn) {
    const auto told = UiError::strings("ERR_FRIEND_ONLINE_SS", {"Ann", "Ann"});
    struct Case {
        const char* what;
        bool notify;
        // An absent GUID and GUID 0 differ: with none nothing is told, while 0 counts as a member
        // who is neither the player nor a friend.
        std::optional<uint64_t> guid;
        bool befriended;
        // When false, the player's GUID set up by GuildApp is cleared. The log-in then stays
        // untold, even though the member is no friend and the setting is on.
        bool has_self;
        std::vector<UiError> lines;
    } cases[] = {
        {"a member", true, 0xA1, false, true, {told}},
        {"the setting off", false, 0xA1, false, true, {}},
        {"a friend", true, 0xA1, true, true, {}},
        {"the player", true, kSelf, false, true, {}},
        {"GUID 0", true, 0, false, true, {told}},
        {"no GUID", true, std::nullopt, false, true, {}},
        {"the player not known yet", true, 0xA1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuildApp t;
        t.notify(c.notify);
        if (c.befriended) t.befriend(0xA1);
        if (!c.has_self) t.w.res_mut<qnet::SelfGuid>()->guid.reset();
        t.send({K::GuildEvent, gmsg::GuildEventNotice{12, {"Ann"}, c.guid}});
        EXPECT_EQ(t.lines(), c.lines);
    }
}

// The value is read as a number and anything but zero is on. So "0.5" is not cut down to 0, "-0"
// counts as zero, spaces around the number do not matter, and text that is no number means off.
// The name matches in any letter case.
TEST(GuildMemberNotify, FollowsItsSettingByValue) {
    struct Case {
        const char* name;
        const char* value;
        bool on;
    } cases[] = {
        {"guildMemberNotify", " 1 ", true}, {"guildMemberNotify", "0.5", true}, {"guildMemberNotify", "-2", true},
        {"GUILDMEMBERNOTIFY", "1", true},   {"guildMemberNotify", "0", false},  {"guildMemberNotify", "-0", false},
        {"guildMemberNotify", "", false},   {"guildMemberNotify", "yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " = '" << c.value << "'");
        GuildApp t;
        // Starts from the opposite of the expected value, so a change that was ignored could not
        // pass by chance.
        t.notify(!c.on);
        t.w.trigger(quarnel_app::cvars::CvarChanged{c.name, "", c.value});
        EXPECT_EQ(t.w.res<quarnel_app::ui_guild::GuildMemberNotify>()->on, c.on);
    }
    GuildApp t;
    t.notify(true);
    // The name must match in full. The value "0" would switch the setting off if the shared
    // beginning were enough.
    t.w.trigger(quarnel_app::cvars::CvarChanged{"guildMemberNotifyX", "", "0"});
    EXPECT_TRUE(t.w.res<quarnel_app::ui_guild::GuildMemberNotify>()->on);
}

TEST(GuildEvents, TheSessionsEndForgetsEverythingAndAHandlerGivenAnotherKindDropsIt) {
    GuildApp t;
    in_guild(t);
    t.send({K::GuildRoster, roster()});
    t.guild().sort_by("level");
    // Leaves a query for guild 9 unanswered, so that the end of the session has a pending identity
    // to forget besides the cached one.
    t.guild().request_identity(9, t.commands());
    // Takes the last handler registered for the kind as the guild's own, so another plug-in adding
    // one after it would change what this test calls.
    const auto handler = [&](K kind) { return t.w.res<qnet::handlers::NetHandlers>()->handlers(kind)->back(); };
    const auto invite = handler(K::GuildInvite);
    // Calls the handler directly, because dispatch would pick handlers by the event's kind and
    // never bring about this mismatch.
    qnet::handlers::call(t.w, invite.id, invite.name, {K::GuildDecline, gmsg::GuildDecline{"Bob"}});
    const auto end = handler(K::Disconnected);
    qnet::handlers::call(t.w, end.id, end.name, {K::Worldport, ev::Worldport{}});
    EXPECT_TRUE(t.lines().empty());
    // Both members are still there, so the session-end handler did not reset the state when it was
    // given a Worldport event.
    EXPECT_EQ(t.guild().members.size(), 2u);

    t.send({K::Disconnected, ev::Disconnected{"gone"}});
    State g = *t.w.res<GuildState>();
    EXPECT_TRUE(g.members.empty() && g.motd.empty() && g.guild_id == 0 && !g.dirty && !g.roster_update);
    // The earlier sort by level changed the stack, so equality with a default one shows that the
    // player's sort choice is dropped too.
    EXPECT_EQ(g.sort, quarnel_app::ui_guild::sort::SortStack{});
    EXPECT_FALSE(g.identities.cache.get(kOwnGuild));
    EXPECT_FALSE(g.identities.cache.is_pending(9));
}

}  // namespace
}  // namespace guild_test
