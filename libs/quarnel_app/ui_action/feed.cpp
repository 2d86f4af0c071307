/*
 * Gathers the game state a cast-failure line may draw on into one `FailSources` and hands it, with
 * the error queues, to `drain_errors`. An absent resource leaves its pointer null instead of
 * stopping the run; only a missing script host does that.
 */
#include "quarnel_app/ui_action/feed.hpp"

#include <optional>

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_action {

FailNames FailNameTables::names() const {
    FailNames n;
    if (areas) n.areas = &(*areas)->catalog;
    if (mechanics) n.mechanics = &(*mechanics)->catalog;
    return n;
}

void feed_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, ErrorQueues queues,
                  engine::Option<engine::Res<Spells>> spells, FailObjects objects,
                  engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::Res<items::ItemSubClasses>> subclasses, FailNameTables names,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, MessageSink sink) {
    // Leaves before the queues are touched, so this call discards nothing queued while there is no
    // host.
    if (!vm) return;
    quarnel_ui::script::UiScript& host = (*vm).edit();
    // Declared at function level because `from.objects` points into it until `drain_errors`
    // returns.
    std::optional<::quarnel_app::net::Objects> held;
    if (objects.index) held.emplace(**objects.index, objects.stores, objects.self);
    // The query may match nothing; the end check below then leaves `from.player` null.
    const auto me = objects.me.begin();

    FailSources from;
    from.globals = globals_of(host);
    from.spells = spells ? &(*spells).get() : nullptr;
    from.subclasses = subclasses ? &(*subclasses)->catalog : nullptr;
    from.player = me != objects.me.end() ? &std::get<0>(*me).fields : nullptr;
    from.objects = held ? &*held : nullptr;
    from.items = items ? &(*items).get() : nullptr;
    // Only a cast failure naming an item without a template asks the server.
    if (commands && !queues.casts.get().failures.empty()) from.commands = &(*commands).edit();
    from.names = names.names();
    drain_errors(host, queues, from, sink);
}

}  // namespace quarnel_app::ui_action
