/*
 * Serves one frame of the bridge's work against the script host, with serve_vm_ops as the entry
 * point and run_vm_ops as its shell for the scheduler. The order is fixed: listing, event tap,
 * chat lines, Lua requests. BridgeMemo carries what must outlast a frame, including the host
 * session for which the listing and the tap were last set, so that a replaced host is noticed.
 * Results leave through BridgeOutbox as "commands" and "lua" events.
 */
#include "quarnel_app/tools/webbridge/ops.hpp"

#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::webbridge {

namespace {

constexpr std::string_view kHeaderPrefix = "HEADER_";
constexpr std::string_view kNoVm = "no VM in this state";

// Step 1 of a frame: the listing, redone for a new host and whenever the bindings change. True when
// this frame listed.
bool refresh_listing(quarnel_ui::script::UiScript& host, BridgeMemo& memo) {
    // Read before the listing runs, so a change to the bindings during the listing still differs
    // from the stored number and causes another one.
    const uint64_t generation = host.keybinds_generation();
    // The generation alone can't tell two hosts apart, since a new one may report the same number;
    // a changed session therefore forces a listing.
    if (memo.listed_for != host.session()) {
        memo.listed_for = host.session();
        memo.commands_listed = false;
    }
    if (memo.commands_listed && generation == memo.keybinds_generation) return false;
    // Marked as done before the chunk runs: a listing that fails is not repeated each frame, but
    // waits for a new generation or session.
    memo.commands_listed = true;
    memo.keybinds_generation = generation;
    const LuaOutcome listed = host.eval_plain(kListingChunk);
    if (!listed) engine::log::warn("webbridge: listing the binding commands: {}", listed.error());
    // A failure leaves an empty list rather than the former commands, and the caller still sees
    // true, so an attached harness is told of the empty list.
    memo.commands = listed ? commands_from_listing(*listed) : CommandList{};
    return true;
}

// Step 3: the event tap follows the attachment and the filter; a new host starts with its tap off.
void follow_event_tap(quarnel_ui::script::UiScript& host, const BridgeConfig& config, BridgeMemo& memo) {
    const bool want = memo.attached && config.event_filter.kind != EventFilter::Kind::Off;
    // What the memo says of the tap belongs to the former host, so it is reset here; the new host
    // is called only if the tap is wanted.
    if (memo.tap_for != host.session()) {
        memo.tap_for = host.session();
        memo.tap_on = false;
        if (want) {
            host.set_event_tap(true);
            memo.tap_on = true;
        }
    } else if (want != memo.tap_on) {
        host.set_event_tap(want);
        memo.tap_on = want;
    }
}

}  // namespace

// For example "HEADER_MOVE", "JUMP", "SIT" gives ("JUMP", "MOVE") and ("SIT", "MOVE"); the header
// itself yields no command.
CommandList commands_from_listing(const std::vector<PlainValue>& results) {
    CommandList out;
    std::string category;
    for (const PlainValue& value : results) {
        const auto* text = std::get_if<PlainValue::Str>(&value.value);
        if (text == nullptr) continue;
        if (text->starts_with(kHeaderPrefix)) category = text->substr(kHeaderPrefix.size());
        else out.emplace_back(*text, category);
    }
    return out;
}

PlainValue lua_result(uint32_t id, const LuaOutcome& outcome) {
    PlainValue::Map record;
    // A double holds each 32-bit id exactly, so the harness can match answers to its requests.
    record.emplace_back("id", PlainValue(double(id)));
    record.emplace_back("ok", PlainValue(outcome.has_value()));
    if (outcome) record.emplace_back("values", PlainValue(PlainValue::List(*outcome)));
    else record.emplace_back("error", PlainValue(outcome.error()));
    return record;
}

PlainValue commands_value(const CommandList& commands) {
    PlainValue::List list;
    list.reserve(commands.size());
    for (const auto& [name, category] : commands)
        list.emplace_back(PlainValue::Map{{"name", PlainValue(name)}, {"category", PlainValue(category)}});
    return list;
}

void serve_vm_ops(quarnel_ui::script::UiScript* host, const BridgeConfig& config, BridgeInput& input, BridgeMemo& memo,
                  BridgeOutbox& outbox) {
    if (host == nullptr) {
        // Answered at once, never kept for an interface that may come later.
        for (const auto& [id, source] : std::exchange(input.lua, {}))
            outbox.push("lua", lua_result(id, std::unexpected(std::string(kNoVm))));
        // Chat lines have no id to answer to and are dropped without an event.
        input.chat.clear();
        return;
    }
    // refresh_listing stands first so that the memo stays current while detached too; the event
    // goes out only in a frame that listed.
    if (refresh_listing(*host, memo) && memo.attached) outbox.push("commands", commands_value(memo.commands));
    follow_event_tap(*host, config, memo);
    for (std::string& line : std::exchange(input.chat, {})) host->push_chat_input(std::move(line));
    // The exchange empties the queue before the first chunk runs, so a request added meanwhile
    // would wait for the next call and not disturb this loop.
    for (const auto& [id, source] : std::exchange(input.lua, {})) outbox.push("lua", lua_result(id, host->eval_plain(source)));
}

void run_vm_ops(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::Res<BridgeConfig> config,
                engine::ResMut<BridgeInput> input, engine::ResMut<BridgeMemo> memo, engine::ResMut<BridgeOutbox> outbox) {
    serve_vm_ops(host ? &(*host).bypass_change_detection() : nullptr, *config, input.bypass_change_detection(),
                 memo.bypass_change_detection(), outbox.bypass_change_detection());
}

engine::SystemConfigs make_run_vm_ops() { return engine::system<&run_vm_ops>("webbridge::run_vm_ops"); }

}  // namespace quarnel_app::webbridge
