// ItemSubClass.dbc and ItemSubClassMask.dbc: per item class and subclass the names shown in
// tooltips and panels, the proficiency a subclass requires, its flags and weapon swing size, and
// the names of subclass masks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::itemsubclass {

// The numeric part of one subclass row. Names are held apart from it, since a row may lack them
// and still be a known pair.
struct ItemSubClassInfo {
    // In both proficiency fields -1 means that none is given.
    int32_t prerequisite_proficiency = -1;
    int32_t postrequisite_proficiency = -1;
    uint32_t flags = 0;
    uint32_t display_flags = 0;
    uint32_t swing_size = 0;
    bool operator==(const ItemSubClassInfo&) const = default;
};

// A name for a whole combination of subclasses within one class; mask 6, for example, stands for
// subclasses 1 and 2 together.
struct SubClassMask {
    uint32_t item_class = 0;
    uint32_t mask = 0;
    std::string name;
    bool operator==(const SubClassMask&) const = default;
};

using ClassPair = std::pair<uint32_t, uint32_t>;

// Filled by from_tables and only read through its other public methods. The pointers and
// references it returns refer to its own containers, so they must not be used after the catalog is
// gone.
class ItemSubClassCatalog {
public:
    static ItemSubClassCatalog from_tables(const table::RecordSet& subclasses, const table::RecordSet& masks);

    [[nodiscard]] bool hides_name(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] uint32_t display_flags(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] uint32_t flags(uint32_t cls, uint32_t sub) const;
    // Null when the row had no display string, even if name() finds a verbose one.
    [[nodiscard]] const std::string* display_name(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] const std::string* name(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] std::vector<uint32_t> subclasses_of(uint32_t cls) const;
    [[nodiscard]] std::optional<uint32_t> proficiency_alt(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] std::optional<uint32_t> weapon_swing_size(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] std::optional<std::string> requirement_name(uint32_t cls, uint32_t mask) const;
    [[nodiscard]] std::optional<std::string> requirement_display_name(uint32_t cls, uint32_t mask) const;
    // The subclass names a mask selects (pairs without a name passed over), in pair order.
    [[nodiscard]] std::vector<std::string> requirement_names(uint32_t cls, uint32_t mask) const;

    [[nodiscard]] const std::vector<ClassPair>& pairs() const { return pairs_; }
    [[nodiscard]] const std::vector<SubClassMask>& masks() const { return masks_; }
    // Counts distinct pairs, so it can be smaller than pairs().size() when the table repeats one.
    [[nodiscard]] size_t size() const { return infos_.size(); }

private:
    // Null for an unknown pair; the flag, proficiency and swing size queries all go through it and
    // choose their own result for that case.
    [[nodiscard]] const ItemSubClassInfo* info(uint32_t cls, uint32_t sub) const;
    [[nodiscard]] const SubClassMask* exact_mask(uint32_t cls, uint32_t mask) const;

    // Keeps the table's row order, which the maps below cannot supply because they sort by key.
    std::vector<ClassPair> pairs_;
    std::vector<SubClassMask> masks_;
    std::map<ClassPair, ItemSubClassInfo> infos_;
    std::map<ClassPair, std::string> names_;
    std::map<ClassPair, std::string> display_names_;
};

table::Schema item_sub_class_schema();
table::Schema item_sub_class_mask_schema();
engine::Result<ItemSubClassCatalog> load_item_sub_classes(const chain::Chain& chain);

}  // namespace quarnel_formats::itemsubclass
