// The skill panel's systems: the player's skill rows, the chat lines of skill-ups and skills
// gained, and the abandon requests sent as unlearn commands.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/skills/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace engine {
class World;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_char {

using SkillsState = quarnel_ui::script::skills::SkillsState;

// The skill panel's rows of the player's skill slots, in slot order. A slot is left out when the
// catalog lacks its line, its race/class rule or its category, when the rule hides it (0x2), or
// when its value is 0 unless the rule lists it anyway (0x1, or 0x4 from the rule's level on).
SkillsState skill_rows(const quarnel_protocol::messages::update_object::fields::ObjectFields& player,
                       const quarnel_formats::skill_lines::SkillLineCatalog& catalog);

// Queues one skill chat line from the interface's global string `key` filled with `args`; nothing
// when the string is missing, not text or empty.
void skill_line(const quarnel_ui::script::UiScript& vm, ui_chat::feed::ChatLog& chat, std::string_view key,
                const std::vector<quarnel_ui::strings::Arg>& args);

// The rows last pushed into an interpreter.
struct SkillFeedMemo {
    std::optional<std::vector<quarnel_ui::script::skills::SkillEntry>> rows;
};
// The skill values of the last pass that stored them, and whose they were.
struct SkillWatchMemo {
    struct Known {
        uint64_t guid = 0;
        std::map<uint16_t, uint16_t> values;  // skill line id -> value
    };
    std::optional<Known> known;
};

void feed_skills(engine::World& world, engine::Local<ui_script::VmMemo<SkillFeedMemo>> memo);
void watch_skill_ups(engine::World& world, engine::Local<ui_script::VmMemo<SkillWatchMemo>> memo);
void drain_skill_abandons(engine::World& world);

}  // namespace quarnel_app::ui_char
