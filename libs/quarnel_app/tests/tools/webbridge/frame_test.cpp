// The bridge's outbound frame: what a detached frame drops, the order of the first attached frame's
// events, the state, map and zone notices as they change (across a detach too), the frame pacing on
// a fake clock, the chat and interface-event records, and the snapshot's own, target, hover and unit
// entries. The system is run without its sink; what it would hand the sink is captured.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/tools/webbridge/plain_values.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/tools/webbridge/frame.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::webbridge {
namespace {

using char_select::ClientState;
using namespace test_values;
using quarnel_world::terrain::CurrentMap;
using quarnel_world::terrain::MapChange;

// Resource that takes the place of the sink. capture_frame appends to it and BridgeWorld::frame
// empties it again, so between two calls of frame() it holds nothing.
struct Captured {
    std::vector<FrameOutput> outputs;
};

// Runs as an ordinary system so that collect_frame gets its parameters from the world. The
// returned output is kept whole, which lets a test compare event payloads and the snapshot
// directly as PlainValue.
void capture_frame(BridgeReadout readout, engine::Res<BridgeConfig> config, engine::ResMut<BridgeMemo> memo,
                   engine::ResMut<BridgeOutbox> outbox, HostParam host, ChatParam chat, ZoneParam zone,
                   MapChanges map_changes, engine::ResMut<Captured> captured) {
    captured->outputs.push_back(collect_frame(readout, *config, memo, outbox, host, chat, zone, map_changes));
}

// The names matter to the Named kind; an empty set with that kind forwards nothing, it does not
// mean "no restriction".
EventFilter filter(EventFilter::Kind kind, std::set<std::string> names = {}) {
    EventFilter f;
    f.kind = kind;
    f.names = std::move(names);
    return f;
}

// Keeps order and duplicates, so a comparison against a list checks the sequence of events as well
// as which ones occurred: two chat lines give {"chat", "chat"}.
std::vector<std::string> names_of(const FrameOutput& out) {
    std::vector<std::string> names;
    for (const auto& [name, _] : out.events) names.push_back(name);
    return names;
}

// The expected GUID texts in the tests are these values as 0x and lower-case hex without leading
// zeros: kSelf reads "0x11", kWolf "0xf130000123000007". Change both together.
constexpr uint64_t kSelf = 0x11, kWolf = 0xF130000123000007ull, kBoar = 0xF130000124000008ull;

// A world with the bridge's own resources and little else. Client state, map, zone, player, chat
// windows and script host are absent until a test inserts them, so the tests also cover how a
// frame is built without them. The systems member is built from w, so w has to be declared before
// it.
struct BridgeWorld {
    engine::World w;
    quarnel_app::testing::NamedSystems systems{w};

    BridgeWorld() {
        w.init_resource<BridgeConfig>();
        w.init_resource<BridgeMemo>();
        w.init_resource<BridgeOutbox>();
        w.init_resource<Captured>();
        // Sets up the message type before a test writes a MapChange or a run of capture_frame asks
        // for its MapChanges parameter.
        w.add_message<MapChange>();
        w.insert_resource(engine::FrameTime{});
        // Unpaced, so every call of frame() on an attached bridge publishes and raises seq by one.
        // The sequence numbers expected in the tests count on this.
        config().frame_rate = 0.0f;  // a frame every frame unless a test paces them
    }

    // Returns the stored resource itself, so a change made through it takes effect at the next
    // frame. The constructor has put it in, which is why the pointer is not checked.
    BridgeConfig& config() { return *w.res_mut<BridgeConfig>(); }
    BridgeMemo& memo() { return *w.res_mut<BridgeMemo>(); }
    // Flips the flag and nothing more; notices and snapshot come with the next frame().
    void attach(bool on = true) { memo().attached = on; }
    // Takes an absolute time in seconds, not a step: at_time(3.5) makes the next snapshot carry t
    // = 3.5.
    void at_time(double seconds) { w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(seconds)); }
    // Replaces both the client state and the network status, so it can be called again in mid-test
    // to change the connection alone. A status of 1 is reported as connected, 0 as not.
    void in_world(bool connected = true) {
        w.insert_resource(engine::State<ClientState>{ClientState::InWorld});
        net::NetStatus status;
        status.state = uint8_t(connected ? 1 : 0);
        w.insert_resource(status);
    }
    void zone(uint32_t id, std::string name = "Green Hollow") {
        area::ZoneInfo z;
        z.zone_id = id;
        z.zone_text = std::move(name);
        // An existing ZoneInfo is overwritten in place and a missing one inserted, so the same
        // call serves for entering a first zone and for moving to another.
        if (auto* have = w.res_mut<area::ZoneInfo>()) *have = z;
        else w.insert_resource(z);
    }
    // Runs one bridge frame and moves its output out. The run has all its effects on the world:
    // queues are emptied, and when attached the memo of announced values and seq move on. Calling
    // it and ignoring the result is therefore how a test gets past the opening notices.
    FrameOutput frame() {
        systems.run<&capture_frame>("capture_frame");
        auto& outputs = w.res_mut<Captured>()->outputs;
        // With nothing captured the caller gets a default output, without events and without a
        // snapshot.
        if (outputs.empty()) return {};
        FrameOutput out = std::move(outputs.back());
        outputs.clear();
        return out;
    }

    // The player at an engine position with its own entity.
    engine::Entity own(glm::vec3 at = glm::vec3{0.0f}, float facing = 0.0f) {
        // The position goes into the Player resource here and into the entity's Transform below,
        // and the entity carries SelfPlayer. A second call would leave two entities with that
        // mark, for which the snapshot gives no own record.
        player::Player p;
        p.position = at;
        p.facing = facing;
        w.insert_resource(std::move(p));
        w.insert_resource(net::SelfGuid{kSelf});
        return w.spawn(net::Guid{kSelf}, body(net::EntityKind::Player),
                       engine::Transform::from_translation(at), net::ObjectStore{}, net::SelfPlayer{});
    }
    engine::Entity unit(uint64_t guid, glm::vec3 at) {
        // Has no SelfPlayer mark, so it can show up among the units or as target. Its object store
        // is empty; the tests tell units apart by GUID and distance.
        return w.spawn(net::Guid{guid}, body(net::EntityKind::Unit),
                       engine::Transform::from_translation(at), net::ObjectStore{});
    }
    // An empty guid still inserts a Selection, one that has no target.
    void select(std::optional<uint64_t> guid) {
        target::Selection s;
        s.target = guid;
        w.insert_resource(s);
    }
};

// Fills the outbox, the chat capture, the interface event tap and the map change messages at once,
// then checks that a detached frame empties the queues without passing anything on. Otherwise a
// client attaching late would receive a backlog.
TEST(BridgeFrame, ADetachedFrameDropsWhatWasQueuedAndEmitsNothing) {
    BridgeWorld b;
    b.in_world();
    b.w.insert_resource(CurrentMap{.id = 1});
    b.zone(12);
    ui_chat::frames::ChatWindows windows;
    windows.captured.push_back(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Say, "hello"));
    b.w.insert_resource(std::move(windows));
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    // The tap has to be on before PLAYER_LOGIN is fired; without it the later check for an empty
    // tap would pass with nothing ever recorded.
    vm->set_event_tap(true);
    ui_script::install_vm(b.w, std::move(*vm));
    // Lets every interface event through, so if none comes out it is because the bridge is
    // detached and not because of the filter.
    b.config().event_filter = filter(EventFilter::Kind::All);
    b.w.res_mut<BridgeOutbox>()->push("lua", PlainValue("queued"));
    ui_script::installed_vm(b.w)->fire_event("PLAYER_LOGIN", {});
    b.w.write(MapChange{});

    const FrameOutput out = b.frame();
    EXPECT_TRUE(out.events.empty());
    EXPECT_FALSE(out.frame);
    EXPECT_TRUE(b.w.res<BridgeOutbox>()->events.empty());
    EXPECT_TRUE(b.w.res<ui_chat::frames::ChatWindows>()->captured.empty());
    EXPECT_TRUE(ui_script::installed_vm(b.w)->take_tapped_events().empty());
    EXPECT_EQ(b.memo().seq, 0u);
    // in_world() has set up a connected session, yet the memo does not show it: a detached frame
    // does not note what it saw. That is why the state, map and zone are still news when the
    // bridge attaches.
    EXPECT_FALSE(b.memo().last_connected);

    // Attached afterwards, none of it comes back: only the first frame's own notices.
    b.attach();
    const FrameOutput first = b.frame();
    EXPECT_EQ(names_of(first), (std::vector<std::string>{"state", "map", "zone"}));
}

TEST(BridgeFrame, TheSystemItselfTakesTheQueuesAndCountsItsFrames) {
    BridgeWorld b;
    ui_chat::frames::ChatWindows windows;
    windows.captured.push_back(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Say, "hello"));
    b.w.insert_resource(std::move(windows));
    b.w.res_mut<BridgeOutbox>()->push("lua", PlainValue("queued"));
    b.systems.run<&publish_frame>("publish_frame");
    EXPECT_TRUE(b.w.res<BridgeOutbox>()->events.empty());
    EXPECT_TRUE(b.w.res<ui_chat::frames::ChatWindows>()->captured.empty());
    // A detached run empties the queues but does not use up a sequence number.
    EXPECT_EQ(b.memo().seq, 0u);
    b.attach();
    b.w.res_mut<BridgeOutbox>()->push("lua", PlainValue("queued"));
    b.systems.run<&publish_frame>("publish_frame");
    b.systems.run<&publish_frame>("publish_frame");
    EXPECT_TRUE(b.w.res<BridgeOutbox>()->events.empty());
    // Both attached runs count, although the second found nothing queued: a snapshot does not
    // depend on there being events.
    EXPECT_EQ(b.memo().seq, 2u);
    // No client state was ever inserted here; its absence is reported as the login state.
    EXPECT_EQ(b.memo().last_state, "login");
}

TEST(BridgeFrame, TheFirstAttachedFrameAnnouncesInOrderThenPublishesSequenceOne) {
    BridgeWorld b;
    b.in_world();
    b.w.insert_resource(CurrentMap{.id = 1});
    b.zone(12);
    b.at_time(3.5);
    b.attach();
    b.w.res_mut<BridgeOutbox>()->push("lua", PlainValue("first"));
    b.w.res_mut<BridgeOutbox>()->push("error", PlainValue("second"));

    const FrameOutput out = b.frame();
    // What was queued comes first, in the order it was pushed, followed by the bridge's own
    // notices as state, map, zone.
    ASSERT_EQ(names_of(out), (std::vector<std::string>{"lua", "error", "state", "map", "zone"}));
    EXPECT_EQ(out.events[0].second, PlainValue("first"));
    EXPECT_EQ(out.events[2].second,
              PlainValue(PlainValue::Map{{"state", "inworld"}, {"connected", true}}));
    EXPECT_EQ(out.events[3].second, PlainValue(PlainValue::Map{{"id", num(1)}}));
    EXPECT_EQ(at(out.events[4].second, "name"), PlainValue("Green Hollow"));
    ASSERT_TRUE(out.frame);
    // The keys are compared as a list, so their order in the snapshot is checked along with their
    // presence.
    EXPECT_EQ(keys_of(*out.frame), (std::vector<std::string>{"v", "seq", "t", "session", "map", "zone", "self", "target",
                                                             "hover", "units"}));
    EXPECT_EQ(at(*out.frame, "v"), num(2));
    EXPECT_EQ(at(*out.frame, "seq"), num(1));
    EXPECT_EQ(at(*out.frame, "t"), num(3.5));
    // The snapshot repeats the payloads of the notices unchanged, so a client can read either one
    // in the same way.
    EXPECT_EQ(at(*out.frame, "session"), out.events[2].second);
    EXPECT_EQ(at(*out.frame, "map"), out.events[3].second);
    EXPECT_EQ(at(*out.frame, "zone"), out.events[4].second);
    EXPECT_TRUE(b.w.res<BridgeOutbox>()->events.empty());

    // Nothing changed: the next frame only counts on.
    const FrameOutput next = b.frame();
    EXPECT_TRUE(next.events.empty());
    ASSERT_TRUE(next.frame);
    EXPECT_EQ(at(*next.frame, "seq"), num(2));
}

TEST(BridgeFrame, NoticesFollowTheStateMapAndZoneAsTheyChange) {
    BridgeWorld b;
    b.attach();
    // Uses up the opening state notice. Without this frame it would turn up in the first step,
    // which expects no events.
    b.frame();  // the login state, no map, no zone
    // One change to the world and what the next frame must show: the complete list of events with
    // payloads, and the snapshot's zone, which is checked also when no zone event is due.
    struct Step {
        const char* what;
        std::function<void(BridgeWorld&)> change;
        std::vector<std::pair<std::string, PlainValue>> events;
        PlainValue frame_zone;
    };
    // The expected payload is built with zone_payload from the same id and name the steps set, so
    // this test is about when a zone is announced and not about the fields of the payload.
    area::ZoneInfo mill;
    mill.zone_id = 3;
    mill.zone_text = "Old Mill";
    // The steps share one world and build on each other, so their order matters. Map id 0 is a
    // real map and differs from no map, whose id is null. A MapChange announces map 7 again
    // although the id is the same, and the step after it shows that this happens once.
    const std::vector<Step> steps{
        {"nothing changed", [](BridgeWorld&) {}, {}, PlainValue()},
        {"in the world, not connected", [](BridgeWorld& w) { w.in_world(false); },
         {{"state", PlainValue::Map{{"state", "inworld"}, {"connected", false}}}}, PlainValue()},
        {"connected", [](BridgeWorld& w) { w.in_world(true); },
         {{"state", PlainValue::Map{{"state", "inworld"}, {"connected", true}}}}, PlainValue()},
        {"a map shown", [](BridgeWorld& w) { w.w.insert_resource(CurrentMap{.id = 0}); },
         {{"map", PlainValue::Map{{"id", num(0)}}}}, PlainValue()},
        {"another map", [](BridgeWorld& w) { w.w.insert_resource(CurrentMap{.id = 7}); },
         {{"map", PlainValue::Map{{"id", num(7)}}}}, PlainValue()},
        {"a map change pending for the same map", [](BridgeWorld& w) { w.w.write(MapChange{}); },
         {{"map", PlainValue::Map{{"id", num(7)}}}}, PlainValue()},
        {"the change was read", [](BridgeWorld&) {}, {}, PlainValue()},
        {"a zone of id 0 is no zone", [](BridgeWorld& w) { w.zone(0, "Nowhere"); }, {}, PlainValue()},
        {"a zone", [](BridgeWorld& w) { w.zone(3, "Old Mill"); }, {{"zone", snapshot::zone_payload(mill)}},
         snapshot::zone_payload(mill)},
        {"the zone unchanged", [](BridgeWorld&) {}, {}, snapshot::zone_payload(mill)},
        {"no map any more", [](BridgeWorld& w) { w.w.remove_resource<CurrentMap>(); },
         {{"map", PlainValue::Map{{"id", PlainValue()}}}}, snapshot::zone_payload(mill)},
        {"back at the glue screens", [](BridgeWorld& w) {
             // The zone goes away together with the state change, but the state event is the one
             // event expected: a lost zone shows as a null zone in the snapshot, whereas a lost
             // map is announced with a null id. The network status is left alone, so connected
             // stays true.
             w.w.insert_resource(engine::State<ClientState>{ClientState::CharSelect});
             w.w.remove_resource<area::ZoneInfo>();
         },
         {{"state", PlainValue::Map{{"state", "charselect"}, {"connected", true}}}}, PlainValue()},
    };
    for (const auto& step : steps) {
        step.change(b);
        const FrameOutput out = b.frame();
        EXPECT_EQ(out.events, step.events) << step.what;
        ASSERT_TRUE(out.frame) << step.what;
        EXPECT_EQ(at(*out.frame, "zone"), step.frame_zone) << step.what;
    }
}

TEST(BridgeFrame, AReattachKeepsTheSequenceAndAnnouncesOnlyWhatChanged) {
    BridgeWorld b;
    b.in_world();
    b.w.insert_resource(CurrentMap{.id = 1});
    b.zone(12);
    b.attach();
    EXPECT_EQ(names_of(b.frame()), (std::vector<std::string>{"state", "map", "zone"}));
    b.attach(false);
    b.frame();
    b.frame();
    b.attach();
    const FrameOutput same = b.frame();
    EXPECT_TRUE(same.events.empty());
    ASSERT_TRUE(same.frame);
    // The first attached frame had number 1 and the two detached ones took none, so this is 2. A
    // client sees no gap from the time it was away.
    EXPECT_EQ(at(*same.frame, "seq"), num(2));

    // What changes while detached is announced on the next attach, once.
    b.attach(false);
    b.zone(13, "Far Reach");
    b.w.insert_resource(CurrentMap{.id = 2});
    // These detached frames run with the new zone and map in place but do not record them as
    // announced; if they did, the next attach would find nothing to report.
    b.frame();
    b.frame();
    b.attach();
    const FrameOutput changed = b.frame();
    EXPECT_EQ(names_of(changed), (std::vector<std::string>{"map", "zone"}));
    EXPECT_EQ(at(*changed.frame, "seq"), num(3));
    // The announcing frame has recorded map 2 and zone 13, so the same values are silent from here
    // on.
    EXPECT_TRUE(b.frame().events.empty());
}

// Each case lists clock readings and whether a snapshot is due at that time. A skipped frame must
// not use up a sequence number, which the running count checks.
TEST(BridgeFrame, FramesArePacedByTheRateOnTheEngineClock) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float rate;
        std::vector<std::pair<double, bool>> frames;  // (clock, published)
    };
    // The interval is one second divided by the rate after it is held to 0.1 … 120. A rate of 20
    // gives 0.05 s, so 0.02 is too early and 0.0501 is due; 120 gives about 0.00833 s, between
    // 0.008 and 0.0084; 0.1 gives 10 s. In the last case the clock jumps from 0 to 50 at one a
    // second: one snapshot follows, and 50.5 is early again, so missed ones are not made up.
    const Case cases[] = {
        {"0 publishes every frame", 0.0f, {{0.0, true}, {0.0, true}, {0.001, true}}},
        {"below 0 publishes every frame", -5.0f, {{0.0, true}, {0.0, true}}},
        {"not a number publishes every frame", nan, {{0.0, true}, {0.0, true}}},
        {"20 a second", 20.0f, {{0.0, true}, {0.02, false}, {0.0501, true}, {0.09, false}, {0.1002, true}}},
        {"1000 is held to 120", 1000.0f, {{0.0, true}, {0.008, false}, {0.0084, true}}},
        {"0.01 is held to 0.1", 0.01f, {{0.0, true}, {5.0, false}, {9.99, false}, {10.0, true}, {19.0, false}}},
        {"a clock that has passed the next time publishes at once", 1.0f, {{0.0, true}, {50.0, true}, {50.5, false}}},
    };
    for (const auto& c : cases) {
        // A fresh world for each case, so neither the sequence number nor the next due time
        // carries over from the case before.
        BridgeWorld b;
        b.config().frame_rate = c.rate;
        b.attach();
        uint64_t published = 0;
        for (const auto& [t, expected] : c.frames) {
            b.at_time(t);
            const FrameOutput out = b.frame();
            EXPECT_EQ(out.frame.has_value(), expected) << c.what << " at " << t;
            if (out.frame) {
                // The count goes up just for frames that were published, so the number in the
                // snapshot has to match it without gaps.
                EXPECT_EQ(at(*out.frame, "seq"), num(double(++published))) << c.what;
            }
        }
        EXPECT_EQ(b.memo().seq, published) << c.what;
    }
}

TEST(BridgeFrame, ChatLinesBecomeChatRecordsAndLinesWithoutAKindAreDropped) {
    using ui_chat::event::ChatEvent;
    using ui_chat::event::ChatEventKind;
    BridgeWorld b;
    b.attach();
    // Takes the opening state notice out of the way, so that the next frame holds chat events
    // alone.
    b.frame();
    ChatEvent say = ChatEvent::text_only(ChatEventKind::Say, "well met");
    say.sender = "Aldren";
    say.sender_guid = 0x51;
    say.language = "Common";
    say.flags = "AFK";
    ChatEvent channel = ChatEvent::text_only(ChatEventKind::Channel, "lfg");
    channel.channel = "2. Trade";
    channel.channel_number = 2;
    channel.target = "Brenna";
    // A default event has no kind. It stands between two good lines below, which shows that
    // dropping it does not stop the lines after it.
    ChatEvent none;
    none.text = "no kind";
    ui_chat::frames::ChatWindows windows;
    windows.captured = {say, none, channel};
    b.w.insert_resource(std::move(windows));

    const FrameOutput out = b.frame();
    ASSERT_EQ(names_of(out), (std::vector<std::string>{"chat", "chat"}));
    // Fields the line did not set are still present, as empty text or as number 0, so the record
    // has the same keys for a spoken line as for a channel line.
    EXPECT_EQ(out.events[0].second, PlainValue(PlainValue::Map{{"event", "CHAT_MSG_SAY"},
                                                               {"kind", "SAY"},
                                                               {"text", "well met"},
                                                               {"sender", "Aldren"},
                                                               {"senderGuid", "0x51"},
                                                               {"language", "Common"},
                                                               {"channel", ""},
                                                               {"channelNumber", num(0)},
                                                               {"target", ""},
                                                               {"flag", "AFK"}}));
    EXPECT_EQ(at(out.events[1].second, "kind"), PlainValue("CHANNEL"));
    // A line without a sender GUID reports null here, not the text "0x0".
    EXPECT_EQ(at(out.events[1].second, "senderGuid"), PlainValue());
    EXPECT_EQ(at(out.events[1].second, "channel"), PlainValue("2. Trade"));
    EXPECT_EQ(at(out.events[1].second, "channelNumber"), num(2));
    EXPECT_EQ(at(out.events[1].second, "target"), PlainValue("Brenna"));
    EXPECT_TRUE(b.w.res<ui_chat::frames::ChatWindows>()->captured.empty());

    // The kind is what follows the prefix "CHAT_MSG_", last underscore included. "CHAT_MSG" lacks
    // it and stays whole, "CHAT_MSG_" leaves an empty text, and a name without the prefix passes
    // through as it is.
    const std::pair<const char*, const char*> kinds[] = {
        {"CHAT_MSG_SAY", "SAY"}, {"CHAT_MSG", "CHAT_MSG"}, {"CHAT_MSG_", ""}, {"SYSMSG", "SYSMSG"}};
    for (const auto& [name, kind] : kinds) EXPECT_EQ(chat_kind_text(name), kind) << name;
}

// The same three interface events are fired for each filter. Forwarded ones keep their order and
// repeats, as in the "all" case with UNIT_HEALTH before and after PLAYER_LOGIN.
TEST(BridgeFrame, TheEventFilterPicksTheInterfaceEventsForwarded) {
    struct Case {
        const char* what;
        EventFilter filter;
        std::vector<std::string> forwarded;
    };
    const Case cases[] = {
        {"off", EventFilter{}, {}},
        {"all", filter(EventFilter::Kind::All), {"UNIT_HEALTH", "PLAYER_LOGIN", "UNIT_HEALTH"}},
        {"named", filter(EventFilter::Kind::Named, {"UNIT_HEALTH", "unit_power"}),
         {"UNIT_HEALTH", "UNIT_HEALTH"}},
        {"named, none", filter(EventFilter::Kind::Named), {}},
    };
    for (const auto& c : cases) {
        BridgeWorld b;
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(b.w, std::move(*vm));
        b.config().event_filter = c.filter;
        b.attach();
        // The opening state notice has to go out here; in the frame under test it would fail the
        // check that every event is named "event".
        b.frame();
        auto* host = ui_script::installed_vm(b.w);
        host->fire_event("UNIT_HEALTH", {"player", 42, 1.5});
        host->fire_event("PLAYER_LOGIN", {});
        host->fire_event("UNIT_HEALTH", {true});
        const FrameOutput out = b.frame();
        std::vector<std::string> forwarded;
        for (const auto& [name, value] : out.events) {
            EXPECT_EQ(name, "event");
            forwarded.push_back(std::get<std::string>(at(value, "name").value));
        }
        EXPECT_EQ(forwarded, c.forwarded) << c.what;
        // In both cases that forward something, the first event is the UNIT_HEALTH fired with
        // three arguments. It shows text, whole number and fraction arriving in order, with both
        // numbers as plain numbers.
        if (!c.forwarded.empty() && !out.events.empty()) {
            EXPECT_EQ(at(out.events.front().second, "args"), PlainValue(PlainValue::List{"player", num(42), num(1.5)}));
        }
        // The tap is emptied whatever the filter lets through, "off" included, so events that are
        // not forwarded do not pile up in the script host.
        EXPECT_TRUE(host->take_tapped_events().empty()) << c.what;
    }
}

TEST(BridgeFrame, TheOwnRecordCarriesPlaceFacingMountAndCasts) {
    using spell::inflight::Clock;
    BridgeWorld b;
    b.in_world();
    const engine::Entity me = b.own({1.0f, 2.0f, 3.0f}, -0.5f);
    // The entity serves as its own mount child, since having the component is enough for the
    // record to say mounted.
    b.w.insert(me, entities::mount::MountChild{me});
    b.w.insert(me, creature_anim::MovementState{.speed = 7.0f, .flags = 0x1});
    spell::inflight::PendingCast cast;
    cast.arm(133, Clock::now(), true);
    b.w.insert_resource(cast);
    // The channel's end is measured on the spell clock, not on the engine time that at_time()
    // sets. An hour ahead keeps it running however slowly the test goes.
    b.w.insert_resource(spell::inflight::ActiveChannel{spell::inflight::Channel{.spell = 5143,
                                                                                 .end = Clock::now() + std::chrono::hours(1)}});
    b.attach();
    const FrameOutput out = b.frame();
    ASSERT_TRUE(out.frame);
    const PlainValue& self = at(*out.frame, "self");
    const auto keys = keys_of(self);
    // The own record is 27 keys followed by the five listed below, 32 in all. The assertion has to
    // come first, because the iterator arithmetic after it needs at least 27 keys.
    ASSERT_EQ(keys.size(), 32u);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 27, keys.end()),
              (std::vector<std::string>{"pos", "facing", "mounted", "casting", "channeling"}));
    EXPECT_EQ(at(self, "guid"), PlainValue("0x11"));
    EXPECT_EQ(at(self, "kind"), PlainValue("player"));
    EXPECT_EQ(at(self, "reaction"), num(0));
    EXPECT_EQ(at(self, "targetGuid"), PlainValue());
    EXPECT_EQ(at(self, "moving"), PlainValue(true));
    // The engine position (x, y, z) is reported in game axes as (-z, -x, y), so (1, 2, 3) becomes
    // (-3, -1, 2).
    EXPECT_EQ(at(self, "pos"), PlainValue(PlainValue::List{num(-3), num(-1), num(2)}));
    EXPECT_EQ(at(self, "facing"), num(2.0 * std::numbers::pi - 0.5));
    EXPECT_EQ(at(self, "mounted"), PlainValue(true));
    EXPECT_EQ(at(self, "casting"), PlainValue(PlainValue::Map{{"spellId", num(133)}}));
    EXPECT_EQ(at(self, "channeling"), PlainValue(PlainValue::Map{{"spellId", num(5143)}}));

    // A cast that does not block, a channel that ended, no mount.
    (void)b.w.remove<entities::mount::MountChild>(me);
    // This re-arms the local cast; it reaches the world with the insert that follows, which
    // replaces the stored one.
    cast.arm(133, Clock::now(), false);
    b.w.insert_resource(cast);
    b.w.insert_resource(spell::inflight::ActiveChannel{spell::inflight::Channel{.spell = 5143,
                                                                                 .end = Clock::now() - std::chrono::seconds(1)}});
    // Held by value, because the frame it is read from is a temporary that is gone after this
    // statement.
    const PlainValue later = at(*b.frame().frame, "self");
    EXPECT_EQ(at(later, "mounted"), PlainValue(false));
    EXPECT_EQ(at(later, "casting"), PlainValue());
    EXPECT_EQ(at(later, "channeling"), PlainValue());

    // Two entities marked as the player's own: no own record.
    b.w.spawn(net::Guid{kSelf + 1}, net::ObjectStore{}, net::SelfPlayer{});
    // The SelfGuid resource still names the first entity, so the record depends on the SelfPlayer
    // mark being unique and not on a match of GUIDs.
    EXPECT_EQ(at(*b.frame().frame, "self"), PlainValue());
}

TEST(BridgeFrame, FacingIsReducedIntoOneTurn) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // Angles beyond one turn wrap: 7 becomes about 0.717 and -7 about 5.566. The tiny negative
    // value is the edge case: adding a full turn to -1e-30 rounds to exactly one turn, which lies
    // outside the range, so 0 is expected.
    const std::pair<float, double> cases[] = {{0.0f, 0.0},
                                              {-0.5f, kTurn - 0.5},
                                              {1.0f, 1.0},
                                              {7.0f, 7.0 - kTurn},
                                              {-7.0f, std::fmod(-7.0, kTurn) + kTurn},
                                              {-1e-30f, 0.0}};
    for (const auto& [facing, reduced] : cases) {
        const double r = reduced_facing(facing);
        EXPECT_DOUBLE_EQ(r, reduced) << facing;
        EXPECT_GE(r, 0.0) << facing;
        // The upper bound is exclusive, so a full turn itself must never come out.
        EXPECT_LT(r, kTurn) << facing;
    }
}

TEST(BridgeFrame, UnitsTargetAndHoverFollowTheSelection) {
    struct Case {
        const char* what;
        bool with_player;
        uint32_t limit;
        std::optional<uint64_t> selected;
        std::vector<std::string> units;        // GUID texts, nearest first
        std::optional<std::string> target;     // GUID text of the target record
        // Compared just when a target is expected; the 0 in the other rows is a filler.
        double target_dist;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"the nearest first", true, 64, std::nullopt, {"0xf130000124000008", "0xf130000123000007"}, std::nullopt, 0},
        {"a listed target is a copy of its row", true, 64, kWolf, {"0xf130000124000008", "0xf130000123000007"},
         "0xf130000123000007", 5},
        {"a target beyond the limit is still reported", true, 1, kWolf, {"0xf130000124000008"},
         "0xf130000123000007", 5},
        {"the own character is no target", true, 64, kSelf, {"0xf130000124000008", "0xf130000123000007"},
         std::nullopt, 0},
        {"without the player nothing is near, but the target is infinitely far", false, 64, kBoar, {},
         "0xf130000124000008", inf},
    };
    for (const auto& c : cases) {
        BridgeWorld b;
        // Without own() there is an entity marked as the player's but no Player resource, so there
        // is no place to measure from: the own record is null, no units are listed, and a selected
        // target gets an infinite distance.
        if (c.with_player) b.own();
        else b.w.spawn(net::Guid{kSelf}, net::ObjectStore{}, net::SelfPlayer{});
        // With the player at the origin the wolf is 5 away (3-4-5) and the boar 2, so the boar is
        // listed first and a limit of 1 leaves the wolf out.
        b.unit(kWolf, {3.0f, 0.0f, 4.0f});
        b.unit(kBoar, {0.0f, 2.0f, 0.0f});
        b.unit(0xF130000125000009ull, {0.0f, 0.0f, 100.0f});  // outside the 60 yards
        b.config().nearby_limit = c.limit;
        b.select(c.selected);
        b.attach();
        const FrameOutput out = b.frame();
        ASSERT_TRUE(out.frame) << c.what;
        std::vector<std::string> units;
        for (const auto& row : list(at(*out.frame, "units"))) units.push_back(std::get<std::string>(at(row, "guid").value));
        EXPECT_EQ(units, c.units) << c.what;
        const PlainValue& target = at(*out.frame, "target");
        if (!c.target) {
            EXPECT_EQ(target, PlainValue()) << c.what;
            // Rows without a target end here, so the checks below, the one on the own record
            // included, run for the rows that expect one.
            continue;
        }
        ASSERT_NE(target, PlainValue()) << c.what;
        EXPECT_EQ(at(target, "guid"), PlainValue(*c.target)) << c.what;
        EXPECT_EQ(at(target, "dist"), num(c.target_dist)) << c.what;
        // A target that is also listed must equal its row in every field, so a client may use
        // either. For a target beyond the limit no row matches and the loop checks nothing.
        for (const auto& row : list(at(*out.frame, "units")))
            if (at(row, "guid") == at(target, "guid")) {
                EXPECT_EQ(row, target) << c.what;
            }
        EXPECT_EQ(at(*out.frame, "self") == PlainValue(), !c.with_player) << c.what;
    }

    BridgeWorld b;
    b.attach();
    EXPECT_EQ(at(*b.frame().frame, "hover"), PlainValue());
    target::Hovered hovered;
    hovered.unit = kWolf;
    b.w.insert_resource(hovered);
    // This world has no entity with the wolf's GUID, yet the hover entry is there: it carries the
    // GUID alone and needs no unit behind it.
    EXPECT_EQ(at(*b.frame().frame, "hover"), PlainValue(PlainValue::Map{{"guid", "0xf130000123000007"}}));
}

}  // namespace
}  // namespace quarnel_app::webbridge
