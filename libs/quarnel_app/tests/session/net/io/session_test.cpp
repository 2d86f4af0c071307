/*
 * Runs the network thread's sequencer against a scripted server and checks the events, log lines
 * and backend calls that result. A test fills in a Script, Net::start launches the thread, and the
 * test then plays the main thread: it sends login, realm and character requests and reads events
 * back. Backend, world and stream share the one Script through raw pointers and use it on the
 * network thread without a lock. So the test changes it before start(), or before sending the
 * request that leads to its use, and reads the recorded calls after stop() has joined the thread.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <thread>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace session_net_io_session_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

using namespace quarnel_app::net;
using namespace quarnel_app::net::io;
using namespace std::chrono_literals;
namespace ev = quarnel_protocol::events;
using ev::SessionEventKind;
using K = SessionEventKind;

struct NullSink final : quarnel_protocol::transport::ByteWriter {
    // Claims the whole span as written, so a session never fails on its sending side.
    quarnel_protocol::transport::IoResult<size_t> write(std::span<const uint8_t> b) override { return b.size(); }
};

// What goes through this writer is thrown away, so these tests judge a session by its events and
// calls, not by the frames it sends.
WorldWriter null_writer() {
    return WorldWriter(std::make_unique<NullSink>(), quarnel_srp::vanilla_header::EncrypterHalf(quarnel_srp::SessionKey{}),
                       7);
}

RealmInfo realm(std::string name, std::string address) {
    RealmInfo r;
    r.name = std::move(name);
    r.address = std::move(address);
    return r;
}

Character character(uint64_t guid, std::string name) {
    Character c;
    c.guid = guid;
    c.name = std::move(name);
    return c;
}

// A scripted server side: each hook answers one protocol step.
struct Script {
    // With the default empty list the sequencer dials the realmlist host without asking for a
    // realm. A test that scripts no realms therefore gets from submit() to the character list
    // without a realm choice.
    std::function<Result<std::vector<RealmInfo>>(const std::string& realmlist, const std::string& password)> logon =
        [](const std::string&, const std::string&) { return Result<std::vector<RealmInfo>>(std::vector<RealmInfo>{}); };
    std::function<Result<void>(const std::string& address, const SessionBackend::QueueCallback&)> connect =
        [](const std::string&, const SessionBackend::QueueCallback&) { return Result<void>(); };
    // Guid 5 is the one that world_session() logs in with.
    std::vector<Character> characters = {character(5, "Ana")};
    std::function<uint8_t()> create = [] { return uint8_t(46); };
    // Served front to back, one entry per poll. An error entry comes out as a failed read, and an
    // empty queue reads as a closed connection.
    std::deque<Result<ev::Poll>> stream;
    // Runs on the network thread when a poll finds the queue empty, before the end of the stream
    // is reported.
    std::function<void()> at_stream_end = [] {};
    std::vector<std::string> calls;
};

struct ScriptedStream final : WorldStream {
    Script* s;
    explicit ScriptedStream(Script* script) : s(script) {}
    Result<ev::Poll> poll() override {
        if (s->stream.empty()) s->at_stream_end();
        // Checked a second time because the hook may have queued more; only a queue that is still
        // empty ends the stream.
        if (s->stream.empty())
            return std::unexpected(
                quarnel_protocol::Error(quarnel_protocol::IoError::eof()).with_context("world stream closed"));
        // Moved out first, since pop_front destroys the entry.
        auto p = std::move(s->stream.front());
        s->stream.pop_front();
        return p;
    }
};

struct ScriptedWorld final : WorldLink {
    Script* s;
    explicit ScriptedWorld(Script* script) : s(script) {}
    Result<std::vector<Character>> char_enum() override {
        s->calls.push_back("char_enum");
        return s->characters;
    }
    Result<uint8_t> create_character(const quarnel_protocol::messages::client::CharCreateRequest& r) override {
        s->calls.push_back("create " + r.name);
        return s->create();
    }
    Result<uint8_t> delete_character(uint64_t) override { return uint8_t(57); }
    Result<void> player_login(uint64_t guid) override {
        // Hexadecimal with a prefix, so guid 77 is recorded as "login 0x4d".
        s->calls.push_back(fmt::format("login {:#x}", guid));
        return {};
    }
    Result<void> set_active_mover(uint64_t guid) override {
        s->calls.push_back(fmt::format("mover {:#x}", guid));
        return {};
    }
    std::optional<std::vector<uint8_t>> take_tutorial_flags() override { return std::nullopt; }
    // No addon reply by default, which is what the warning about GetNumAddOns() further down
    // depends on.
    std::optional<std::vector<uint8_t>> addon_states() const override { return std::nullopt; }
    uint32_t billing_rested() const override { return 0; }
    void shutdown() override {}
    // The stream gets the Script pointer and not this object, so the world link may be destroyed
    // once it has been split.
    Result<std::pair<std::unique_ptr<WorldStream>, WorldWriter>> into_split() override {
        return std::pair<std::unique_ptr<WorldStream>, WorldWriter>(std::make_unique<ScriptedStream>(s), null_writer());
    }
};

struct ScriptedLogon final : LogonLink {
    std::vector<RealmInfo> list;
    quarnel_srp::SessionKey key{};
    std::vector<RealmInfo>& realms() override { return list; }
    // Reports success and leaves the list alone, so a refresh shows the same realms again.
    bool refresh_realms(std::chrono::milliseconds) override { return true; }
    const quarnel_srp::SessionKey& session_key() const override { return key; }
};

struct ScriptedBackend final : SessionBackend {
    Script* s;
    explicit ScriptedBackend(Script* script) : s(script) {}
    Result<std::unique_ptr<LogonLink>> logon(std::string_view realmlist, std::string_view,
                                             std::string_view password) override {
        auto r = s->logon(std::string(realmlist), std::string(password));
        // A failed logon hands the hook's error on unchanged, so the sequencer sees the exact text
        // and context that the test scripted.
        if (!r) return std::unexpected(std::move(r.error()));
        auto l = std::make_unique<ScriptedLogon>();
        l->list = std::move(*r);
        return std::unique_ptr<LogonLink>(std::move(l));
    }
    Result<std::unique_ptr<WorldLink>> connect_world(std::string_view address, std::string_view,
                                                     const quarnel_srp::SessionKey&, QueueCallback on_queue) override {
        // Recorded before the hook answers, so a refused connection shows up in the calls as well.
        s->calls.push_back("connect " + std::string(address));
        // The hook receives the queue callback, which lets a test report queue positions and see
        // whether the login is still wanted.
        if (auto r = s->connect(std::string(address), on_queue); !r) return std::unexpected(std::move(r.error()));
        return std::unique_ptr<WorldLink>(std::make_unique<ScriptedWorld>(s));
    }
    void stop_reads() override { s->calls.push_back("stop reads"); }
};

// The main thread's ends of every channel, and the network thread on a scripted backend.
struct Net {
    // Must come before the backend, which stores its address. The running thread holds a pointer
    // to the backend in turn, so a Net has to stay where it was built.
    Script script;
    ScriptedBackend backend{&script};
    // In each pair the first is the sending end and the second the receiving end. Events and the
    // handover flow to the test, the three request channels flow to the thread.
    std::pair<engine::Sender<SessionEvent>, engine::Receiver<SessionEvent>> events = engine::unbounded<SessionEvent>();
    std::pair<engine::Sender<WorldWriter>, engine::Receiver<WorldWriter>> handover = engine::unbounded<WorldWriter>();
    std::pair<engine::Sender<LoginRequest>, engine::Receiver<LoginRequest>> login = engine::unbounded<LoginRequest>();
    std::pair<engine::Sender<RealmRequest>, engine::Receiver<RealmRequest>> realms = engine::unbounded<RealmRequest>();
    std::pair<engine::Sender<CharRequest>, engine::Receiver<CharRequest>> chars = engine::unbounded<CharRequest>();
    // A generation number. Each login request carries the value it was made under, and a login
    // whose number no longer matches ends without a failure report.
    AbandonCounter abandon = std::make_shared<std::atomic<uint64_t>>(0);
    PingHandle ping = std::make_shared<SharedPingClock>();
    NetOptions options{};
    // Firing it stands for the program's exit; failures that come back afterwards are not
    // reported.
    std::shared_ptr<Interrupt> interrupt = std::make_shared<Interrupt>();
    std::thread thread;

    void start() {
        NetContext ctx{events.first, handover.first, Parks{login.second, realms.second, chars.second}, abandon,
                       ping, &backend, options, {}};
        ctx.interrupt = interrupt;
        // Only the thread holds its ends.
        events.first = engine::unbounded<SessionEvent>().first;
        // Assigning one end of a fresh channel lets go of Net's own copy. The ends kept by the
        // test are then paired with the thread alone, which also means that start() works just
        // once per Net.
        handover.first = engine::unbounded<WorldWriter>().first;
        login.second = engine::unbounded<LoginRequest>().second;
        realms.second = engine::unbounded<RealmRequest>().second;
        chars.second = engine::unbounded<CharRequest>().second;
        // The thread owns the context from here on. The lambda is mutable because the sequencer
        // takes the context by non-const reference.
        thread = std::thread([ctx = std::move(ctx)]() mutable { sequencer(ctx); });
    }
    // Joins before the members are destroyed, since the thread still points at the backend and
    // script. This also covers a test that returns early from a failed ASSERT.
    ~Net() { stop(); }
    // Closing the request channels is what makes the sequencer return, so it has to come before
    // the join, which would otherwise wait forever. The joinable check allows a second call, or a
    // test that has joined the thread itself.
    void stop() {
        login.first.close();
        realms.first.close();
        chars.first.close();
        if (thread.joinable()) thread.join();
    }
    void submit(std::string realmlist = "logon.test", std::string password = "hunter2") {
        // Stamped with the current generation, so the login counts as wanted until the counter
        // moves.
        login.first.send(LoginRequest{"acc", std::move(password), std::move(realmlist), abandon->load()});
    }
    // The next event, waiting a bounded time.
    std::optional<SessionEvent> next(std::chrono::milliseconds limit = 3s) {
        // A timeout and a closed channel both give an empty result. Where a test expects silence,
        // it proves no more than that nothing came within the limit.
        auto e = events.second.recv_timeout(limit);
        if (!e) return std::nullopt;
        return std::move(*e);
    }
    // Events up to and including the first of `kind`.
    std::vector<K> until(K kind) {
        std::vector<K> out;
        // Each event gets its own three seconds. If the kind never comes, the list just ends
        // without it, so callers that depend on it check the last entry or the whole list.
        while (auto e = next()) {
            out.push_back(e->kind());
            if (e->kind() == kind) break;
        }
        return out;
    }
};

TEST(Sequencer, ClosedLoginChannelEndsTheThreadSilently) {
    Net n;
    n.start();
    n.login.first.close();
    // Joined first, so anything the thread had sent would already be in the channel when it is
    // checked.
    n.thread.join();
    EXPECT_FALSE(n.next(50ms));
}

TEST(Sequencer, LogonFailureIsReportedUnlessAbandonedAndNeverCarriesThePassword) {
    Net n;
    // Puts the password into the server's message on purpose, so that the report has something to
    // redact.
    n.script.logon = [&](const std::string&, const std::string& password) -> Result<std::vector<RealmInfo>> {
        n.script.calls.push_back("logon");
        return std::unexpected(quarnel_protocol::Error("server said: bad password " + password)
                                   .with_context("reading logon proof"));
    };
    // The recent log is shared by the whole process; clearing it keeps lines of earlier tests out
    // of the counts below.
    engine::log::clear_recent();
    n.start();
    n.submit();
    EXPECT_EQ(n.next()->kind(), K::LoginStage);
    auto failed = n.next();
    ASSERT_TRUE(failed && failed->kind() == K::LoginFailed);
    // The context comes before the message it wraps, and the redaction replaces the password
    // alone, leaving the words around it.
    EXPECT_EQ(failed->get<ev::LoginFailed>()->text, "reading logon proof: server said: bad password <redacted>");
    // The login screen logs the failure it shows; the network thread adds no line of its own.
    EXPECT_EQ(log_lines_with("hunter2"), 0u);
    EXPECT_EQ(log_lines_with("net: login failed"), 0u);
    // The generation moved before the failure came back: nothing but the stage.
    n.login.first.send(LoginRequest{"acc", "hunter2", "logon.test", n.abandon->load() + 7});
    // The request carries a number 7 ahead of the counter, so the two differ although the counter
    // itself never moved. The stage is still announced, as it goes out before the logon answers.
    EXPECT_EQ(n.next()->kind(), K::LoginStage);
    EXPECT_FALSE(n.next(100ms));
}

// A logon that the server refused (a PIN account's proof sent without a PIN, say) is shown with the
// server's result and may be resubmitted; one that the exit ended is no failure.
TEST(Sequencer, ARefusedLogonIsNoTerminalFailureAndALogonEndedByTheExitReportsNothing) {
    struct Case {
        const char* what;
        bool exit_first;
        quarnel_protocol::Error error;
        std::optional<std::string> text;  // none: no failure is reported
    };
    const Case cases[] = {
        {"a refused proof", false,
         quarnel_protocol::Error::from(quarnel_protocol::auth::AuthReject{0x04}).with_context("reading logon proof reply"),
         "reading logon proof reply: server rejected logon: result 0x04"},
        {"the exit during the logon", true,
         quarnel_protocol::Error("failed to fill whole buffer").with_context("reading logon challenge reply"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        Net n;
        n.script.logon = [&](const std::string&, const std::string&) -> Result<std::vector<RealmInfo>> {
            // Fired before the error is returned, so the exit is already known when the sequencer
            // decides whether to report it.
            if (c.exit_first) n.interrupt->fire();
            return std::unexpected(c.error);
        };
        n.start();
        n.submit();
        EXPECT_EQ(n.next()->kind(), K::LoginStage) << c.what;
        // A expected failure ends the wait as soon as it arrives, while expected silence costs the
        // full limit and so gets a short one.
        auto failed = n.next(c.text ? 3s : 100ms);
        ASSERT_EQ(failed.has_value(), c.text.has_value()) << c.what;
        if (!c.text) continue;
        ASSERT_EQ(failed->kind(), K::LoginFailed) << c.what;
        const auto& f = *failed->get<ev::LoginFailed>();
        EXPECT_EQ(f.text, *c.text);
        EXPECT_FALSE(f.terminal);
        EXPECT_EQ(f.reason, ev::TerminalReason::None);
        ASSERT_TRUE(f.refusal);
        EXPECT_EQ(f.refusal->server, ev::LoginRefusal::Server::Logon);
        // The server's result travels as a number next to the text, which holds the same 0x04 in
        // words.
        EXPECT_EQ(f.refusal->result, 0x04);
        EXPECT_FALSE(f.dial);
    }
}

// A world handshake that the exit ended (the server was silent and the exit shut the socket) is no
// failure to show.
TEST(Sequencer, AWorldHandshakeEndedByTheExitReportsNothing) {
    Net n;
    n.script.connect = [&](const std::string&, const SessionBackend::QueueCallback&) -> Result<void> {
        n.interrupt->fire();
        return std::unexpected(quarnel_protocol::Error("failed to fill whole buffer"));
    };
    n.start();
    n.submit();
    // The first stage belongs to the logon and the second to the world server. Both arrive, so the
    // exit struck during the second step.
    EXPECT_EQ(n.next()->kind(), K::LoginStage);
    EXPECT_EQ(n.next()->kind(), K::LoginStage);
    EXPECT_FALSE(n.next(100ms));
}

// A world server that asks for its client module refuses for good, and the failure names why.
TEST(Sequencer, AWorldServerAskingForItsClientModuleFailsForGoodWithThatReason) {
    Net n;
    n.script.connect = [](const std::string&, const SessionBackend::QueueCallback&) -> Result<void> {
        return std::unexpected(quarnel_protocol::Error::from(quarnel_protocol::world::WorldRefusal::warden_required())
                                   .with_context("reading authentication response"));
    };
    n.start();
    n.submit();
    std::optional<SessionEvent> failed;
    // Skips the stage events before the failure. If none comes, next() runs into its limit and the
    // loop ends with nothing found.
    while (auto e = n.next())
        if (e->kind() == K::LoginFailed) {
            failed = std::move(e);
            break;
        }
    ASSERT_TRUE(failed);
    const auto& f = *failed->get<ev::LoginFailed>();
    EXPECT_TRUE(f.terminal);
    EXPECT_EQ(f.reason, ev::TerminalReason::ClientModule);
    // Neither detail is filled in: this ending is told apart by its reason, unlike the refused
    // logon above, which carries a refusal.
    EXPECT_FALSE(f.refusal || f.dial);
}

TEST(Sequencer, NoRealmsMeansTheRealmListHostAtTheWorldPort) {
    Net n;
    n.script.connect = [](const std::string&, const SessionBackend::QueueCallback&) -> Result<void> {
        return std::unexpected(quarnel_protocol::Error("refused"));
    };
    n.start();
    n.submit("logon.test");
    EXPECT_EQ(n.until(K::LoginFailed), (std::vector<K>{K::LoginStage, K::LoginStage, K::LoginFailed}));
    n.submit("logon.test:4000");
    // The same thread takes a second login after a failure, and the full round of two stages and a
    // failure repeats.
    EXPECT_EQ(n.until(K::LoginFailed).size(), 3u);
    n.stop();
    // The world port 8085 is added only when the realmlist names no port; "logon.test:4000" keeps
    // its own.
    EXPECT_EQ(n.script.calls, (std::vector<std::string>{"connect logon.test:8085", "connect logon.test:4000"}));
}

TEST(Sequencer, RealmChoicesMatchExactlyAndEarlyChoicesAreDiscarded) {
    Net n;
    n.script.logon = [](const std::string&, const std::string&) -> Result<std::vector<RealmInfo>> {
        return std::vector<RealmInfo>{realm("North", "n:1"), realm("Same", "first:1"), realm("Same", "second:1")};
    };
    n.script.connect = [](const std::string&, const SessionBackend::QueueCallback&) -> Result<void> {
        return std::unexpected(quarnel_protocol::Error("stop here"));
    };
    // Sent before the thread starts, so it is already waiting when the list goes out. Were it not
    // discarded, the first call recorded below would be "connect n:1".
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "North"});  // before the list existed
    n.start();
    n.submit();
    EXPECT_EQ(n.until(K::RealmList).back(), K::RealmList);
    // Differs from "North" in case alone, which is enough not to match.
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "north"});
    EXPECT_EQ(n.next()->kind(), K::RealmList);  // no match: the list again
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "Same"});
    EXPECT_EQ(n.until(K::LoginFailed).back(), K::LoginFailed);
    n.stop();
    // Two realms share the name, and the first in the list is taken.
    EXPECT_EQ(n.script.calls, (std::vector<std::string>{"connect first:1"}));
}

// The chosen realm's name is logged in its quoted form, whatever characters it holds.
TEST(Sequencer, TheChosenRealmIsLoggedQuoted) {
    Net n;
    n.script.logon = [](const std::string&, const std::string&) -> Result<std::vector<RealmInfo>> {
        return std::vector<RealmInfo>{realm("Ann's \"Keep\"\\", "k:1")};
    };
    n.script.connect = [](const std::string&, const SessionBackend::QueueCallback&) -> Result<void> {
        return std::unexpected(quarnel_protocol::Error("stop here"));
    };
    engine::log::clear_recent();
    n.start();
    n.submit();
    // Even a single realm is offered for a choice; only an empty list skips this step.
    EXPECT_EQ(n.until(K::RealmList).back(), K::RealmList);
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "Ann's \"Keep\"\\"});
    EXPECT_EQ(n.until(K::LoginFailed).back(), K::LoginFailed);
    // In the log each quote and backslash inside the name gets a backslash in front, and this
    // literal has to escape them all once more. The name is followed by the address k:1 and the
    // number of realms, 1.
    EXPECT_EQ(log_lines_with("net: realm \"Ann's \\\"Keep\\\"\\\\\" (k:1 of 1)"), 1u);
}

TEST(Sequencer, AbandonWhileQueuedStopsWithoutLoginFailed) {
    Net n;
    n.script.connect = [&](const std::string&, const SessionBackend::QueueCallback& queue) -> Result<void> {
        EXPECT_TRUE(queue(3));
        // Moves the generation while the login is queued, just as leaving the queue would.
        n.abandon->fetch_add(1);
        // The callback now answers false, yet position 2 still goes out as an event, which is why
        // a second LoginQueued is expected below.
        if (!queue(2)) return std::unexpected(quarnel_protocol::Error("login queue abandoned"));
        return {};
    };
    n.start();
    n.submit();
    EXPECT_EQ(n.until(K::LoginQueued), (std::vector<K>{K::LoginStage, K::LoginStage, K::LoginQueued}));
    EXPECT_EQ(n.next()->kind(), K::LoginQueued);
    // The error returned by the hook is swallowed because the login was given up.
    EXPECT_FALSE(n.next(100ms));
}

TEST(CharacterScreen, WakesOnEitherChannelAndServesTheRealmFirst) {
    Net n;
    // Runs on the network thread inside the create call. That makes sure both requests are waiting
    // before the screen listens again, which sending from the test thread could not.
    n.script.create = [&] {
        // Both requests wait when the screen listens again.
        n.chars.first.send(CharRequest{CharRequest::Kind::Login, 77, {}});
        n.realms.first.send(RealmRequest{RealmRequest::Kind::Refresh, ""});
        return uint8_t(50);  // refused: no new list
    };
    n.start();
    n.submit();
    EXPECT_EQ(n.until(K::CharacterList).back(), K::CharacterList);
    CharRequest create{CharRequest::Kind::Create, 0, {}};
    create.create.name = "Bo";
    n.chars.first.send(create);
    // The login was sent first but is served last: the create result, then the list for the
    // refresh, then the world.
    EXPECT_EQ(n.until(K::Connected), (std::vector<K>{K::CharActionResult, K::RealmList, K::Connected}));
    // The session's write half arrives through the handover channel, apart from the events.
    ASSERT_TRUE(n.handover.second.recv_timeout(3s));
    // The stream ends at once: the session fails and Disconnected follows. Nothing is handed to the
    // writer for the end: it keeps the session's write half until the next world is entered.
    auto d = n.next();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind(), K::Disconnected);
    // Only the beginning is compared; the cause behind it is the text of the I/O error.
    EXPECT_TRUE(d->get<ev::Disconnected>()->text.starts_with("disconnected: world stream closed: "));
    EXPECT_FALSE(n.handover.second.recv_timeout(100ms));
    n.stop();
    // The refused create causes no second char_enum. Guid 77 (0x4d) is logged in although the
    // scripted list holds just guid 5, so the screen does not check the guid against the list.
    EXPECT_EQ(n.script.calls, (std::vector<std::string>{"connect logon.test:8085", "char_enum", "create Bo",
                                                        "login 0x4d", "mover 0x4d"}));
}

ev::Poll malformed() {
    ev::Poll p;
    p.kind = ev::Poll::Kind::Malformed;
    p.opcode = 0x1234;
    p.text = "bad body";
    return p;
}

// The kind stays at its default, which the read loop takes as a message that parsed. With an empty
// event list it still counts as one.
ev::Poll decoded(std::vector<SessionEvent> events, uint64_t unread = 0) {
    ev::Poll p;
    p.events = std::move(events);
    p.unread = unread;
    p.opcode = 0x42;
    return p;
}

// Enters the world with the scripted stream and collects every event up to Disconnected.
std::vector<SessionEvent> world_session(Net& n) {
    n.start();
    n.submit();
    // Holds the login back until the character screen is up. The events read up to here are
    // dropped, so the result starts with what follows the login.
    n.until(K::CharacterList);
    n.chars.first.send(CharRequest{CharRequest::Kind::Login, 5, {}});
    std::vector<SessionEvent> out;
    while (auto e = n.next(10s)) {
        // Read before the event is moved into the list, since its kind cannot be relied on
        // afterwards.
        const bool last = e->kind() == K::Disconnected;
        out.push_back(std::move(*e));
        if (last) break;
    }
    return out;
}

TEST(ReadLoop, UnparseableRunsUpTo1024AreToleratedAnd1025EndTheSession) {
    Net n;
    for (int i = 0; i < 1024; ++i) n.script.stream.push_back(malformed());
    // A message that parses, even one without events, starts the count again. Without it the first
    // packet of the second run would already be number 1025.
    n.script.stream.push_back(decoded({}));
    for (int i = 0; i < 1025; ++i) n.script.stream.push_back(malformed());
    n.script.stream.push_back(decoded({SessionEvent(K::LoggedOut)}));  // never reached
    engine::log::clear_recent();
    // Widens the log ring so that the lines counted below are not pushed out. The setting is
    // global, so it is put back right after the session.
    engine::log::set_ring_capacity(4000);
    auto events = world_session(n);
    engine::log::set_ring_capacity(engine::log::DEFAULT_RING_CAPACITY);
    size_t dropped = 0;
    for (const auto& e : events) dropped += e.kind() == K::PacketDropped;
    // 1024 + 1025 = 2049: the packet that ends the session is reported as dropped too.
    EXPECT_EQ(dropped, 2049u);
    EXPECT_EQ(events.back().get<ev::Disconnected>()->text,
              "disconnected: world stream desynced after 1024 skipped packets");
    // Each of the 2049 packets sends an event but just 40 of them leave a line, so the log is
    // limited where the events are not.
    EXPECT_EQ(log_lines_with("net: skipping unparseable packet — bad body"), 40u);
    EXPECT_EQ(log_lines_with("ERROR quarnel_app::session::net::io::session: net: world stream desynced after 1024 skipped packets"), 1u);
}

// Each message read in the world leaves one line in the trace file: "skip" for one that did not
// parse, "in" for one that did, with its count of events.
TEST(ReadLoop, EachMessageIsTracedInTheTraceFile) {
    // Set up before the thread starts, so that the session's first message is already traced.
    const quarnel_app::testing::TraceFile trace("in,skip");
    Net n;
    n.script.stream.push_back(malformed());
    n.script.stream.push_back(decoded({SessionEvent(K::LogoutCancelled), SessionEvent(K::LoggedOut)}));
    world_session(n);
    // Joins the thread first, so the file is complete when it is read.
    n.stop();
    using Line = quarnel_app::testing::TraceFile::Line;
    // A parsed message is traced with its opcode's name and ev=2 for its two events, a failed one
    // with the parser's reason. The end of the stream leaves no line.
    EXPECT_EQ(trace.lines(), (std::vector<Line>{{"skip", "opcode=0x1234 bad body"},
                                                {"in", "0x0042 SMSG_LOGIN_SETTIMESPEED ev=2"}}))
        << trace.text();
}

// However the connection ends, the failed session is logged once at error level and reported with
// the read's own error.
TEST(ReadLoop, EveryWayTheConnectionEndsIsLoggedAsAnError) {
    using quarnel_protocol::Error;
    using quarnel_protocol::IoError;
    // Gives each error the same context as the scripted stream's own end, so the cases differ in
    // their cause alone.
    auto ended = [](IoError e) { return Error(e).with_context("world stream closed"); };
    struct Case {
        const char* name;
        Error error;
        std::string text;
    };
    // The wording of system errors depends on the platform, so the expected text asks strerror for
    // it as well.
    const std::vector<Case> cases = {
        {"closed", ended(IoError::eof()), "world stream closed: failed to fill whole buffer"},
        {"reset", ended(IoError::os(ECONNRESET)), std::string("world stream closed: ") + std::strerror(ECONNRESET)},
        {"another failure", ended(IoError::os(EIO)), std::string("world stream closed: ") + std::strerror(EIO)},
    };
    for (const Case& c : cases) {
        Net n;
        n.script.stream.push_back(std::unexpected(c.error));
        engine::log::clear_recent();
        auto events = world_session(n);
        ASSERT_FALSE(events.empty()) << c.name;
        ASSERT_EQ(events.back().kind(), K::Disconnected) << c.name;
        EXPECT_EQ(events.back().get<ev::Disconnected>()->text, "disconnected: " + c.text) << c.name;
        EXPECT_EQ(log_lines_with("ERROR quarnel_app::session::net::io::session: net: " + c.text), 1u) << c.name;
        // Matches the same line as the check before it. Together they show that the failure is
        // logged once in all, and at error level.
        EXPECT_EQ(log_lines_with("net: world stream closed"), 1u) << c.name;
    }
}

TEST(ReadLoop, LoggedOutEndsTheSessionAndDropsTheRest) {
    Net n;
    n.script.stream.push_back(decoded({SessionEvent(K::Pong, quarnel_protocol::messages::Pong{9})}, 3));
    n.script.stream.push_back(decoded({SessionEvent(K::LoggedOut), SessionEvent(K::LogoutCancelled)}));
    auto events = world_session(n);
    std::vector<K> kinds;
    for (const auto& e : events) kinds.push_back(e.kind());
    // The pong is never forwarded; the logout ends the session without the trailing event.
    EXPECT_EQ(kinds, (std::vector<K>{K::Connected, K::LoggedOut, K::Disconnected}));
    // A logout is a regular end, so the text lacks the "disconnected: " that starts the text of a
    // failed session.
    EXPECT_EQ(events.back().get<ev::Disconnected>()->text, "logged out");
}

// A server that sent no addon reply: the world is entered with no addon result, and the warning says
// what that leaves.
TEST(CharacterScreen, WithoutAnAddonReplyTheWorldIsEnteredWithNone) {
    Net n;
    engine::log::clear_recent();
    auto events = world_session(n);
    ASSERT_FALSE(events.empty());
    // world_session() drops the events before the login, so Connected is the first one it returns.
    // The empty stream then ends the session at once.
    ASSERT_EQ(events.front().kind(), K::Connected);
    EXPECT_FALSE(events.front().get<ev::Connected>()->hidden_addons);
    EXPECT_EQ(log_lines_with("WARN  quarnel_app::session::net::io::session: net: no SMSG_ADDON_INFO — GetNumAddOns() stays 0"), 1u);
}

TEST(CharacterScreen, DeleteSuccessListsAgainAndLeaveRestartsSilently) {
    Net n;
    n.start();
    n.submit();
    n.until(K::CharacterList);
    n.chars.first.send(CharRequest{CharRequest::Kind::Delete, 5, {}});
    // The result of 57 counts as success, and the new list goes out before the result does. The
    // scripted characters stay the same, so the list still names guid 5.
    EXPECT_EQ(n.until(K::CharActionResult), (std::vector<K>{K::CharacterList, K::CharActionResult}));
    n.chars.first.send(CharRequest{CharRequest::Kind::Leave, 0, {}});
    EXPECT_FALSE(n.next(100ms));  // no Disconnected: back to waiting for credentials
    n.submit();
    EXPECT_EQ(n.until(K::CharacterList).back(), K::CharacterList);
    n.stop();
    // One listing on entering, one after the delete and one after the second login.
    EXPECT_EQ(std::count(n.script.calls.begin(), n.script.calls.end(), "char_enum"), 3);
}

TEST(CharacterScreen, AnotherRealmReconnectsWithoutANewLogon) {
    Net n;
    int logons = 0;
    n.script.logon = [&](const std::string&, const std::string&) -> Result<std::vector<RealmInfo>> {
        ++logons;
        return std::vector<RealmInfo>{realm("A", "a:1"), realm("B", "b:2")};
    };
    n.start();
    n.submit();
    n.until(K::RealmList);
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "A"});
    n.until(K::CharacterList);
    // On the character screen an unknown name is passed over, while on the realm screen it brings
    // the list again.
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "nowhere"});  // ignored
    n.realms.first.send(RealmRequest{RealmRequest::Kind::Name, "B"});
    auto list = n.next();
    while (list && list->kind() != K::CharacterList) list = n.next();
    ASSERT_TRUE(list);
    // Tells the new list from one for realm A, since both realms serve the same scripted
    // characters.
    EXPECT_EQ(list->get<ev::CharacterList>()->realm->name, "B");
    n.stop();
    EXPECT_EQ(logons, 1);
    // The switch opens a new world connection and lists the characters again, all under the one
    // logon counted above.
    EXPECT_EQ(n.script.calls, (std::vector<std::string>{"connect a:1", "char_enum", "connect b:2", "char_enum"}));
}

TEST(RefuseOnce, OnlyTheFirstPickOfAnArmedSwitchIsSpoiled) {
    RefuseOnce armed(true);
    // The armed switch replaces the first pick, 5, with another guid and disarms itself, so the
    // same pick then passes unchanged.
    EXPECT_EQ(armed.pass(5), 0xF130000000000001ull);
    EXPECT_EQ(armed.pass(5), 5u);
    RefuseOnce off(false);
    EXPECT_EQ(off.pass(7), 7u);
}

// Stands still at 100 s and 42 ms. With the ping set to have left at 100 s, the matching pong
// measures exactly 42.
SteadyInstant fixed_now() { return SteadyInstant{} + std::chrono::seconds(100) + 42ms; }

TEST(ReadLoop, PongsMeasureTheLastPingOnTheInjectedClock) {
    Net n;
    // Set before start(), which copies the options into the thread's context.
    n.options.clocks.steady = &fixed_now;
    n.script.stream.push_back(decoded({SessionEvent(K::Pong, quarnel_protocol::messages::Pong{2})}));  // stray
    n.script.stream.push_back(decoded({SessionEvent(K::Pong, quarnel_protocol::messages::Pong{3})}));
    // The sequencer resets the clock before the session; the ping goes out once the world is entered.
    n.script.create = [] { return uint8_t(0); };
    n.start();
    n.submit();
    n.until(K::CharacterList);
    {
        // The network thread uses the same clock, so even the test takes the lock. Setting number
        // and time by hand acts as if ping 3 had just gone out: the pong for 2 then matches
        // nothing.
        std::lock_guard lock(n.ping->mutex);
        n.ping->clock.sequence = 3;
        n.ping->clock.sent_at = SteadyInstant{} + std::chrono::seconds(100);
    }
    // Read on the network thread before the session ends (the next session clears the clock).
    std::deque<uint32_t> samples;
    // Can still be set with the thread running, because no stream is polled until the login below
    // has been sent.
    n.script.at_stream_end = [&] {
        std::lock_guard lock(n.ping->mutex);
        samples = n.ping->clock.samples;
    };
    n.chars.first.send(CharRequest{CharRequest::Kind::Login, 5, {}});
    // The samples are copied before the session reports its end, so once Disconnected has arrived
    // they can be read here without a lock.
    n.until(K::Disconnected);
    EXPECT_EQ(samples, (std::deque<uint32_t>{42}));
}

TEST(Redact, PasswordAndSessionKeyForms) {
    quarnel_srp::SessionKey key{};
    key[0] = 0xAB;
    // Fills the last of the 40 bytes, so a form that stops short of the end would leave a digit
    // behind in the output.
    key[39] = 0x01;
    std::string hex;
    // Two lowercase digits per byte; without the padding, 0x01 would shrink to one digit and the
    // text would no longer be the key's hex form.
    for (uint8_t b : key) hex += fmt::format("{:02x}", b);
    EXPECT_EQ(redact("pw=s3cret key=" + hex, "s3cret", &key), "pw=<redacted> key=<redacted>");
    // The key may be null, and text without a secret in it comes back as it was.
    EXPECT_EQ(redact("nothing here", "", nullptr), "nothing here");
}

}  // namespace
}  // namespace session_net_io_session_test_file
