// A world for the interface error channel's tests: a script host with the given global strings that
// records the events fired into it, the chat log and the message sounds, and the debug log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_action::testing {

// (event, its first argument as text or "<none>").
using Fired = std::vector<std::pair<std::string, std::string>>;

struct MessageWorld {
    engine::World w;

    explicit MessageWorld(std::string_view globals = {}) {
        auto host = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(host.has_value());
        if (!globals.empty()) {
            EXPECT_TRUE(host->run(std::string(globals)).has_value());
        }
        host->set_event_tap(true);
        w.insert_non_send_resource(std::move(*host));
        w.insert_resource(ui_chat::feed::ChatLog{});
        w.insert_resource(sound::message::MessageSounds{});
    }
    quarnel_ui::script::UiScript& host() { return *w.non_send_mut<quarnel_ui::script::UiScript>(); }
    ui_chat::feed::ChatLog& chat() { return *w.res_mut<ui_chat::feed::ChatLog>(); }
    sound::message::MessageSounds& sounds() { return *w.res_mut<sound::message::MessageSounds>(); }

    Fired fired() {
        Fired out;
        for (auto& [name, args] : host().take_tapped_events()) {
            const auto* text = args.empty() ? nullptr : std::get_if<std::string>(&args[0].value);
            out.emplace_back(name, text ? *text : std::string("<none>"));
        }
        return out;
    }
    // The texts of the chat lines queued, taken.
    std::vector<std::string> chat_lines() {
        std::vector<std::string> out;
        for (auto& item : chat().pending)
            if (auto* e = std::get_if<ui_chat::feed::pending::Event>(&item)) out.push_back(e->event.text);
        chat().pending.clear();
        return out;
    }
    // The keys of the sound rows queued, taken.
    std::vector<std::string> sound_keys() {
        std::vector<std::string> out;
        for (const auto& row : sounds().rows) out.emplace_back(row.key);
        sounds().rows.clear();
        return out;
    }
};

}  // namespace quarnel_app::ui_action::testing
