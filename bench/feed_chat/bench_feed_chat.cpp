// The chat feed's cost per line over what the interface itself costs.
//
// Each iteration queues 10,000 server chat lines (says, yells and channel lines from 50 players
// whose names are known; a third in a language the player half knows) and runs `feed_chat` once:
// the names come from the cache, the text is garbled, the spam and profanity filters look at it,
// the log text is composed and the CHAT_MSG_ event fired into a script host without frames. In the
// same iteration the events the feed routed (kept by the chat windows' capture) are fired again
// straight into the same host, their arguments built beforehand. "ratio" is feed time / straight
// firing time: what the feed adds to the interface's own share of a line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/interface/ui_chat/language.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"

namespace feed_chat_bench {

using namespace quarnel_app::ui_chat;
using quarnel_protocol::messages::social::ChatMessage;
using quarnel_ui::script::UiScript;
namespace net = quarnel_app::net;

constexpr int kLines = 10000;
constexpr uint64_t kSpeakers = 50;

constexpr const char* kGlobals = R"lua(
CHAT_SAY_GET = "%s says: "
CHAT_YELL_GET = "%s yells: "
CHAT_CHANNEL_GET = "%s: "
CHAT_FLAG_AFK = "<AFK>"
)lua";

// Aborts when the host cannot be made or the strings fail to run, as timings from a half-built
// host would mean nothing.
UiScript make_host() {
    auto built = UiScript::create();
    if (!built) {
        std::fprintf(stderr, "feed_chat bench: host: %s\n", built.error().message.c_str());
        std::abort();
    }
    if (auto ran = built->run(kGlobals); !ran) {
        std::fprintf(stderr, "feed_chat bench: %s\n", ran.error().message.c_str());
        std::abort();
    }
    return std::move(*built);
}

// The keys are the language ids that `line` hands out: 1 for every third message, with half the
// skill value of 7 (150 against 300). The word pool is filled for 1 only.
language::ChatLanguages half_orcish() {
    language::ChatLanguages languages;
    // `words` starts empty and is dereferenced in the loop below, so it has to be created first.
    languages.words.emplace();
    for (const char* word : {"zug", "lok", "tar", "kagg", "throm", "osh", "gol", "mog", "aaz", "nuk", "grom", "ka"})
        languages.words->pools[1].add(word);
    languages.fluency = {{1, 150}, {7, 300}};
    languages.fed = true;
    return languages;
}

quarnel_app::text_filter::TextFilter filters() {
    using quarnel_app::text_filter::PatternList;
    // Letter case aside, no text in `line` fits a spam pattern, while the "heck" of the fourth
    // text is a listed profanity. Spam matching is therefore measured on lines that do not match.
    quarnel_app::text_filter::TextFilter filter;
    filter.spam = PatternList::compile({{"GOLD.*CHEAP", 1}, {"WWW\\..*\\.COM", 2}, {"POWER ?LEVEL", 3}}, "spam");
    filter.profanity = PatternList::compile({{"\\<DARN\\>", 1}, {"\\<HECK\\>", 2}}, "profanity");
    return filter;
}

// Builds message i from i alone, so every run feeds the same lines. Kind repeats every 3 and text
// every 4, which pairs each kind with each text within 12 lines. For i = 7: type 5, language 1,
// sender 8, the fourth text and tag 1.
ChatMessage line(int i) {
    static const char* const kTexts[] = {"anyone up for the dungeon tonight?", "lok'tar ogar, for the horde!",
                                         "selling copper bars, 50% off", "heck, that pull went badly"};
    ChatMessage m;
    const int shape = i % 3;
    m.chat_type = shape == 0 ? 0 : shape == 1 ? 5 : 14;
    m.language = i % 3 == 1 ? 1 : 7;
    // Gives 1 to 50, the same guids the constructor of `Bench` puts into the name cache. Raising
    // the range here alone would bring in speakers without a cached name.
    m.sender = 1 + uint64_t(i) % kSpeakers;
    m.text = kTexts[i % 4];
    if (shape == 2) m.channel = "2. Trade - Orgrimmar";
    m.chat_tag = i % 7 == 0 ? 1 : 0;
    return m;
}

// Owns the world with the resources put in for `feed_chat`, and the id under which the system is
// run. The resources go in before the system is registered.
struct Bench {
    engine::World w;
    engine::SystemId feed;
    // Held so that the command channel keeps its receiver as long as the world holds the sender;
    // nothing here reads from it. Optional because the pair is only made in the constructor body.
    std::optional<engine::Receiver<net::ClientCommand>> sent;

    Bench() {
        w.insert_non_send_resource(make_host());
        w.insert_resource(feed::ChatLog{});
        frames::ChatWindows windows;
        windows.files = logging::ChatLogFiles([] { return std::optional<std::filesystem::path>(); },
                                              [] { return logging::WallTime{}; });
        windows.default_language = "Common";
        // The replay takes its events from `captured`. Without capture it would have nothing to
        // fire, and the ratio would lose its divisor.
        windows.capture = true;
        w.insert_resource(std::move(windows));
        w.insert_resource(channels::ChannelState{});
        quarnel_app::names::NameCache names;
        for (uint64_t guid = 1; guid <= kSpeakers; ++guid)
            names.insert_player(guid, "Speaker" + std::to_string(guid), quarnel_app::names::PlayerTraits{2, 1, 0});
        w.insert_resource(std::move(names));
        auto [tx, rx] = engine::unbounded<net::ClientCommand>();
        w.insert_resource(net::NetCommands{std::move(tx)});
        sent = std::move(rx);
        w.insert_resource(net::GuidIndex{});
        w.insert_resource(net::SelfGuid{});
        w.insert_resource(half_orcish());
        w.insert_resource(filters());
        w.insert_resource(quarnel_app::text_filter::TextFilterSwitches{});
        w.insert_resource(quarnel_app::creature_anim::gesture::GestureQueue{});
        feed = w.register_system("feed_chat", &feed::feed_chat);
    }
    UiScript& host() { return *w.non_send_mut<UiScript>(); }
};

void BM_FeedChatAgainstFiringStraight(benchmark::State& state) {
    Bench b;
    std::vector<ChatMessage> lines;
    lines.reserve(kLines);
    // Built once; each iteration copies them into the pending queue before the clock starts, so
    // neither building nor copying counts as feed time.
    for (int i = 0; i < kLines; ++i) lines.push_back(line(i));
    double feed_total = 0, straight_total = 0;
    size_t fired = 0;
    for (auto _ : state) {
        auto& pending = b.w.res_mut<feed::ChatLog>()->pending;
        for (const ChatMessage& m : lines) pending.emplace_back(feed::pending::Chat{m});
        // Emptied every time, or the events of earlier iterations would be fired again and the
        // straight time would grow with the iteration count.
        b.w.res_mut<frames::ChatWindows>()->captured.clear();
        // Only the feed system runs in this world, so no other system is there to drain the
        // gestures between iterations.
        b.w.res_mut<quarnel_app::creature_anim::gesture::GestureQueue>()->pending.clear();

        const auto start = std::chrono::steady_clock::now();
        if (!b.w.run_system(b.feed)) std::abort();
        const auto middle = std::chrono::steady_clock::now();
        std::vector<std::pair<std::string, std::vector<quarnel_ui::script::types::ScriptValue>>> events;
        // Names and arguments are made between `middle` and `replay`, so this conversion falls
        // into neither measured span.
        for (const event::ChatEvent& e : b.w.res<frames::ChatWindows>()->captured)
            events.emplace_back(std::string(event::event_name(*e.kind)), e.script_args());
        fired = events.size();
        const auto replay = std::chrono::steady_clock::now();
        // Moves the strings and arguments out, which is fine because `events` is rebuilt in each
        // iteration. The count was taken before this loop.
        for (auto& [name, args] : events) b.host().fire_event(std::move(name), std::move(args));
        const auto end = std::chrono::steady_clock::now();

        const double feed_seconds = std::chrono::duration<double>(middle - start).count();
        const double straight_seconds = std::chrono::duration<double>(end - replay).count();
        feed_total += feed_seconds;
        straight_total += straight_seconds;
        // Reports the feed's share alone as the iteration's time; the replay shows up only in the
        // counters.
        state.SetIterationTime(feed_seconds);
    }
    // Divides the sums over all iterations rather than averaging single ratios, and gives 0 if no
    // straight time was measured. With 30 ms of feed and 10 ms of firing the ratio is 3; over one
    // iteration that is 3,000 ns and 1,000 ns per line.
    state.counters["ratio"] = straight_total > 0 ? feed_total / straight_total : 0.0;
    state.counters["feed_ns_per_line"] = 1e9 * feed_total / (double(state.iterations()) * kLines);
    state.counters["straight_ns_per_line"] = 1e9 * straight_total / (double(state.iterations()) * kLines);
    // The count from the last iteration, not a sum. A value far below `kLines` shows that lines
    // were dropped before they became events.
    state.counters["lines_shown"] = double(fired);
}

// Manual time is what makes the value given to SetIterationTime count; otherwise the refill and
// the replay would be timed as well.
BENCHMARK(BM_FeedChatAgainstFiringStraight)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace feed_chat_bench

BENCHMARK_MAIN();
