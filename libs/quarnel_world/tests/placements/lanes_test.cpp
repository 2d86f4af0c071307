// The lane of a model part: one row per reason label, the offers, and shared geometry.
#include <gtest/gtest.h>

#include "quarnel_world/placements/lanes.hpp"

namespace {

using namespace quarnel_world::placements;

// Builds a site whose part_groups holds the given number of zero entries; the WMO rows below
// depend on how many there are, not on their values. The kind is a raw number, so a row can also
// pass values such as 700 or 65534, which the table expects to be treated like kProp.
GxSite site(uint16_t kind, size_t groups = 0) {
    GxSite s;
    s.kind = kind;
    s.part_groups.assign(groups, 0);
    return s;
}

TEST(PlacementLanes, EveryReasonLabelAndEveryOffer) {
    const PartFacts plain{};  // index 0, M2, still, opaque, small
    auto with = [](auto edit) {
        PartFacts p{};
        edit(p);
        return p;
    };
    // Each row edits as few facts as it can, so its label points to one rule. Where two facts are
    // set, the row also pins which of them decides: a big doodad with a probe slot is still
    // "interior-prop".
    struct Case {
        const char* name;
        PartFacts part;
        GxSite site;
        bool gx_on = true, fade_lane = true;
        std::optional<std::string> label;  // none: offered to the static-geometry pass
        bool prop_fader = false;
    };
    const auto big = with([](PartFacts& p) { p.big = true; });
    const auto wmo = with([](PartFacts& p) { p.wmo_model = true; p.big = true; });
    // Group bounds are strict: with two groups, part index 1 is offered and index 2 gets
    // "wmo-no-group". The fade lane matters only to small doodads, since a big one is offered with
    // the lane off. A small prop is offered once it is pinned, and otherwise gets
    // "exterior-fader-prop".
    const Case cases[] = {
        {"no site", plain, site(GxSite::kNone), true, true, "gx-off"},
        {"pass off", big, site(GxSite::kDoodad), false, true, "gx-off"},
        {"shared", with([](PartFacts& p) { p.shared = true; }), site(GxSite::kDoodad), true, true, "shared-geometry"},
        {"doodad wmo", wmo, site(GxSite::kDoodad), true, true, "doodad-site-wmo"},
        {"doodad anim", with([](PartFacts& p) { p.animated = true; }), site(GxSite::kDoodad), true, true, "no-merge-anim"},
        {"doodad transparent", with([](PartFacts& p) { p.opaque = false; }), site(GxSite::kDoodad), true, true,
         "no-merge-transparent"},
        {"doodad probe", with([](PartFacts& p) { p.probe_slot = true; p.big = true; }), site(GxSite::kDoodad), true, true,
         "interior-prop"},
        {"doodad small, fade lane off", plain, site(GxSite::kDoodad), true, false, "fader-lane-off"},
        {"doodad small, fade lane on", plain, site(GxSite::kDoodad), true, true, std::nullopt},
        {"doodad big, fade lane off", big, site(GxSite::kDoodad), true, false, std::nullopt},
        {"wmo site m2", big, site(GxSite::kWmo, 1), true, true, "wmo-site-m2"},
        {"wmo anim", with([](PartFacts& p) { p.wmo_model = true; p.animated = true; }), site(GxSite::kWmo, 1), true, true,
         "wmo-no-merge-anim"},
        {"wmo transparent", with([](PartFacts& p) { p.wmo_model = true; p.opaque = false; }), site(GxSite::kWmo, 1), true,
         true, "wmo-no-merge-transparent"},
        {"wmo index at the group count", with([](PartFacts& p) { p.wmo_model = true; p.index = 2; }), site(GxSite::kWmo, 2),
         true, true, "wmo-no-group"},
        {"wmo grouped part", with([](PartFacts& p) { p.wmo_model = true; p.index = 1; }), site(GxSite::kWmo, 2), true, true,
         std::nullopt},
        {"prop wmo", wmo, site(GxSite::kProp), true, true, "prop-site-wmo"},
        {"prop anim", with([](PartFacts& p) { p.animated = true; }), site(700), true, true, "prop-no-merge-anim"},
        {"prop transparent", with([](PartFacts& p) { p.opaque = false; }), site(GxSite::kProp), true, true,
         "prop-no-merge-transparent"},
        {"prop small exterior", plain, site(GxSite::kProp), true, true, "exterior-fader-prop", true},
        {"prop small pinned", with([](PartFacts& p) { p.pinned = true; p.probe_slot = true; }), site(GxSite::kProp), true,
         true, std::nullopt},
        {"prop big", big, site(65534), true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Starts false for each row, so a true can only come from this call; the table expects it
        // solely for the small exterior prop.
        bool fader = false;
        const auto got = lane_label(c.part, c.site, c.gx_on, c.fade_lane, &fader);
        // Both sides become optional strings, so labels compare by text, and a part that is
        // offered must give no label at all.
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.label) << c.name;
        EXPECT_EQ(fader, c.prop_fader) << c.name;
    }
}

TEST(PlacementLanes, SharedGeometryNeedsTwoEqualIds) {
    const std::vector<std::optional<uint16_t>> ids{3, std::nullopt, 4, 3, std::nullopt, 5};
    // The id 3 stands at positions 0 and 3, so both are marked shared. The two parts without an id
    // do not count as equal to each other, and 4 and 5 occur once.
    EXPECT_EQ(shared_geometry(ids), (std::vector<bool>{true, false, false, true, false, false}));
    EXPECT_TRUE(shared_geometry({}).empty());
}

}  // namespace
