// The bridge's access to the interface's script host: the key-binding command list kept current and
// sent to an attached harness, the event tap switched with the attachment, queued chat lines typed
// into the chat input and queued Lua requests answered with "lua" events.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace engine {
template <class R>
class NonSendMut;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::webbridge {

// (command, category) in listing order.
using CommandList = std::vector<std::pair<std::string, std::string>>;

// Run in the script host: the first result of GetBinding (the command name) for every binding index.
inline constexpr std::string_view kListingChunk =
    "local t = {} for i = 1, GetNumBindings() do t[i] = (GetBinding(i)) end return unpack(t)";

// What a Lua request yields: its results, or the error text.
using LuaOutcome = std::expected<std::vector<PlainValue>, std::string>;

// The listing chunk's results as commands: "HEADER_<name>" opens category <name>, any other string
// is a command of the current category (empty before the first header), other values are skipped.
CommandList commands_from_listing(const std::vector<PlainValue>& results);

// The "lua" record: {id, ok, values} or {id, ok, error}.
PlainValue lua_result(uint32_t id, const LuaOutcome& outcome);

// The "commands" payload: one {name, category} per command.
PlainValue commands_value(const CommandList& commands);

// One frame of the operations against a host (none: the interface is not loaded).
void serve_vm_ops(quarnel_ui::script::UiScript* host, const BridgeConfig& config, BridgeInput& input, BridgeMemo& memo,
                  BridgeOutbox& outbox);

// The system: serve_vm_ops over the world's script host, if any.
void run_vm_ops(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::Res<BridgeConfig> config,
                engine::ResMut<BridgeInput> input, engine::ResMut<BridgeMemo> memo, engine::ResMut<BridgeOutbox> outbox);

}  // namespace quarnel_app::webbridge
