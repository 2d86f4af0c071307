#include "quarnel_ui/script/object/modules.hpp"

#include <array>

#include "quarnel_ui/script/object/events.hpp"
#include "quarnel_ui/script/object/handlers.hpp"

// Each module's header is included here with its line in the list.
#include "quarnel_ui/script/object/movable.hpp"

namespace quarnel_ui::script::object::modules {

namespace {

// An empty list still needs an element type; the sentinel rows are skipped by the installer.
Step object_modules_nothing(lua_State*) { return {}; }
Step object_modules_no_methods(lua_State*, int) { return {}; }

const std::array BEFORE_FRAME_METHODS{
    SystemStep{"(none)", &object_modules_nothing},
};

const std::array FRAME_METHOD_INSTALLERS{
    MethodInstaller{"(none)", &object_modules_no_methods},
    MethodInstaller{"events_regions::install_event_methods", &events_regions::install_event_methods},
    MethodInstaller{"events_regions::install_handler_methods", &events_regions::install_handler_methods},
    MethodInstaller{"events_regions::install_drag_methods", &events_regions::install_drag_methods},
    MethodInstaller{"movable::install", &movable::install},
};

const std::array AFTER_FRAME_METHODS{
    SystemStep{"(none)", &object_modules_nothing},
};

}  // namespace

std::span<const SystemStep> before_frame_methods() { return BEFORE_FRAME_METHODS; }
std::span<const MethodInstaller> frame_method_installers() { return FRAME_METHOD_INSTALLERS; }
std::span<const SystemStep> after_frame_methods() { return AFTER_FRAME_METHODS; }

}  // namespace quarnel_ui::script::object::modules
