// The user-placed frame records the host saves in the per-character layout file: which frames are
// listed, their anchors by frame name, their set size, the order by name, and the change flag.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/user_placed.hpp"
#include "object_fixture.hpp"

namespace quarnel_ui::script::layout_cache {
namespace {

using testing::ObjectHost;

// The order of the host is kept as it is, so comparing the result checks the order as well as the
// choice of frames.
std::vector<std::string> listed_names(const UiScript& host) {
    std::vector<std::string> names;
    for (const FrameLayout& record : host.user_placed_layouts()) names.push_back(record.name);
    return names;
}

TEST(UserPlacedLayouts, RecordsCarryNamedPointsAndTheSetSize) {
    ObjectHost host;
    // The first point passes nil as the relative frame and the second a named frame. The sizes and
    // offsets are exact in a float, so they can be compared with plain equality.
    ASSERT_EQ(host.all(R"(
        Anchor = CreateFrame('Frame', 'Anchor')
        W = CreateFrame('Frame', 'Window')
        W:SetMovable(true) W:SetUserPlaced(true)
        W:SetWidth(120.5) W:SetHeight(80)
        W:SetPoint('TOPLEFT', nil, 'TOPLEFT', 15, -30.25)
        W:SetPoint('BOTTOMRIGHT', Anchor, 'CENTER', -1, 2)
    )"),
              "");
    const std::vector<FrameLayout> records = host.host.user_placed_layouts();
    ASSERT_EQ(records.size(), 1u);
    const FrameLayout& window = records[0];
    EXPECT_EQ(window.name, "Window");
    EXPECT_EQ(window.size, (std::pair<float, float>{120.5f, 80.0f}));
    ASSERT_EQ(window.points.size(), 2u);
    // No relative frame is recorded as nullopt, while the second point carries the frame's name,
    // which still has a meaning when the layout is read in another session.
    EXPECT_EQ(window.points[0], (LayoutPoint{"TOPLEFT", "TOPLEFT", std::nullopt, 15.0f, -30.25f}));
    EXPECT_EQ(window.points[1], (LayoutPoint{"BOTTOMRIGHT", "CENTER", std::string("Anchor"), -1.0f, 2.0f}));
}

TEST(UserPlacedLayouts, WhoIsListedAndInWhichOrder) {
    ObjectHost host;
    // The frames are created out of name order, so creation order cannot pass for the sorted one.
    // Each helper frame starts with a CENTER point that can be saved, and the region and nameless
    // cases add a TOP point that cannot: one such point drops the whole frame, not just the point.
    // The expected non-ASCII name is split into two literals because the hex escape would
    // otherwise take the "b" and "e" of "ber" as further digits.
    ASSERT_EQ(host.all(R"(
        local function placed(name, parent)
            local f = CreateFrame('Frame', name, parent)
            f:SetResizable(true) f:SetUserPlaced(true) f:SetWidth(10) f:SetHeight(10)
            f:SetPoint('CENTER', nil, 'CENTER', 0, 0)
            return f
        end
        E = placed('\195\156ber') AB = placed('AB') A = placed('A') B = placed('B') Z = placed('Z') U = placed('Unanchored')
        U:ClearAllPoints()
        -- User placed, then neither movable nor resizable any more: not listed.
        Z:SetResizable(false)
        -- Anchored to a region, or to a frame without a name: left out entirely.
        Tex = A:CreateTexture() R = placed('RegionAnchored') R:SetPoint('TOP', Tex, 'BOTTOM', 0, 0)
        Anon = CreateFrame('Frame') N = placed('NamelessAnchored') N:SetPoint('TOP', Anon, 'BOTTOM', 0, 0)
        -- Anchored to a frame that is gone by now.
        Gone = CreateFrame('Frame', 'Gone') V = placed('VanishedAnchored') V:SetPoint('TOP', Gone, 'BOTTOM', 0, 0)
        -- Not user placed at all.
        M = CreateFrame('Frame', 'Movable') M:SetMovable(true) M:SetPoint('CENTER', nil, 'CENTER', 0, 0)
    )"),
              "");
    {
        // The frame is destroyed in the arena itself, so "VanishedAnchored" keeps a point whose
        // target no longer exists, and it is left out of the list. The block ends the model handle
        // before the host is asked for its records.
        auto model = host.model();
        const auto gone = model->arena.lookup("Gone");
        ASSERT_TRUE(gone.has_value());
        model->arena.destroy(*gone);
    }
    // Bytes compare unsigned: a name starting with a byte above 0x7F comes after every ASCII one.
    EXPECT_EQ(listed_names(host.host), (std::vector<std::string>{"A", "AB", "B", "Unanchored", "\xC3\x9C" "ber"}));

    // A frame without any anchor is kept with no points.
    for (const FrameLayout& record : host.host.user_placed_layouts()) {
        // The list compared above already proves that this name is present, so the check cannot be
        // skipped unnoticed.
        if (record.name == "Unanchored") {
            EXPECT_TRUE(record.points.empty());
        }
    }
}

TEST(UserPlacedLayouts, SavedPointConvertsTargetsAndRefusesUnknownPoints) {
    ObjectHost host;
    ASSERT_EQ(host.all("Named = CreateFrame('Frame', 'Named') Anon = CreateFrame('Frame') T = Named:CreateTexture()"), "");
    auto model = host.model();
    // Anchors refer to their target by script id, not by arena handle, so the handle found by name
    // is converted first.
    const ids::ScriptId named = model->frame_id(*model->arena.lookup("Named"));
    struct Case {
        // The fields are the target id, the two offsets, the point and the relative point.
        layout::Anchor anchor;
        std::optional<LayoutPoint> expected;
    };
    // Target 0 means no relative frame and is saved as nullopt. Points are numbered from 0 for
    // TOPLEFT to 8 for BOTTOMRIGHT, with 4 for CENTER, so 9 is refused in either position. An id
    // that belongs to nothing is refused too.
    const Case cases[] = {
        {{0, 1, 2, 8, 0}, LayoutPoint{"BOTTOMRIGHT", "TOPLEFT", std::nullopt, 1, 2}},
        {{named, -3, 4, 4, 6}, LayoutPoint{"CENTER", "BOTTOMLEFT", std::string("Named"), -3, 4}},
        {{named, 0, 0, 9, 0}, std::nullopt},
        {{0, 0, 0, 0, 9}, std::nullopt},
        {{999'999, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(saved_point(*model, c.anchor), c.expected) << c.anchor.target;
    // Every region id and the unnamed frame's id fail.
    for (const auto& [region, id] : model->region_ids) EXPECT_EQ(saved_point(*model, {id, 0, 0, 0, 0}), std::nullopt);
    // This runs over every frame in the model, not just the two made here: an anchor can be saved
    // exactly when its target frame still exists and has a name.
    for (const auto& [frame, id] : model->frame_ids) {
        const bool has_name = model->arena.frame(frame) && model->arena.frame(frame)->name.has_value();
        EXPECT_EQ(saved_point(*model, {id, 0, 0, 0, 0}).has_value(), has_name);
    }
}

TEST(UserPlacedLayouts, ChangeFlagIsTakenOnce) {
    ObjectHost host;
    ASSERT_EQ(host.all("P = CreateFrame('Frame', 'Panel') P:SetMovable(true) P:SetPoint('CENTER', nil, 'CENTER', 0, 0)"), "");
    // Making the frame movable and anchoring it from a script does not raise the flag.
    EXPECT_FALSE(host.host.take_user_placed_change());
    // Starting and stopping a move raises the flag even though no pointer moved in between. It
    // also marks the frame as user placed, since "Panel" is listed below without a call to
    // SetUserPlaced.
    ASSERT_EQ(host.all("P:StartMoving() P:StopMovingOrSizing()"), "");
    EXPECT_TRUE(host.host.take_user_placed_change());
    // The first call cleared the flag, so one change leads to one save.
    EXPECT_FALSE(host.host.take_user_placed_change());
    EXPECT_EQ(listed_names(host.host), (std::vector<std::string>{"Panel"}));
}

}  // namespace
}  // namespace quarnel_ui::script::layout_cache
