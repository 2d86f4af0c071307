// The guild charter's test pieces: the charter plug-in over a real interpreter whose fired events are
// written down, a command channel read back as the commands' debug texts, the server events the
// handlers take (delivered through the handler registry), a registrar NPC and the local player, and
// the charter's interface strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_petition/plugin.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/petition/state.hpp"

namespace quarnel_app::ui_petition::petition_app {

namespace qnet = ::quarnel_app::net;
namespace msg = quarnel_protocol::messages;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Sent = std::vector<std::string>;
using Events = std::vector<std::string>;

// Command debug texts print GUIDs in decimal: kOwner reads 34 and kBob 68 in the expected strings,
// and kRegistrar reads 17379390962039586817.
constexpr uint64_t kMe = 0x11, kOwner = 0x22, kAnn = 0x33, kBob = 0x44;
constexpr uint64_t kRegistrar = 0xF130'0000'0101'0001, kOtherRegistrar = 0xF130'0000'0202'0002;
constexpr uint64_t kCharter = 0x4000'0000'0000'0051, kOtherCharter = 0x4000'0000'0000'0052;
// The petition id is the key of the record cache; the item GUID names the charter in commands and
// results. The tests pair kCharter with kId and kOtherCharter with kOtherId.
constexpr uint32_t kId = 17, kOtherId = 18;
// This is 0x200 | 0x400, the two flags a registrar list needs. Either one alone gets the list
// refused.
constexpr uint32_t kBothFlags = 0x600;

// The list has exactly one entry, as the window is filled from the first. With offered = 1 the
// list is accepted; tests pass 0 or 2 to have it refused.
inline msg::guild::PetitionShowList show_list(uint64_t npc, uint32_t cost = 1000, uint32_t offered = 1) {
    return {npc, {{1, 5863, 16161, cost, offered}}};
}

// Each signer's second value is always 0, as the tests compare signer GUIDs alone. An empty vector
// gives a charter nobody has signed yet.
inline msg::guild::PetitionShowSignatures signatures(uint64_t item, uint64_t owner, uint32_t id,
                                                     std::vector<uint64_t> signers) {
    msg::guild::PetitionShowSignatures s{item, owner, id, {}};
    for (uint64_t signer : signers) s.signatures.push_back({signer, 0});
    return s;
}

// The body is the same fixed text for each record. The rename test relies on it to tell a retitled
// record from a blank one.
inline Record record(uint32_t id, uint64_t owner, std::string title, bool charter = true, uint32_t needed = 9) {
    Record r;
    r.petition = id;
    r.owner = owner;
    r.guild_name = std::move(title);
    r.body = "We shall bank.";
    r.flags = charter ? 1 : 0;
    r.min_signatures = needed;
    return r;
}

// Every charter event the feed fires.
const std::vector<std::string_view> kCharterEvents = {"GUILD_REGISTRAR_SHOW", "GUILD_REGISTRAR_CLOSED",
                                                      "PETITION_SHOW", "PETITION_CLOSED"};

struct PetitionApp : ui_unit::unit_app::UnitApp {
    // Both ends live in the fixture. The member is set up before the constructor body runs, so the
    // sender can be handed to the world there while the receiver stays here for sent().
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    PetitionApp() {
        w.insert_resource(qnet::NetCommands{channel.first});
        // With the GUID known from the start, a sign result for kMe counts as the player's own. A
        // test for the time before login has to clear it again. This does not spawn a player
        // object; spawn_me() does that.
        w.insert_resource(qnet::SelfGuid{kMe});
        w.init_resource<social::SocialState>();
        app.add_plugin(UiPetitionPlugin{});
        globals();
    }
    void globals() {
        // The pieces join into one Lua chunk, so the space at the end of each piece keeps the
        // assignments apart. The offered line uses double quotes because its text holds an
        // apostrophe. Keys such as ERR_PETITION_ALREADY_SIGNED have no text here, which is enough
        // for tests that compare the keys in the charter's messages.
        run("ERR_PETITION_SIGNED = 'Charter signed.' ERR_PETITION_SIGNED_S = 'Charter signed by %s.' "
            "ERR_PETITION_OFFERED_S = \"You have requested %s's signature.\" "
            "ERR_PETITION_DECLINED_S = '%s has declined to sign your charter.' "
            "ERR_PETITION_IN_GUILD = 'You are already in a guild.' ERR_NO_GUILD_CHARTER = 'You have no charter.' "
            "ERR_PETITION_CREATOR = 'You cannot sign your own charter.' "
            "ERR_GUILD_NAME_INVALID = 'That name is invalid.' "
            "ERR_GUILD_NAME_INVALID_SPACE = 'A name cannot start or end with a space.'");
    }

    // The handlers run inside this call, not at the next frame, so a test can read the state right
    // after it. Kind and payload are given separately and nothing here checks that they match; the
    // caller must pair them.
    template <class T>
    void deliver(K kind, T payload) {
        std::vector<ev::SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        qnet::handlers::dispatch(w, std::move(events));
    }
    // The disconnect takes the same road as any other event, so the state is cleared by the
    // registered handler and not by the fixture.
    void end_session() {
        std::vector<ev::SessionEvent> events;
        events.emplace_back(K::Disconnected, ev::Disconnected{"gone"});
        qnet::handlers::dispatch(w, std::move(events));
    }

    // The local player (its guild and display ids among `extra`) and a registrar NPC with those flags.
    void spawn_me(ui_unit::unit_app::Pairs extra = {}) {
        auto pairs = ui_unit::unit_app::unit_pairs(kMe, true, 100, 10);
        // The extra fields are laid over the standard ones one at a time, in the order given.
        for (auto [field, value] : extra) pairs = ui_unit::unit_app::with(pairs, field, value);
        spawn(kMe, pairs, true);
    }
    void spawn_registrar(uint64_t npc, uint32_t flags = kBothFlags) {
        // The flags go into field 147 of the NPC's object.
        spawn(npc, ui_unit::unit_app::with(ui_unit::unit_app::unit_pairs(npc, false, 100, 30), 147, flags));
    }
    // The registrar window open on `npc` and the charter `item` shown with its record known.
    void open_registrar(uint64_t npc) {
        // The NPC has to exist before the list arrives, since a list from an NPC that isn't in
        // view is refused.
        spawn_registrar(npc);
        deliver(K::PetitionShowList, show_list(npc));
    }
    void show(uint64_t item, uint64_t owner, uint32_t id, std::vector<uint64_t> signers) {
        // Besides showing the charter, this sends a PetitionQuery when the id was neither asked
        // nor answered before. Tests that look at later commands drain the channel first.
        deliver(K::PetitionShowSignatures, signatures(item, owner, id, std::move(signers)));
    }
    void answer(Record r) { deliver(K::PetitionQueryResponse, std::move(r)); }
    // The name goes straight into the cache, with no server answer passing through the handlers.
    void name(uint64_t guid, std::string n) { w.res_mut<names::NameCache>()->insert_player(guid, std::move(n), std::nullopt); }

    PetitionState& charter() { return *w.res_mut<PetitionState>(); }
    GuildRegistrarState& registrar() { return *w.res_mut<GuildRegistrarState>(); }
    const quarnel_ui::script::petition::PetitionState& shown() { return vm().model_mut()->petition; }
    // Lua calls queue their requests here and the next frame carries them out. Pushing to the list
    // directly tests a request without the Lua call in front of it.
    std::vector<quarnel_ui::script::petition::PetitionRequest>& queued() { return vm().model_mut()->petition_requests; }

    // Reading takes the commands off the channel, so a second call returns just those sent in
    // between.
    Sent sent() {
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // The commands sent but the name queries.
    Sent sent_but_names() {
        Sent out;
        // The name queries are taken off the channel and thrown away, so they can't be read
        // afterwards. Use sent() where they matter.
        for (auto& c : sent())
            if (!c.starts_with("NameQuery")) out.push_back(std::move(c));
        return out;
    }
    // This runs a frame to collect the events. Calling it and then lines() runs two frames, and
    // each sees the events of its own frame.
    Events charter_events() { return ui_unit::unit_app::only(frame(), kCharterEvents); }
    Events lines() { return ui_unit::unit_app::only(frame(), {"UI_ERROR_MESSAGE", "UI_INFO_MESSAGE"}); }
};

// The debug lines written while `body` runs that contain `text`.
template <class F>
std::vector<std::string> debug_lines(std::string_view text, F&& body) {
    // The filter is saved because it is global to the process. It is put back at the end so that
    // later tests don't run at debug level.
    const engine::log::Filter before = engine::log::filter();
    engine::log::set_level(engine::log::Level::Debug);
    // Lines from the setup are dropped here, which lets callers assert an exact count for what the
    // body wrote.
    engine::log::clear_recent();
    body();
    std::vector<std::string> out;
    for (const std::string& line : engine::log::recent())
        if (line.find(text) != std::string::npos) out.push_back(line);
    engine::log::set_filter(before);
    return out;
}

}  // namespace quarnel_app::ui_petition::petition_app
