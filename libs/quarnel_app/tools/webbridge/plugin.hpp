// The automation bridge's plug-in: its resources, its two sets and its systems. QUARNEL_BRIDGE "0"
// leaves it out for the session.
//
// drain_page_queue is the first system of BridgeIn: the page seam. While a Page resource exists its
// inbound commands move into BridgeInput and the bridge stays attached; once it is gone the bridge
// detaches (holds released, chat collection off, wake-up disarmed).
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace engine {
template <class R>
class NonSendMut;
}
namespace quarnel_app::ui_chat::frames {
struct ChatWindows;
}

namespace quarnel_app::webbridge {

struct WebBridgePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::webbridge::WebBridgePlugin"; }
    void build(engine::App& app) override;
};

// A connected page's frame: its queued commands appended to the bridge's queues, its held set
// replacing the bridge's, its turn and release-all request handed over, the chat collection switched
// as it wants; the bridge is attached.
void take_page(Page& page, BridgeInput& input, BridgeMemo& memo, ui_chat::frames::ChatWindows* chat);

// Leaving attached: the held set emptied and every synthetic hold asked to be released, the chat
// collection switched off and emptied, the wake-up disarmed. The rest of the memory survives.
void detach(BridgeInput& input, BridgeMemo& memo, ui_chat::frames::ChatWindows* chat, sink::WakeHook& wake);

// The system.
void drain_page_queue(engine::Option<engine::ResMut<Page>> page, engine::ResMut<BridgeInput> input,
                      engine::ResMut<BridgeMemo> memo, engine::Option<engine::ResMut<ui_chat::frames::ChatWindows>> chat,
                      engine::NonSendMut<sink::WakeHook> wake);

}  // namespace quarnel_app::webbridge
