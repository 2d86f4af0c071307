/*
 * Finds what a sheet feed works on. When an interpreter is installed, the seat's memo pointer is
 * set as well, so checking vm is enough before using both.
 */
#include "quarnel_app/ui_sheet/seat.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_sheet {

SheetSeat sheet_seat(engine::World& world) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    auto& memos = world.init_resource<SheetFeedMemos>();
    if (!vm) {
        (void)memos.memo.get_reset_for(nullptr);
        return {};
    }
    return {vm, &memos.memo.get_reset_for_session(vm->session()).value};
}

const net::ObjectStore* own_store(engine::World& world) {
    const auto* self = world.res<net::SelfGuid>();
    const auto* index = world.res<net::GuidIndex>();
    // The player is reached from GUID to entity to store, and a gap at any step gives null.
    if (!self || !self->guid || !index) return nullptr;
    const auto entity = index->find(*self->guid);
    return entity ? world.get<net::ObjectStore>(*entity) : nullptr;
}

}  // namespace quarnel_app::ui_sheet
