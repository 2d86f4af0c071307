/*
 * Finds a class's row by a linear scan of the constexpr table, so the returned pointers stay valid
 * for good; a run below level 5 or without a class gets null.
 */
#include "quarnel_app/skarrow/mobility.hpp"

#include "quarnel_app/skarrow/run.hpp"

namespace quarnel_app::skarrow {

namespace mobility {

const MobilityDef* for_class(std::uint8_t class_id) {
    for (const auto& row : MOBILITY)
        if (row.class_id == class_id) return &row.def;
    return nullptr;
}

}  // namespace mobility

const MobilityDef* Run::mobility() const {
    if (level < mobility::kFromLevel || class_ == nullptr) return nullptr;
    return mobility::for_class(class_->class_id);
}

}  // namespace quarnel_app::skarrow
