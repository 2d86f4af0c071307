/*
 * Fixes the order in which the object system's Lua methods are installed, as three constant tables
 * that pair a name with a function pointer. Nothing here runs an installer: the accessors at the
 * end hand the tables out as spans for the caller to walk front to back. The first table is for
 * steps that come before the frame method table exists, the second for installers that fill it,
 * the third for steps that follow once it is stored.
 */
#include "quarnel_ui/script/object/modules.hpp"

#include <array>

#include "quarnel_ui/script/object/events.hpp"
#include "quarnel_ui/script/object/handlers.hpp"

// Each module's header is included here with its line in the list.
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/editbox_api/methods.hpp"
#include "quarnel_ui/script/object/created_regions.hpp"
#include "quarnel_ui/script/object/frame_state.hpp"
#include "quarnel_ui/script/object/layout_methods.hpp"
#include "quarnel_ui/script/object/movable.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/statusbar/statusbar.hpp"

namespace quarnel_ui::script::object::modules {

namespace {

// An empty list still needs an element type; the sentinel rows are skipped by the installer.
Step object_modules_nothing(lua_State*) { return {}; }
Step object_modules_no_methods(lua_State*, int) { return {}; }

// The array's element type and size are deduced from its rows, so a new row needs no other change.
const std::array BEFORE_FRAME_METHODS{
    SystemStep{"(none)", &object_modules_nothing},
    SystemStep{"region_map::open_arms", &region_map::open_arms},
};

const std::array FRAME_METHOD_INSTALLERS{
    MethodInstaller{"(none)", &object_modules_no_methods},
    MethodInstaller{"object::frame_state::install", &frame_state::install},
    MethodInstaller{"object::layout_methods::install", &layout_methods::install},
    MethodInstaller{"events_regions::install_event_methods", &events_regions::install_event_methods},
    MethodInstaller{"events_regions::install_handler_methods", &events_regions::install_handler_methods},
    MethodInstaller{"events_regions::install_drag_methods", &events_regions::install_drag_methods},
    MethodInstaller{"object::install_created_regions", &install_created_regions},
    MethodInstaller{"movable::install", &movable::install},
    MethodInstaller{"object::toplevel::install", &toplevel::install},
};

// region_map also has a row in the first table. Its row here stays last, so a new widget kind goes
// above it.
const std::array AFTER_FRAME_METHODS{
    SystemStep{"(none)", &object_modules_nothing},
    SystemStep{"region::install", &region::install},
    SystemStep{"statusbar::install", &statusbar::install},
    SystemStep{"button::install", &button::install},
    SystemStep{"editbox::methods::install", &editbox::methods::install},
    SystemStep{"region_map::install", &region_map::install},
};

}  // namespace

// The arrays have static storage, so a span can be kept for the program's whole run. Its size
// counts the sentinel row: this one holds two entries for one real step.
std::span<const SystemStep> before_frame_methods() { return BEFORE_FRAME_METHODS; }
std::span<const MethodInstaller> frame_method_installers() { return FRAME_METHOD_INSTALLERS; }
std::span<const SystemStep> after_frame_methods() { return AFTER_FRAME_METHODS; }

}  // namespace quarnel_ui::script::object::modules
