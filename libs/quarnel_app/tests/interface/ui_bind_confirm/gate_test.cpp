// The bind gate: held equips in reusable slots whose ids the interface hears at its next tick, the
// one held use that a newer one replaces, the test of whether a use binds, and a held equip released
// by the interface's answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/interface/ui_items/item_world.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_bind_confirm {
namespace {

using namespace ui_items::item_world;
using quarnel_fixtures::log_lines_with;

// Tells the interface's queued questions apart from events fired at once.
struct AskingHost : quarnel_app_test::QuietScriptHost {
    // Both kinds of event land here in call order, told apart by their first word; a test that
    // checks step by step must empty it between steps.
    std::vector<std::string> lines;
    void fire_event(std::string_view name) override { lines.push_back("fired " + std::string(name)); }
    void queue_event_with(std::string_view name, std::vector<UiEventArg> args) override {
        std::string line = "queued " + std::string(name);
        // Only integer arguments are written out, so one of another type leaves no trace in the
        // line. An id of 2 gives "queued EQUIP_BIND_CONFIRM 2"; no arguments give the bare name.
        for (const auto& a : args)
            if (const auto* n = std::get_if<int64_t>(&a)) line += " " + std::to_string(*n);
        lines.push_back(std::move(line));
    }
};

TEST(BindGate, HeldEquipsTakeTheFirstEmptySlotAndAskWithItsId) {
    const Swap chest{1, 1, -100, 5};
    const AutoEquip shirt{19, 0, kShirt};
    const AutoEquip ring{19, 3, kSword};
    struct Step {
        const char* name;
        std::optional<PendingEquip> defer;  // none: the answer empties slot `free`
        // Two meanings: with `defer` set it is the id defer_equip must return, without it the slot
        // to empty.
        uint32_t id_or_free;
        std::string asked;
    };
    // The steps share one world, so their order matters. The slots go from {chest, shirt} to
    // {none, shirt} when 0 is answered, then {ring, shirt}, then {ring, shirt, chest}.
    const Step steps[] = {
        {"a move to an equipment slot", chest, 0, "queued EQUIP_BIND_CONFIRM 0"},
        {"an automatic equip before the first is answered", shirt, 1, "queued AUTOEQUIP_BIND_CONFIRM 1"},
        {"slot 0 answered", std::nullopt, 0, ""},
        {"the next equip reuses slot 0", ring, 0, "queued AUTOEQUIP_BIND_CONFIRM 0"},
        {"with every slot taken a new one is added", chest, 2, "queued EQUIP_BIND_CONFIRM 2"},
    };
    engine::World w;
    AskingHost host;
    BindGate gate{&w};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (!s.defer) {
            // The answer is played by emptying the slot in place. The vector keeps its length, so
            // the shirt's id 1 stays valid while slot 0 is free.
            w.res_mut<PendingEquips>()->slots[s.id_or_free].reset();
            continue;
        }
        EXPECT_EQ(gate.defer_equip(host, *s.defer), s.id_or_free);
        // The exchange empties the record, so each step sees only its own question. Comparing with
        // a one-line list also proves that nothing was fired at once.
        EXPECT_EQ(std::exchange(host.lines, {}), std::vector<std::string>{s.asked});
        EXPECT_EQ(w.res<PendingEquips>()->slots.at(s.id_or_free), s.defer);
    }
    const auto& slots = w.res<PendingEquips>()->slots;
    // The whole vector is compared so that a stray extra slot, or an equip moved by a later one,
    // would show.
    EXPECT_EQ(slots, (std::vector<std::optional<PendingEquip>>{ring, shirt, chest}));
}

TEST(BindGate, HeldActionsAreLoggedInTheirStructuralForm) {
    const quarnel_fixtures::DebugLines debug;
    engine::World w;
    AskingHost host;
    BindGate gate{&w};
    (void)gate.defer_equip(host, Swap{1, 1, -100, 5});
    (void)gate.defer_equip(host, AutoEquip{19, 0, kShirt});
    ui_items::ItemUseRequest use;
    // The wire position alone is set, since that is what the log line prints: 255/24.
    use.wire_bag = 255;
    use.wire_slot = 24;
    gate.defer_use(host, use);
    // Each line must appear exactly once. The moves are logged with the numbers they were given,
    // so bag -100 stays -100 here and is not yet turned into a wire bag.
    for (const char* line :
         {"ui_bind_confirm: EQUIP_BIND_CONFIRM index 0 for Swap { src_bag: 1, src_slot: 1, dst_bag: -100, dst_slot: 5 }",
          "ui_bind_confirm: AUTOEQUIP_BIND_CONFIRM index 1 for AutoEquip { bag_index: 19, slot: 0, guid: "
          "0x4000000000000012 }",
          "ui_bind_confirm: USE_BIND_CONFIRM for wire 255/24"})
        EXPECT_EQ(log_lines_with(line), 1u) << line;
    // The host's lines are not emptied in this test, so the last one belongs to the use. It
    // carries no id: a single use is held at a time, so there is nothing to tell apart.
    EXPECT_EQ(host.lines.back(), "queued USE_BIND_CONFIRM");
}

TEST(BindGate, ANewerHeldUseReplacesTheOlderAndTheConfirmationUsesIt) {
    ItemWorld t;
    t.spells({heal_spell()});
    // The second argument is the bonding, and 3 is the value that binds on use; both items share
    // this record, so both uses are held.
    auto potion = templ(0, 3);
    give_use_spell(potion, kHeal);
    t.put(0, 2, kPotion, kPotionEntry, potion);
    t.put(0, 3, kStack, kStackEntry, potion);
    t.use(0, 2);
    t.use(0, 3);
    // The timeline would also show a UseItem command, so two questions and nothing else prove that
    // neither use went out.
    EXPECT_EQ(t.timeline.take(), (std::vector<std::string>{"USE_BIND_CONFIRM", "USE_BIND_CONFIRM"}))
        << "nothing is used while held";
    const auto* held = t.w.res<PendingBindOnUse>();
    ASSERT_TRUE(held && held->request);
    EXPECT_EQ(held->request->item, kStack);

    // Stands for one confirmation given by the script; the drain below takes it from the host.
    t.host->bind_confirms = 1;
    ui_items::drain::drain_bind_on_use_confirms(t.w);
    const auto sent = t.timeline.take();
    ASSERT_EQ(sent.size(), 1u);
    // Slot 3 of bag 0 leaves as slot 25 of wire bag 255, so the first potion, one slot earlier,
    // cannot pass for it.
    EXPECT_TRUE(sent[0].starts_with("UseItem { bag_index: 255, slot: 25")) << sent[0] << " (the second potion)";
    // The resource stays in the world and only its request is emptied, so the confirmed use is no
    // longer held.
    EXPECT_FALSE(t.w.res<PendingBindOnUse>()->request);
}

// Writes a one-row table of 24 columns in memory and reads it back through the real loader, so the
// enchantment case depends on the same column positions as the game's own table.
quarnel_formats::item_visuals::EnchantCatalog binding_enchantment(uint32_t id) {
    quarnel_fixtures::DbcWriter rows(24);
    rows.row(quarnel_fixtures::sparse_row(24, {{0, id}, {13, "Binding"}, {23, 1u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellItemEnchantment.dbc"), rows.bytes()}});
    auto catalog = quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
    EXPECT_TRUE(catalog) << catalog.error().to_string();
    return std::move(*catalog);
}

TEST(BindGate, AUseBindsOnlyAPresentUnboundItemWhoseRecordBindsOnUse) {
    constexpr uint32_t kBinding = 40;
    struct Case {
        const char* name;
        bool present = true;
        bool entry_sent = true;
        std::optional<uint32_t> bonding;  // none: the record is not known yet
        // Index and value pairs added to the object after the ones the test itself sets.
        std::vector<std::pair<uint16_t, uint32_t>> fields;
        bool binds = false;
        size_t asks = 0;  // item queries sent over two tests
    };
    // Each later row changes one condition of the first, the only one that binds, so a failing row
    // points at the condition that was missed.
    const Case cases[] = {
        {"binds on use", true, true, 3, {}, true, 0},
        {"binds on equip", true, true, 2, {}, false, 0},
        {"soulbound already", true, true, 3, {{21, 0x1}}, false, 0},
        {"bound by an enchantment", true, true, 3, {{22, kBinding}}, false, 0},
        {"no such object", false, true, 3, {}, false, 0},
        {"its entry not sent", true, false, 3, {}, false, 0},
        {"record not known yet: asked once", true, true, std::nullopt, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.w.insert_resource(entities::Enchants{binding_enchantment(kBinding)});
        if (c.present) {
            auto fields = c.fields;
            if (c.entry_sent) fields.insert(fields.begin(), {3, kPotionEntry});
            // Inserted at the front after the entry, so the pairs stay in rising index order: 2,
            // 3, then the case's 21 or 22.
            fields.insert(fields.begin(), {2, 0x3});
            const engine::Entity e = t.w.spawn(net::Guid{kPotion},
                                               net::ObjectStore{net::ObjectFields::from_pairs(fields)});
            // The index is what leads from the guid to the entity; the "no such object" case gets
            // neither.
            t.w.res_mut<net::GuidIndex>()->map[kPotion] = e;
        }
        // Without this the item store has no record for the entry, which is what makes the gate
        // send an item query.
        if (c.bonding) t.w.res_mut<items::Items>()->insert_template(kPotionEntry, templ(0, *c.bonding));
        const BindGate gate{&t.w};
        const ui_items::SelfView self = ui_items::SelfView::of(t.w);
        // Asked twice on purpose: with the record missing, both tests answer no but only the first
        // may send a query, so the count stays at 1.
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(gate.use_binds(self.objects ? &*self.objects : nullptr, t.w.res<items::Items>(),
                                     t.w.res_mut<net::NetCommands>(), kPotion),
                      c.binds);
        size_t asks = 0;
        for (const std::string& line : t.timeline.take()) asks += line.starts_with("ItemQuery") ? 1 : 0;
        EXPECT_EQ(asks, c.asks);
    }
}

// A held equip, the interface's question at its next tick and its answer from the script, which
// sends the move marked confirmed.
TEST(BindGate, TheQuestionWaitsForTheNextTickAndTheAnswerReleasesTheEquip) {
    ItemWorld t;
    t.put(1, 1, kShirt, kShirtEntry, templ(4, 2));
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm) << vm.error().message;
    ui_script::install_vm(t.w, std::move(*vm));
    quarnel_ui::script::UiScript& ui = *ui_script::installed_vm(t.w);
    // The handler notes the event with its id and answers inside the same call, so one tick both
    // delivers the question and records the answer.
    ASSERT_TRUE(ui.run("Asked = '' local f = CreateFrame('Frame') f:RegisterEvent('EQUIP_BIND_CONFIRM')\n"
                       "f:SetScript('OnEvent', function() Asked = Asked .. event .. ' ' .. arg1 .. ';'\n"
                       "  EquipPendingItem(arg1) end)"));
    // The gate must ask through the host installed in the world, since that is the one whose queue
    // this interpreter's tick delivers.
    auto* seam = t.w.non_send_mut<ui_script::InstalledHost>();
    ASSERT_TRUE(seam);
    BindGate gate{&t.w};
    ASSERT_EQ(gate.defer_equip(*seam, Swap{1, 1, -100, 5}), 0u);
    EXPECT_EQ(::quarnel_app::testing::eval_text(ui, "return Asked"), "") << "asked at the next tick, not at once";
    // Drained before the tick, when no answer can exist yet, to show that holding the equip sends
    // nothing by itself.
    ui_items::drain::drain_bind_confirm_answers(t.w);
    EXPECT_TRUE(t.timeline.take().empty()) << "held until answered";

    ui.tick(0.016f);
    EXPECT_EQ(::quarnel_app::testing::eval_text(ui, "return Asked"), "EQUIP_BIND_CONFIRM 0;");
    // The script's answer only waits to be collected; the move is sent by this drain, so it has to
    // follow the tick.
    ui_items::drain::drain_bind_confirm_answers(t.w);
    const auto sent = t.timeline.take();
    ASSERT_EQ(sent.size(), 1u);
    // The held numbers are the interface's and are turned into wire numbers on release: bag 1 slot
    // 1 becomes bag 19 slot 0, and bag -100 slot 5 becomes bag 255 slot 4.
    EXPECT_EQ(sent[0], "SwapItem { dst_bag: 255, dst_slot: 4, src_bag: 19, src_slot: 0 }");
    EXPECT_FALSE(t.w.res<PendingEquips>()->slots[0]) << "the answered slot is empty again";
}

}  // namespace
}  // namespace quarnel_app::ui_bind_confirm
