// The mouse-over tooltip: a hovered unit's view under "mouseover" with one tooltip build per new
// subject, game objects with their template's name and lock lines (the template asked for once and
// shown when it arrives), corpses named after their owner, the fade when the pointer leaves, and the
// pointer's place in interface units.
#include "quarnel_app/interface/ui_tooltip/mouseover.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_app::ui_tooltip {
namespace {

namespace qnet = ::quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;
using K = qnet::ClientCommandKind;
using target::lock::GoLockFacts;
using target::lock::LockSlot;
using target::lock::LockSlots;
using target::lock::LockVerdict;

constexpr uint64_t kMe = 0x10;
// The template entry sits above the low 24 bits: shifting kWolf right by 24 gives 0xF130000123,
// whose low 24 bits are 0x123. kChest and kBanner give 0x200 and 0x300 in the same way, and these
// must match the ids under which records and templates are added.
constexpr uint64_t kWolf = 0xF130000123000001ull;    // creature entry 0x123
constexpr uint64_t kChest = 0xF110000200000003ull;   // game-object template entry 0x200
constexpr uint64_t kBanner = 0xF110000300000004ull;  // template entry 0x300, a tooltip at the pointer
constexpr uint64_t kCorpse = 0xF000000000000005ull;
constexpr uint64_t kOwner = 0x22;

// Fields 0 and 1 are the two halves of the guid. 0x123 is also the key under which HoverWorld
// caches the name "Mangy Wolf", so changing one without the other loses the tooltip's first line.
Pairs wolf_pairs(uint32_t health, uint32_t level) {
    return {{0, uint32_t(kWolf)}, {1, uint32_t(kWolf >> 32)}, {2, 0x09}, {3, 0x123}, {22, health}, {28, 100}, {34, level}};
}
// A game object of a type (field 21) with its flags (9) and state (14).
Pairs object_pairs(uint64_t guid, uint32_t type, uint32_t flags, uint32_t state) {
    return {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {9, flags}, {14, state}, {21, type}};
}
// A corpse of its owner (fields 6-7) with its bones flag (35) and lootable flag (36).
Pairs corpse_pairs(bool bones, bool lootable) {
    // Field 0 takes just the low half of the corpse's guid. The tests still find the corpse by its
    // full guid, because put() files the entity under the guid it is passed and not under the one
    // in the fields.
    return {{0, uint32_t(kCorpse)}, {6, uint32_t(kOwner)}, {7, 0}, {35, bones ? 1u : 0u}, {36, lootable ? 1u : 0u}};
}

// Runs the real tooltip system against a small world: a test writes objects with put(), points at
// one with a hover call, which is one frame, then reads the result back from the Lua interface,
// the tapped events or the command channel.
struct HoverWorld {
    engine::World w;
    // The sender goes into the world as NetCommands, while the receiver stays here so that sent()
    // can read what the system asked the server for.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::SystemId drive;

    HoverWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<names::NameCache>();
        w.init_resource<go_templates::GameObjectTemplates>();
        w.init_resource<items::Items>();
        w.init_resource<target::Hovered>();
        w.init_resource<target::HoveredObject>();
        w.insert_resource(ui_script::UiScaleCvar{1.0f});
        // The creature's name is cached up front, so hovering the wolf can build its tooltip in
        // the first frame without waiting for an answer.
        names::CreatureRecord record;
        record.name = "Mangy Wolf";
        w.res_mut<names::NameCache>()->insert_creature(0x123, record);
        put(kMe, {{0, uint32_t(kMe)}, {2, 0x19}, {34, 12}, {36, 0x0102}});
        // The player must already be in the index here, since the result of find() is dereferenced
        // without a check; the put() above guarantees that.
        w.insert(*w.res<qnet::GuidIndex>()->find(kMe), qnet::SelfPlayer{});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The tap has to be on before the first hover, because unit_builds() counts the
        // UPDATE_MOUSEOVER_UNIT events it records. It is set before the interface is moved into
        // the world.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
        // The handler on OnTooltipSetDefaultAnchor raises Builds each time a tooltip is placed at
        // the default anchor. A tooltip pinned at the pointer leaves Builds alone, which the
        // banner test relies on.
        lua(R"(
            CreateFrame("Frame", "UIParent")
            CreateFrame("GameTooltip", "GameTooltip", UIParent)
            TOOLTIP_UNIT_LEVEL = "Level %s"
            CORPSE_TOOLTIP = "Corpse of %s"
            LOCKED = "Locked"
            Builds = 0
            GameTooltip:SetScript("OnTooltipSetDefaultAnchor", function() Builds = Builds + 1 end)
        )");
        drive = w.register_system("drive_mouseover_tooltip", &drive_mouseover_tooltip);
    }
    // Looked up on each call instead of kept as a member, because a test may install a second
    // interface and later calls must reach that one.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    void lua(std::string_view code) {
        const auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    }
    // A failing expression comes back as text starting with "error: ", so the comparison in the
    // test fails and prints the Lua message.
    std::string eval(std::string_view expression) {
        auto text = vm().eval_string(expression);
        return text ? *text : "error: " + text.error().message;
    }
    // A known guid keeps its entity and has its whole field set replaced, which is how tests play
    // a server update; fields left out of the new pairs do not carry over. An unknown guid spawns
    // an entity and enters it in the index.
    engine::Entity put(uint64_t guid, const Pairs& pairs) {
        auto& index = *w.res_mut<qnet::GuidIndex>();
        if (const auto e = index.find(guid)) {
            w.get_mut<qnet::ObjectStore>(*e)->fields = qnet::ObjectFields::from_pairs(pairs);
            return *e;
        }
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)});
        index.map[guid] = e;
        return e;
    }
    // The guid must have been given to put() first, as the result is dereferenced unchecked.
    engine::Entity entity(uint64_t guid) { return *w.res<qnet::GuidIndex>()->find(guid); }
    // Both resources are overwritten before the system runs, so nothing hovered in an earlier
    // frame is left over; without an object argument the hovered object is reset to its default.
    // One call stands for one frame.
    void hover(target::Hovered hovered, target::HoveredObject object = {}) {
        *w.res_mut<target::Hovered>() = hovered;
        *w.res_mut<target::HoveredObject>() = object;
        ASSERT_TRUE(w.run_system(drive));
    }
    void hover_unit(uint64_t guid, float distance = 5) {
        hover(target::Hovered{guid, std::nullopt, entity(guid), std::nullopt, distance});
    }
    // The unit and corpse slots are empty and their distance is kNoHit, so the object has no rival
    // in this frame.
    void hover_object(uint64_t guid, float distance = 5) {
        hover(target::Hovered{std::nullopt, std::nullopt, std::nullopt, std::nullopt, target::kNoHit},
              target::HoveredObject{guid, entity(guid), distance});
    }
    // A corpse travels in the same Hovered struct as a unit, but in its second and fourth members;
    // the unit's guid and entity stay empty.
    void hover_corpse() { hover(target::Hovered{std::nullopt, kCorpse, std::nullopt, entity(kCorpse), 5}); }
    void hover_nothing() { hover(target::Hovered{std::nullopt, std::nullopt, std::nullopt, std::nullopt, target::kNoHit}); }

    // The tooltip's lines joined by "|".
    std::string lines() {
        // Reads the font strings by their global names, GameTooltipTextLeft1 and upwards, for as
        // many lines as the tooltip reports. A tooltip without lines gives an empty string, and a
        // line without text adds an empty part.
        return eval("local s = '' for i = 1, GameTooltip:NumLines() do "
                    "s = s .. (i > 1 and '|' or '') .. (_G['GameTooltipTextLeft' .. i]:GetText() or '') end return s");
    }
    int builds() { return std::stoi(eval("return Builds")); }
    // Taking the events empties the tap, so the result counts the builds since the previous call
    // and not since the start. Call it once after the step under test.
    int unit_builds() {
        int n = 0;
        for (const auto& [name, args] : vm().take_tapped_events()) n += name == "UPDATE_MOUSEOVER_UNIT";
        return n;
    }
    // Looks at the widget's own state, since a fading tooltip may still hold its text and lines()
    // would not show the difference. The frame named GameTooltip must exist.
    bool fading() {
        auto model = vm().model_mut();
        const auto handle = model->arena.lookup("GameTooltip");
        return std::get<quarnel_ui::widget::kinds::TooltipState>(model->arena.frame(*handle)->state).fade_started.has_value();
    }
    // Where the tooltip is pinned in interface units; none without an anchor.
    std::optional<glm::vec2> pinned() {
        // Reads the first anchor's offsets straight from the layout inputs, so no layout pass is
        // needed before the check.
        auto model = vm().model_mut();
        const auto handle = model->arena.lookup("GameTooltip");
        const auto& anchors = model->layout_inputs[*handle].anchors;
        if (anchors.empty()) return std::nullopt;
        return glm::vec2{anchors.front().x, anchors.front().y};
    }
    // Drains the channel: commands returned once are not seen by a later call.
    std::vector<K> sent() { return app_test::take_sent_kinds(channel.second); }
    void add_template(uint32_t entry, uint32_t type, std::string name, std::array<int32_t, 24> data = {}) {
        w.res_mut<go_templates::GameObjectTemplates>()->insert(entry, type, std::move(name), data);
    }
};

TEST(MouseoverTooltip, AUnitIsShownOnceAndItsViewFollowsItsHealth) {
    HoverWorld t;
    t.put(kWolf, wolf_pairs(80, 12));
    t.hover_unit(kWolf);
    ASSERT_TRUE(t.vm().unit("mouseover"));
    EXPECT_EQ(t.vm().unit("mouseover")->health, 80u);
    EXPECT_EQ(t.unit_builds(), 1);
    EXPECT_EQ(t.lines(), "Mangy Wolf|Level 12");

    // Damage: the view follows, the tooltip is not built again; nor when only the pointer moves.
    t.put(kWolf, wolf_pairs(40, 12));
    // Health drops from 80 to 40 and the distance grows from 5 to 7 in the same frame, so the zero
    // builds below cover both changes.
    t.hover_unit(kWolf, 7);
    EXPECT_EQ(t.vm().unit("mouseover")->health, 40u);
    EXPECT_EQ(t.unit_builds(), 0);

    // A level-up changes what the tooltip shows: built again.
    t.put(kWolf, wolf_pairs(40, 13));
    t.hover_unit(kWolf);
    EXPECT_EQ(t.unit_builds(), 1);
    EXPECT_EQ(t.lines(), "Mangy Wolf|Level 13");

    // Leaving: "mouseover" cleared, the tooltip fades; later empty frames change nothing.
    t.hover_nothing();
    EXPECT_FALSE(t.vm().unit("mouseover"));
    EXPECT_TRUE(t.fading());
    // The count is taken after the fade has begun; a second empty frame must leave it as it is and
    // must send no further unit event.
    const int anchored = t.builds();
    t.hover_nothing();
    EXPECT_EQ(t.unit_builds(), 0);
    EXPECT_EQ(t.builds(), anchored);

    // A reloaded interface is told again, though the unit did not change.
    t.hover_unit(kWolf);
    EXPECT_EQ(t.unit_builds(), 1);
    // The new interface starts without any frames, strings or handlers, so the tap is switched on
    // again and the two frames are created anew. TOOLTIP_UNIT_LEVEL is not defined here, which is
    // why the check is on the event and the view, not on the text.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    vm->set_event_tap(true);
    ui_script::install_vm(t.w, std::move(*vm));
    t.lua("CreateFrame('Frame', 'UIParent') CreateFrame('GameTooltip', 'GameTooltip', UIParent) Builds = 0");
    // The wolf's fields are the same as in the frame before. The build comes from the interface
    // having been replaced, so remembering the last subject alone would not be enough.
    t.hover_unit(kWolf);
    EXPECT_TRUE(t.vm().unit("mouseover"));
    EXPECT_EQ(t.unit_builds(), 1);
}

TEST(MouseoverTooltip, AStrictlyNearerObjectHidesTheUnit) {
    HoverWorld t;
    t.put(kWolf, wolf_pairs(80, 12));
    t.put(kChest, object_pairs(kChest, 3, 0, 1));
    t.add_template(0x200, 3, "Battered Chest");
    // Fills both hover slots in one frame, which the single-subject helpers cannot do, and leaves
    // just the two distances to vary.
    const auto both = [&](float unit, float object) {
        t.hover(target::Hovered{kWolf, std::nullopt, t.entity(kWolf), std::nullopt, unit},
                target::HoveredObject{kChest, t.entity(kChest), object});
    };
    both(5, 5);  // a tie goes to the unit
    EXPECT_EQ(t.unit_builds(), 1);
    EXPECT_TRUE(t.vm().unit("mouseover"));
    // The unit at 6 now lies behind the object at 5. The "mouseover" view has to go as well as the
    // text, or scripts would still see the wolf while the chest is shown.
    both(6, 5);
    EXPECT_FALSE(t.vm().unit("mouseover"));
    EXPECT_EQ(t.lines(), "Battered Chest");
}

TEST(MouseoverTooltip, AnObjectsTemplateIsAskedOnceAndShownWhenItArrives) {
    HoverWorld t;
    // Flag 0x2 marks the chest as locked and is what brings the "Locked" line below; the chest in
    // the test before has flags 0 and shows its name alone.
    t.put(kChest, object_pairs(kChest, 3, 0x2, 1));
    t.hover_object(kChest);
    t.hover_object(kChest);
    // Two frames on an object with an unknown template give a single query. Asking again in each
    // frame would flood the server while the answer is on its way.
    EXPECT_EQ(t.sent(), std::vector<K>{K::GameObjectQuery});
    EXPECT_EQ(t.builds(), 0);

    t.add_template(0x200, 3, "Battered Chest");
    t.hover_object(kChest);
    EXPECT_EQ(t.builds(), 1);
    // Locked, without a lock the player cannot open: the line is green.
    EXPECT_EQ(t.lines(), "Battered Chest|Locked");
    // Compares the colour channels instead of exact values, so the test holds for any shade in
    // which green outweighs red.
    EXPECT_EQ(t.eval("local r, g = GameTooltipTextLeft2:GetTextColor() return g > r and 'green' or 'red'"), "green");
    t.hover_object(kChest);
    EXPECT_EQ(t.builds(), 1) << "the same object is not built again";

    t.hover_nothing();
    EXPECT_TRUE(t.fading());
}

TEST(MouseoverTooltip, AnObjectAtThePointerIsPlacedThereAndOnlyMovedAfter) {
    HoverWorld t;
    t.put(kBanner, object_pairs(kBanner, 5, 0, 1));
    std::array<int32_t, 24> data{};
    data[0] = 1;  // the floating-tooltip flag of a type-5 template
    t.add_template(0x300, 5, "Guild Banner", data);
    engine::platform::Window window;
    // 2560 by 1440 physical pixels at a scale factor of 2 make a window of 1280 by 720 logical
    // pixels, the size used in the sums below.
    window.physical = {2560, 1440};
    window.scale_factor = 2;
    const engine::Entity win = t.w.spawn(window, engine::platform::PrimaryWindow{});

    // The pointer outside the window and no probe: nothing is built this frame.
    t.hover_object(kBanner);
    EXPECT_EQ(t.lines(), "");

    // 720 logical pixels high at an interface scale of 0.75: 768 / 0.75 units high, k pixels a unit.
    constexpr float k = 720.0f / 768.0f * 0.75f;
    const auto near = [](std::optional<glm::vec2> at, glm::vec2 want) {
        return at && std::abs(at->x - want.x) < 1e-3f && std::abs(at->y - want.y) < 1e-3f;
    };
    *t.w.res_mut<ui_script::UiScaleCvar>() = ui_script::UiScaleCvar{0.75f};
    // The physical point (400, 200) is (200, 100) in logical pixels. Interface y runs upwards from
    // the bottom, so y is 720 - 100 = 620, and the expected pin is about (284.4, 881.8) units.
    t.w.get_mut<engine::platform::Window>(win)->cursor_physical = glm::dvec2{400, 200};
    t.hover_object(kBanner);
    EXPECT_EQ(t.lines(), "Guild Banner");
    EXPECT_EQ(t.builds(), 0) << "placed at the pointer, not at the default anchor";
    EXPECT_TRUE(near(t.pinned(), glm::vec2{200 / k, (720 - 100) / k}));
    // Overwriting the first line leaves a mark: a rebuild would write "Guild Banner" again, so
    // "kept" proves that the next frame just moved the tooltip.
    t.lua("GameTooltipTextLeft1:SetText('kept')");
    t.w.get_mut<engine::platform::Window>(win)->cursor_physical = glm::dvec2{800, 400};
    t.hover_object(kBanner);
    EXPECT_EQ(t.lines(), "kept") << "moved, not rebuilt";
    // Twice the pointer offset gives (400, 200) logical pixels, or about (568.9, 739.6) units. The
    // pin follows although the text was left alone.
    EXPECT_TRUE(near(t.pinned(), glm::vec2{400 / k, (720 - 200) / k}));
}

TEST(MouseoverTooltip, ACorpseNamesItsOwnerUntilItIsBareBones) {
    HoverWorld t;
    t.put(kCorpse, corpse_pairs(false, false));
    t.hover_corpse();
    // The corpse carries its owner's guid but no name, so the first frame can only ask; the line
    // appears once the name cache holds the owner.
    EXPECT_EQ(t.sent(), std::vector<K>{K::NameQuery}) << "the owner's name is asked for";
    EXPECT_EQ(t.lines(), "");

    t.w.res_mut<names::NameCache>()->insert_player(kOwner, "Tharn", names::PlayerTraits{2, 1, 0});
    t.hover_corpse();
    EXPECT_EQ(t.lines(), "Corpse of Tharn");
    t.lua("GameTooltipTextLeft1:SetText('kept')");
    t.hover_corpse();
    EXPECT_EQ(t.lines(), "kept");

    // Bones still lootable keep the line; bones not lootable fade it.
    t.put(kCorpse, corpse_pairs(true, true));
    t.hover_corpse();
    EXPECT_FALSE(t.fading());
    t.put(kCorpse, corpse_pairs(true, false));
    // Bones alone do not end the tooltip. The fade starts when the bones flag is set and the
    // lootable flag is clear, as the frame before shows by staying up with both set.
    t.hover_corpse();
    EXPECT_TRUE(t.fading());

    // Without the global string there is no tooltip.
    t.put(kCorpse, corpse_pairs(false, true));
    // The corpse is made nameable again, so the missing format string is the one thing that stops
    // a build. The mark in the first line would be overwritten if the system built anyway.
    t.lua("CORPSE_TOOLTIP = nil GameTooltipTextLeft1:SetText('kept')");
    t.hover_corpse();
    EXPECT_EQ(t.lines(), "kept");
}

// Lock.dbc-style slots: the first slot decides the requirement line.
LockSlots first_slot(uint32_t kind, uint32_t index, uint32_t action) {
    // The remaining slots stay zeroed, so a result can come from the first slot alone.
    LockSlots slots{};
    slots[0] = LockSlot{kind, index, 0, action};
    return slots;
}

TEST(MouseoverTooltip, LockLinesFollowTheLockKindAndTheObjectsState) {
    // The item and spell texts are the same on purpose or not, but the filled name tells them
    // apart: "Cell Key" comes from an item slot, "Herbalism" from a lock type.
    const Lookup strings = [](std::string_view key) -> std::optional<std::string> {
        if (key == "LOCKED") return "Locked";
        if (key == "LOCKED_WITH_ITEM") return "Requires %s";
        if (key == "LOCKED_WITH_SPELL") return "Requires %s";
        return std::nullopt;
    };
    // Kind 1 names a key item and kind 2 a lock type. The last number picks when the slot applies:
    // in the cases below a slot with 0 gives its line at state 1 while not locked, and one with 1
    // gives it while locked.
    const LockSlots key_open = first_slot(1, 6000, 0), key_locked = first_slot(1, 6000, 1);
    const LockSlots picking = first_slot(2, 1, 3), herbs = first_slot(2, 2, 0), odd = first_slot(3, 1, 3);
    using enum TooltipTint;
    // The tint of "Locked" follows the verdict when there are slots: red when refused, green when
    // the player has the key. With a null slots pointer it is green even though the verdict passed
    // in is a refusal.
    struct Case {
        const char* name;
        const LockSlots* slots;
        std::optional<GoLockFacts> facts;
        LockVerdict verdict;
        bool key_cached;
        std::vector<TooltipLine> want;
    } cases[] = {
        {"a door, not locked, opened by a cached key", &key_open, GoLockFacts{1, 0, false}, {}, true,
         {{"Requires Cell Key", White}}},
        {"the key's template not cached yet", &key_open, GoLockFacts{1, 0, false}, {}, false, {}},
        {"a key slot whose action does not apply", &key_open, GoLockFacts{0, 0, false}, {}, true, {}},
        {"locked, the key applies, the player lacks it", &key_locked, GoLockFacts{1, 0, true}, LockVerdict::refused(),
         true, {{"Locked", Red}, {"Requires Cell Key", White}}},
        {"locked, the player carries the key", &key_locked, GoLockFacts{1, 0, true}, LockVerdict::key(6000), true,
         {{"Locked", Green}, {"Requires Cell Key", White}}},
        {"locked lock type: no spell line", &picking, GoLockFacts{1, 0, true}, LockVerdict::refused(), true,
         {{"Locked", Red}}},
        {"a herb, not locked", &herbs, GoLockFacts{1, 0, false}, {}, true, {{"Requires Herbalism", Red}}},
        {"an unknown slot kind", &odd, GoLockFacts{1, 0, false}, {}, true, {}},
        {"locked without lock slots", nullptr, GoLockFacts{1, 0, true}, LockVerdict::refused(), true,
         {{"Locked", Green}}},
        {"fields unknown: state 0, no locked line", &key_locked, std::nullopt, LockVerdict::refused(), true, {}},
        {"fields unknown, a slot for state 0", &herbs, std::nullopt, {}, true, {}},
    };
    for (const Case& c : cases) {
        LockLineInputs in;
        in.slots = c.slots;
        in.facts = c.facts;
        // The verdict and the names are handed over as callables, so lock_lines needs no world or
        // item cache and the test can answer for them.
        in.verdict = [&] { return c.verdict; };
        // Item 6000 is the index used by both key slots. An empty answer stands for a template
        // that has not arrived, and the requirement line is then left out.
        in.item_name = [&](uint32_t item) -> std::optional<std::string> {
            if (item != 6000 || !c.key_cached) return std::nullopt;
            return "Cell Key";
        };
        in.lock_type_name = [](uint32_t type) -> std::optional<std::string> {
            if (type == 1) return "Lockpicking";
            if (type == 2) return "Herbalism";
            return std::nullopt;
        };
        // Compares whole vectors, so the order of the lines and their tints count as well as the
        // text.
        EXPECT_EQ(lock_lines(strings, in), c.want) << c.name;
    }
    // A missing key text drops its line only.
    LockLineInputs in;
    in.slots = &key_locked;
    in.facts = GoLockFacts{1, 0, true};
    in.verdict = [] { return LockVerdict::refused(); };
    in.item_name = [](uint32_t) -> std::optional<std::string> { return "Cell Key"; };
    const Lookup only_item = [](std::string_view key) -> std::optional<std::string> {
        if (key == "LOCKED_WITH_ITEM") return "Requires %s";
        return std::nullopt;
    };
    // Locked, refused and with a known key, this would give two lines; the lookup has no text for
    // LOCKED, so the requirement line stands alone.
    EXPECT_EQ(lock_lines(only_item, in), (std::vector<TooltipLine>{{"Requires Cell Key", White}}));
}

TEST(MouseoverTooltip, ThePointerInInterfaceUnits) {
    // Sets just the members that the conversion depends on and leaves the rest of the window at
    // its defaults.
    const auto window = [](glm::uvec2 physical, float factor, std::optional<float> override_factor,
                           std::optional<glm::dvec2> cursor) {
        engine::platform::Window w;
        w.physical = physical;
        w.scale_factor = factor;
        w.scale_override = override_factor;
        w.cursor_physical = cursor;
        return w;
    };
    // The middle case by numbers: (1280, 720) physical at factor 2 is (640, 360) logical, and 768
    // / 720 units a pixel give (682.7, 384). At the top left, y is the full height of 768 / 0.8 =
    // 960 units whatever the window's size. A pointer at x = 2560 is already outside a window 2560
    // wide, and the probe's point (0, 720), in logical pixels from the top, lands on y = 0.
    struct Case {
        const char* name;
        engine::platform::Window window;
        float ui_scale;
        std::optional<glm::vec2> probe;
        std::optional<glm::vec2> want;
    } cases[] = {
        {"top left, factor 2", window({2560, 1440}, 2, std::nullopt, glm::dvec2{0, 0}), 0.8f, std::nullopt,
         glm::vec2{0, 768 / 0.8f}},
        {"top left, factor 1", window({1024, 768}, 1, std::nullopt, glm::dvec2{0, 0}), 0.8f, std::nullopt,
         glm::vec2{0, 768 / 0.8f}},
        {"the middle, factor 2", window({2560, 1440}, 2, std::nullopt, glm::dvec2{1280, 720}), 1.0f, std::nullopt,
         glm::vec2{640 * 768 / 720.0f, 384}},
        {"the override replaces the factor", window({2560, 1440}, 1, 2.0f, glm::dvec2{1280, 720}), 1.0f, std::nullopt,
         glm::vec2{640 * 768 / 720.0f, 384}},
        {"outside: the probe's point", window({2560, 1440}, 2, std::nullopt, glm::dvec2{2560, 10}), 1.0f,
         glm::vec2{0, 720}, glm::vec2{0, 0}},
        {"outside without a probe", window({2560, 1440}, 2, std::nullopt, std::nullopt), 1.0f, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto at = interface_point(c.window, c.ui_scale, c.probe);
        // Presence is compared first, and the loop then skips the case with no point, so neither
        // side is dereferenced while empty.
        ASSERT_EQ(at.has_value(), c.want.has_value()) << c.name;
        if (!at) continue;
        EXPECT_NEAR(at->x, c.want->x, 1e-3) << c.name;
        EXPECT_NEAR(at->y, c.want->y, 1e-3) << c.name;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_tooltip
