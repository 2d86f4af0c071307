// The quest log's header names (zone and quest-sort names) as a resource; absent when the tables
// could not be read. The spell tooltips name the hearth's area through it as well.
#pragma once

#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_app::ui_quest {

struct QuestHeaderNamesRes {
    quarnel_formats::quest_headers::QuestHeaderNames names;
};

}  // namespace quarnel_app::ui_quest
