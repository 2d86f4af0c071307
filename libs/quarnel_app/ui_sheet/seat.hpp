// What every sheet feed starts from: the installed interpreter with the sheet memo of its session,
// and the player's own object.
#pragma once

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::net {
struct ObjectStore;
}

namespace quarnel_app::ui_sheet {

struct SheetMemo;

struct SheetSeat {
    quarnel_ui::script::UiScript* vm = nullptr;
    SheetMemo* memo = nullptr;
};

// The installed interpreter and its memo; none without an interpreter (the memo is then reset, so a
// later interpreter is told everything).
SheetSeat sheet_seat(engine::World& world);

// The player's own object; none before the server named and sent it.
const net::ObjectStore* own_store(engine::World& world);

}  // namespace quarnel_app::ui_sheet
