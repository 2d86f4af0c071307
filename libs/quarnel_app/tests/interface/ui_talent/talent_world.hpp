// A world for the talent systems over a real script host: a human mage with unspent points and
// learnable professions, the talent and spell tables of talent_tables.hpp, the spells he knows and
// the command channel to the server.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_talent/talent_tables.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_talent/talents.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_talent::talent_tables {

namespace qnet = ::quarnel_app::net;

inline constexpr uint16_t kTalentPointsField = 1102, kFreeProfessionsField = 1103, kRaceClassField = 36;

// Tests derive from this and add the system they run. They change the world through points(),
// know() and reload(), run the system, then read the outcome from the interpreter with eval_text()
// and events() or from the channel with sent().
struct TalentWorld {
    engine::App app;
    // Refers into app and is used to build systems, so app, w and systems must stay declared in
    // this order.
    engine::World& w = app.world();
    // The sending half goes into the NetCommands resource; the receiving half stays here for
    // sent() to empty.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    quarnel_app::testing::NamedSystems systems{w};
    // The entity points() writes to. A test that despawns the player must store the new entity
    // here.
    engine::Entity me;

    TalentWorld() {
        w.init_resource<ui_action::PlayerActions>();
        w.insert_resource(spells());
        w.insert_resource(Talents{catalog()});
        w.insert_resource(qnet::NetCommands{channel.first});
        me = spawn_player(3, 2);
        reload();
    }
    static qnet::ObjectFields player_fields(uint32_t points, uint32_t professions) {
        // Race sits in the low byte and class in the next: 1 | 8 << 8 is 0x0801.
        return qnet::ObjectFields::from_pairs({{2, 0x19},
                                               {kRaceClassField, kHuman | kMage << 8},
                                               {kTalentPointsField, points},
                                               {kFreeProfessionsField, professions}});
    }
    engine::Entity spawn_player(uint32_t points, uint32_t professions) {
        return w.spawn(qnet::SelfPlayer{}, qnet::ObjectStore{player_fields(points, professions)});
    }
    // The server's update of the player's points.
    void points(uint32_t points, uint32_t professions) {
        // Replaces the whole field set, so both numbers are given on each call, even when one is
        // unchanged.
        w.get_mut<qnet::ObjectStore>(me)->fields = player_fields(points, professions);
    }
    void know(std::initializer_list<uint32_t> spells) {
        // Adds to the known spells and removes none, so lower ranks stay beside a newly learned
        // one.
        w.res_mut<ui_action::PlayerActions>()->known_spells.insert(spells.begin(), spells.end());
    }
    // A new interpreter, as an interface reload installs one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        // This assertion returns from its function, which therefore has to be void; the
        // constructor could not hold it directly.
        ASSERT_TRUE(vm.has_value());
        // Each new interpreter needs the tap switched on again. Events not yet taken from the old
        // one are lost with it.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up on each use, because reload() installs another interpreter.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void eval(std::string_view code) {
        const auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }
    std::string eval_text(std::string_view code) {
        const auto r = vm().eval_string(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        // A failed script has already been recorded as a test failure, so the empty text only lets
        // the test go on.
        return r ? *r : std::string();
    }
    // The fired events, each as its name followed by its arguments.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        // Taking empties the tap, so a second call returns just the events fired since.
        for (auto& [name, args] : vm().take_tapped_events()) {
            std::string line = name;
            for (const auto& arg : args) {
                // Only integer and string arguments are written out; one of another kind leaves no
                // trace in the line.
                if (const auto* n = std::get_if<int64_t>(&arg.value)) line += " " + std::to_string(*n);
                if (const auto* s = std::get_if<std::string>(&arg.value)) line += " " + *s;
            }
            out.push_back(std::move(line));
        }
        return out;
    }
    // The commands sent, in their debug form.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        // Drains the channel, so each command is reported once.
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
};

}  // namespace quarnel_app::ui_talent::talent_tables
