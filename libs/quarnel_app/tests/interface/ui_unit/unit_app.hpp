// A headless app around one unit feed: a real interpreter with its event tap on (every fired event is
// written down as "NAME arg arg"), the resources the unit feeds read, and replicated units whose
// update fields a test sets and whose field arrivals it announces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_unit/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_unit::unit_app {

namespace qnet = ::quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

// Update fields of a player (type mask 0x19) or a creature (0x09) with its GUID, health, level and
// target; more fields are appended by the caller.
inline Pairs unit_pairs(uint64_t guid, bool player, uint32_t health, uint32_t level, uint64_t target = 0) {
    return {{0, uint32_t(guid)},       {1, uint32_t(guid >> 32)}, {2, player ? 0x19u : 0x09u},
            {16, uint32_t(target)},   {17, uint32_t(target >> 32)}, {22, health},
            {28, 100},                {34, level}};
}

// Replaces the value of one field (appends it when absent).
inline Pairs with(Pairs pairs, uint16_t field, uint32_t value) {
    for (auto& [i, v] : pairs)
        if (i == field) {
            v = value;
            return pairs;
        }
    pairs.emplace_back(field, value);
    return pairs;
}

inline std::string text_of(const quarnel_ui::script::types::ScriptValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, quarnel_ui::script::types::ScriptValue::Nil>) return "nil";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else return fmt::format("{}", x);
        },
        v.value);
}

struct UnitApp {
    engine::App app;
    engine::World& w = app.world();

    UnitApp() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<target::Selection>();
        w.init_resource<names::NameCache>();
        w.init_resource<qnet::Reputations>();
        w.init_resource<ui_party::GroupState>();
        w.init_resource<ui_guild::GuildState>();
        w.init_resource<ui_chat::feed::ChatLog>();
        w.init_resource<sound::message::MessageSounds>();
        w.init_resource<UnitFeedState>();
        w.add_message<qnet::FieldChanged>();
        w.add_message<qnet::EnteredWorldMessage>();
        install();
    }

    // A new interpreter, as after an interface reload; what it fires is tapped.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void run(std::string_view code) {
        auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }

    engine::Entity spawn(uint64_t guid, const Pairs& pairs, bool self = false) {
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)});
        if (self) w.insert(e, qnet::SelfPlayer{});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // New fields for a unit in view, with the fields named announced as arrived this frame.
    void set(uint64_t guid, const Pairs& pairs, std::vector<uint16_t> arrived = {}) {
        const auto e = *w.res<qnet::GuidIndex>()->find(guid);
        w.get_mut<qnet::ObjectStore>(e)->fields = qnet::ObjectFields::from_pairs(pairs);
        for (uint16_t field : arrived)
            w.res_mut<engine::Messages<qnet::FieldChanged>>()->write(qnet::FieldChanged{e, guid, 0, 0, field, 3});
    }
    // Announces a field arrival without a store change.
    void arrive(uint64_t guid, uint16_t field) {
        const auto e = *w.res<qnet::GuidIndex>()->find(guid);
        w.res_mut<engine::Messages<qnet::FieldChanged>>()->write(qnet::FieldChanged{e, guid, 0, 0, field, 3});
    }
    void despawn(uint64_t guid) {
        const auto e = *w.res<qnet::GuidIndex>()->find(guid);
        w.res_mut<qnet::GuidIndex>()->map.erase(guid);
        w.despawn(e);
    }
    void select(std::optional<uint64_t> guid) {
        auto& s = *w.res_mut<target::Selection>();
        s.target = guid;
        s.entity = guid ? w.res<qnet::GuidIndex>()->find(*guid) : std::nullopt;
    }

    // One frame; the events fired in it, in order.
    std::vector<std::string> frame() {
        app.update();
        return events();
    }
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& [name, args] : vm().take_tapped_events()) {
            std::string line = name;
            for (const auto& a : args) line += " " + text_of(a);
            out.push_back(std::move(line));
        }
        return out;
    }
    // The system chat lines queued since the last call.
    std::vector<std::string> chat_lines() {
        std::vector<std::string> out;
        auto& log = *w.res_mut<ui_chat::feed::ChatLog>();
        for (const auto& p : log.pending)
            if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&p)) out.push_back(e->event.text);
        log.pending.clear();
        return out;
    }
};

// The events of a list whose name is one of `names`, in order.
inline std::vector<std::string> only(const std::vector<std::string>& events, std::vector<std::string_view> names) {
    std::vector<std::string> out;
    for (const auto& e : events)
        for (std::string_view n : names)
            if (e == n || e.starts_with(std::string(n) + " ")) out.push_back(e);
    return out;
}

}  // namespace quarnel_app::ui_unit::unit_app
