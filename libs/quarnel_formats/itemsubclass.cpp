/*
 * Joins two tables into one catalog that answers questions about a (class, subclass) pair or about
 * a bit mask of subclasses. from_tables fills a list of pairs in file order, walked when a class
 * or mask is given, and maps keyed by pair for single lookups. An unknown pair is not an error: it
 * gives null, zero, false or an empty optional. requirement_name and requirement_display_name look
 * for an exact entry in the mask table before they turn to the names of single subclasses.
 */
#include "quarnel_formats/itemsubclass.hpp"

namespace quarnel_formats::itemsubclass {

table::Schema item_sub_class_schema() {
    using FT = table::FieldType;
    table::Schema s("ItemSubClass");
    s.add_field("Class", FT::U32)
        .add_field("SubClass", FT::U32)
        .add_field("PrerequisiteProficiency", FT::I32)
        .add_field("PostrequisiteProficiency", FT::I32)
        .add_field("Flags", FT::U32)
        .add_field("DisplayFlags", FT::U32)
        .add_field("WeaponParrySeq", FT::U32)
        .add_field("WeaponReadySeq", FT::U32)
        .add_field("WeaponAttackSeq", FT::U32)
        .add_field("WeaponSwingSize", FT::U32);
    // Ten fields precede this run, so DisplayName starts at column 10, its flags are column 18 and
    // VerboseName starts at column 19, as from_tables expects.
    table::add_run(s, "DisplayName", 8, FT::String);
    s.add_field("DisplayNameFlags", FT::U32);
    table::add_run(s, "VerboseName", 8, FT::String);
    s.add_field("VerboseNameFlags", FT::U32);
    return s;
}

table::Schema item_sub_class_mask_schema() {
    table::Schema s("ItemSubClassMask");
    s.add_field("ClassID", table::FieldType::U32).add_field("Mask", table::FieldType::U32);
    table::add_run(s, "Name", 8, table::FieldType::String);
    s.add_field("NameFlags", table::FieldType::U32);
    return s;
}

ItemSubClassCatalog ItemSubClassCatalog::from_tables(const table::RecordSet& subclasses,
                                                     const table::RecordSet& masks) {
    ItemSubClassCatalog c;
    for (const auto r : masks.records()) {
        auto cls = table::integer(r, 0);
        auto mask = table::integer(r, 1);
        auto name = dbc::str_at(masks, r, 2);
        // An entry needs all three cells, since its class and mask are the search key and its name
        // is the answer.
        if (cls && mask && name) c.masks_.push_back({*cls, *mask, std::move(*name)});
    }
    c.pairs_.reserve(subclasses.size());
    for (const auto r : subclasses.records()) {
        if (r.size() < 2) continue;
        auto cls = table::integer(r, 0);
        auto sub = table::integer(r, 1);
        if (!cls || !sub) continue;
        const ClassPair key{*cls, *sub};
        // A repeated pair is appended again here, while in the maps the later row overwrites the
        // earlier one.
        c.pairs_.push_back(key);
        // The proficiencies get -1 as their fallback, not 0, because proficiency_alt reads -1 as
        // "none" and returns 0 as a real value.
        c.infos_.insert_or_assign(key, ItemSubClassInfo{table::i32(r, 2, -1), table::i32(r, 3, -1), table::u32(r, 4),
                                                        table::u32(r, 5), table::u32(r, 9)});
        auto display = dbc::str_at(subclasses, r, 10);
        auto verbose = dbc::str_at(subclasses, r, 19);
        // The verbose name wins, and the display name stands in when there is none.
        if (verbose) {
            c.names_.insert_or_assign(key, std::move(*verbose));
        } else if (display) {
            // Copied, not moved, because the display name is still needed for display_names_
            // below.
            c.names_.insert_or_assign(key, *display);
        }
        if (display) c.display_names_.insert_or_assign(key, std::move(*display));
    }
    return c;
}

const ItemSubClassInfo* ItemSubClassCatalog::info(uint32_t cls, uint32_t sub) const {
    auto it = infos_.find({cls, sub});
    return it == infos_.end() ? nullptr : &it->second;
}

bool ItemSubClassCatalog::hides_name(uint32_t cls, uint32_t sub) const {
    const auto* i = info(cls, sub);
    // Only bit 0 counts: display flags 5 (binary 101) give true, 4 gives false.
    return i != nullptr && (i->display_flags & 1u) != 0;
}

// A result of 0 can mean either that no flag is set or that the pair is unknown.
uint32_t ItemSubClassCatalog::display_flags(uint32_t cls, uint32_t sub) const {
    const auto* i = info(cls, sub);
    return i ? i->display_flags : 0;
}

uint32_t ItemSubClassCatalog::flags(uint32_t cls, uint32_t sub) const {
    const auto* i = info(cls, sub);
    return i ? i->flags : 0;
}

const std::string* ItemSubClassCatalog::display_name(uint32_t cls, uint32_t sub) const {
    auto it = display_names_.find({cls, sub});
    return it == display_names_.end() ? nullptr : &it->second;
}

const std::string* ItemSubClassCatalog::name(uint32_t cls, uint32_t sub) const {
    auto it = names_.find({cls, sub});
    return it == names_.end() ? nullptr : &it->second;
}

// Scans the whole pair list, so the result keeps file order.
std::vector<uint32_t> ItemSubClassCatalog::subclasses_of(uint32_t cls) const {
    std::vector<uint32_t> out;
    for (const auto& [c, s] : pairs_) {
        if (c == cls) out.push_back(s);
    }
    return out;
}

std::optional<uint32_t> ItemSubClassCatalog::proficiency_alt(uint32_t cls, uint32_t sub) const {
    const auto* i = info(cls, sub);
    if (i == nullptr) return std::nullopt;
    // The prerequisite takes precedence: stored values 3 and 7 give 3, while -1 and 7 give 7. The
    // test has to come before the cast, which would turn -1 into 4294967295.
    if (i->prerequisite_proficiency != -1) return static_cast<uint32_t>(i->prerequisite_proficiency);
    if (i->postrequisite_proficiency != -1) return static_cast<uint32_t>(i->postrequisite_proficiency);
    return std::nullopt;
}

std::optional<uint32_t> ItemSubClassCatalog::weapon_swing_size(uint32_t cls, uint32_t sub) const {
    const auto* i = info(cls, sub);
    // Empty means an unknown pair; a stored size of 0 is still returned as 0.
    return i ? std::optional(i->swing_size) : std::nullopt;
}

const SubClassMask* ItemSubClassCatalog::exact_mask(uint32_t cls, uint32_t mask) const {
    for (const auto& m : masks_) {
        // The whole mask must be equal, not just overlap: an entry for mask 6 does not answer a
        // query for mask 2. The first match in file order wins.
        if (m.item_class == cls && m.mask == mask) return &m;
    }
    return nullptr;
}

namespace {
// Bit n of the mask selects subclass n, so mask 5 selects 0 and 2. The bound is tested first
// because shifting a 32-bit value by 32 or more is undefined.
bool selects(uint32_t mask, uint32_t sub) { return sub <= 31 && ((mask >> sub) & 1u); }
}  // namespace

std::vector<std::string> ItemSubClassCatalog::requirement_names(uint32_t cls, uint32_t mask) const {
    std::vector<std::string> out;
    for (const auto& [c, s] : pairs_) {
        if (c != cls || !selects(mask, s)) continue;
        if (const std::string* n = name(c, s)) out.push_back(*n);
    }
    return out;
}

std::optional<std::string> ItemSubClassCatalog::requirement_name(uint32_t cls, uint32_t mask) const {
    if (const auto* m = exact_mask(cls, mask)) return m->name;
    // With no exact entry the selected names are joined in pair order: mask 5, with subclass 0
    // named "A" and 2 named "B", gives "A, B".
    auto names = requirement_names(cls, mask);
    if (names.empty()) return std::nullopt;
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) joined += ", ";
        joined += names[i];
    }
    return joined;
}

std::optional<std::string> ItemSubClassCatalog::requirement_display_name(uint32_t cls, uint32_t mask) const {
    if (const auto* m = exact_mask(cls, mask)) return m->name;
    // Unlike requirement_name, this stops at the first selected pair that has a display name, so a
    // mask of several subclasses still yields a single name.
    for (const auto& [c, s] : pairs_) {
        if (c != cls || !selects(mask, s)) continue;
        if (const std::string* n = display_name(c, s)) return *n;
    }
    return std::nullopt;
}

engine::Result<ItemSubClassCatalog> load_item_sub_classes(const chain::Chain& chain) {
    constexpr std::string_view sub_path = "DBFilesClient\\ItemSubClass.dbc";
    auto subclasses =
        table::load(chain, sub_path, "reading " + std::string(sub_path), item_sub_class_schema(), "ItemSubClass");
    // Both tables are required: a failure here returns before the mask table is read, and a
    // failure there discards the subclasses already loaded.
    if (!subclasses) return std::unexpected(std::move(subclasses.error()));
    constexpr std::string_view mask_path = "DBFilesClient\\ItemSubClassMask.dbc";
    auto masks = table::load(chain, mask_path, "reading " + std::string(mask_path), item_sub_class_mask_schema(),
                             "ItemSubClassMask");
    if (!masks) return std::unexpected(std::move(masks.error()));
    return ItemSubClassCatalog::from_tables(*subclasses, *masks);
}

}  // namespace quarnel_formats::itemsubclass
