// The item subclass table as a resource: names, proficiencies, flags and weapon swing sizes of
// every item class and subclass. Present only when the table could be read.
#pragma once

#include "quarnel_formats/itemsubclass.hpp"

namespace quarnel_app::items {

struct ItemSubClasses {
    quarnel_formats::itemsubclass::ItemSubClassCatalog catalog;
};

}  // namespace quarnel_app::items
