// Labels name schedules and system sets. They compare by text; texts made at run time (state
// schedules such as OnEnter) are interned so a Label can keep a plain view.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace engine::frozen {

struct Label {
    std::string_view name;
    auto operator<=>(const Label& o) const { return name <=> o.name; }
    bool operator==(const Label& o) const { return name == o.name; }
    // A label whose text outlives every use: the text is copied into a process-wide table once.
    static Label intern(std::string text);
};
using ScheduleLabel = Label;
using SetLabel = Label;

inline constexpr ScheduleLabel Startup{"Startup"}, PostStartup{"PostStartup"},
    StateTransition{"StateTransition"}, First{"First"}, PreUpdate{"PreUpdate"}, Update{"Update"},
    PostUpdate{"PostUpdate"}, Last{"Last"}, ExtractSchedule{"Extract"}, RenderStartup{"RenderStartup"},
    Render{"Render"};

}  // namespace engine::frozen
