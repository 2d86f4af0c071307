/*
 * Moves a page's commands into the bridge's own queues and fixes where the bridge's systems run in
 * a frame. drain_page_queue calls take_page in every frame that has a Page, and detach in the
 * first frame after it is gone; memo.attached is the state that separates the two. The later
 * systems work from BridgeInput, so they need not know whether a page exists. build creates the
 * shared resources before it registers the systems that take them.
 */
#include "quarnel_app/tools/webbridge/plugin.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/plugin.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/tools/webenv.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::webbridge {

namespace {

// Items are moved behind those already waiting, so both queues keep their order; the clear then
// drops the moved-from shells. The two vectors must be different objects.
template <class T>
void append_all(std::vector<T>& to, std::vector<T>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
}

// Switching on keeps what was captured before; switching off discards it, so a later collection
// starts empty.
void switch_chat_collection(ui_chat::frames::ChatWindows& chat, bool on) {
    chat.capture = on;
    if (!on) chat.captured.clear();
}

}  // namespace

void take_page(Page& page, BridgeInput& input, BridgeMemo& memo, ui_chat::frames::ChatWindows* chat) {
    BridgeInput& in = page.inbound;
    append_all(input.release, in.release);
    append_all(input.press, in.press);
    append_all(input.lua, in.lua);
    append_all(input.chat, in.chat);
    // The page's held set is its standing wish: it stays with the page and replaces the bridge's.
    input.held = in.held;
    // Turns add up until they are consumed: 0.25 waiting plus 0.5 from the page makes 0.75. The
    // page's value returns to zero, or the same turn would be added again next frame.
    input.turn += std::exchange(in.turn, 0.0f);
    // Only ever raises the flag, so a release request still waiting from earlier is not lost when
    // the page has none.
    if (std::exchange(in.clear_held, false)) input.clear_held = true;
    if (chat != nullptr && chat->capture != page.wants_chat) switch_chat_collection(*chat, page.wants_chat);
    memo.attached = true;
}

// Emptying the held set ends the wish to hold; clear_held also asks for the release of what is
// already pressed. Presses, releases, chat lines and Lua requests already queued stay in place.
void detach(BridgeInput& input, BridgeMemo& memo, ui_chat::frames::ChatWindows* chat, sink::WakeHook& wake) {
    memo.attached = false;
    input.held.clear();
    input.clear_held = true;
    if (chat != nullptr) switch_chat_collection(*chat, false);
    wake.armed = false;
}

void drain_page_queue(engine::Option<engine::ResMut<Page>> page, engine::ResMut<BridgeInput> input,
                      engine::ResMut<BridgeMemo> memo, engine::Option<engine::ResMut<ui_chat::frames::ChatWindows>> chat,
                      engine::NonSendMut<sink::WakeHook> wake) {
    ui_chat::frames::ChatWindows* windows = chat ? &(*chat).bypass_change_detection() : nullptr;
    if (page) {
        take_page((*page).bypass_change_detection(), input.bypass_change_detection(), memo.bypass_change_detection(), windows);
        return;
    }
    // detach clears this flag, so it runs once per lost page; otherwise clear_held would be raised
    // again in every frame without one.
    if (!memo.get().attached) return;
    detach(input.bypass_change_detection(), memo.bypass_change_detection(), windows, wake.bypass_change_detection());
}

void WebBridgePlugin::build(engine::App& app) {
    using engine::system;
    using quarnel_world::schedule::WorldStage::Input;
    using quarnel_world::schedule::WorldStage::Net;
    using ClientState = char_select::ClientState;
    // Just the value "0" switches the bridge off, and the return comes before any resource, set or
    // system is added.
    if (webenv::var(quarnel_app::switches::bridge.name()) == "0") {
        engine::log::info("webbridge: off for this session (bridge=0)");
        return;
    }
    app.init_resource<BridgeConfig>().init_resource<BridgeInput>().init_resource<BridgeOutbox>().init_resource<BridgeMemo>();
    // A hook inserted earlier is kept. One must exist in either case, because drain_page_queue
    // takes it as a required parameter.
    if (!app.world().res<sink::WakeHook>()) app.world().insert_non_send_resource(sink::WakeHook{});

    app.configure_sets(engine::Update, std::move(engine::sets({BridgeIn}).after(Net).before(UiInput)));
    app.configure_sets(engine::Update, std::move(engine::sets({BridgeOut}).after(UiInput).after(UnitFeed).after(area::ZoneFeed)));

    // The chain puts the drain first, so chat lines and Lua requests from the page are served in
    // the frame that takes them.
    app.add_systems(engine::Update,
                    engine::group(system<&drain_page_queue>("webbridge::drain_page_queue"), make_run_vm_ops()).chain().in_set(BridgeIn));
    // Runs after the bindings' own set and before the world's Input stage, so that stage sees this
    // frame's synthetic keys.
    app.add_systems(engine::Update, make_apply_synth_input()
                                        .in_set(UiInput)
                                        .after(bindings::BindingSet)
                                        .before(Input)
                                        .run_if(engine::in_state(ClientState::InWorld)));
    app.add_systems(engine::Update, make_publish_frame().in_set(BridgeOut));
    // The synthetic input system runs only in the world, so holds are released on both edges of
    // that state and none is carried across.
    app.add_systems(engine::OnEnter(ClientState::InWorld), make_release_synth_input());
    app.add_systems(engine::OnExit(ClientState::InWorld), make_release_synth_input());
}

}  // namespace quarnel_app::webbridge
