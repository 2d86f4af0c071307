// The requests that the interface's Lua functions make of the game side (targeting, casting,
// stopping a cast, using actions, container and inventory items, shapeshift forms, pet orders).
// They share one ordered queue, so the order a script issued them in survives: a target change
// before a cast is applied before that cast. The game side takes the whole queue once per frame,
// applies what it can in order and hands the rest back to the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel_ui::script::calls {

// One targeting verb.
struct SelectionRequest {
    struct TargetUnit {
        std::string unit;  // a unit token
        bool operator==(const TargetUnit&) const = default;
    };
    struct AssistUnit {
        std::string unit;  // a unit token
        bool operator==(const AssistUnit&) const = default;
    };
    struct AssistByName {
        std::string name;  // a player name
        bool operator==(const AssistByName&) const = default;
    };
    struct TargetLastEnemy {
        bool operator==(const TargetLastEnemy&) const = default;
    };
    std::variant<TargetUnit, AssistUnit, AssistByName, TargetLastEnemy> verb;
    bool operator==(const SelectionRequest&) const = default;
};

// Which of the TargetNearest functions asked.
enum class NearestMode : uint8_t { Enemy, Friend, PartyMember, RaidMember };

// One UseAction request.
struct ActionUse {
    uint32_t slot = 0;
    bool on_self = false;
    bool operator==(const ActionUse&) const = default;
};

// One request of the Lua API for the game side. Kinds in their declaration order.
struct ScriptCall {
    struct Select {
        SelectionRequest request;
        bool operator==(const Select&) const = default;
    };
    struct TargetByName {
        std::string name;
        bool exact = false;
        bool operator==(const TargetByName&) const = default;
    };
    struct TargetNearest {
        NearestMode mode = NearestMode::Enemy;
        bool flag = false;
        bool operator==(const TargetNearest&) const = default;
    };
    struct TargetLastTarget {
        bool operator==(const TargetLastTarget&) const = default;
    };
    struct ClearTarget {
        bool operator==(const ClearTarget&) const = default;
    };
    struct AttackTarget {
        bool operator==(const AttackTarget&) const = default;
    };
    struct SpellTargetUnit {
        std::string unit;  // a unit token
        bool operator==(const SpellTargetUnit&) const = default;
    };
    struct SpellStopTargeting {
        bool operator==(const SpellStopTargeting&) const = default;
    };
    struct SpellStopCasting {
        bool operator==(const SpellStopCasting&) const = default;
    };
    struct CastSpell {
        uint32_t spell = 0;
        bool on_self = false;
        bool operator==(const CastSpell&) const = default;
    };
    struct CastPetSpell {
        uint32_t spell = 0;
        bool on_self = false;
        bool operator==(const CastPetSpell&) const = default;
    };
    struct CastShapeshiftForm {
        // The form's spell id, which is what the game side casts; not the form's index on the bar.
        uint32_t form = 0;
        bool operator==(const CastShapeshiftForm&) const = default;
    };
    struct UseAction {
        ActionUse use;
        bool operator==(const UseAction&) const = default;
    };
    struct UseContainerItem {
        int64_t bag = 0;
        uint32_t slot = 0;
        bool operator==(const UseContainerItem&) const = default;
    };
    struct UseInventoryItem {
        uint32_t slot = 0;
        bool operator==(const UseInventoryItem&) const = default;
    };
    struct CastPetAction {
        uint32_t slot = 0;  // pet-bar slot, from 1
        bool operator==(const CastPetAction&) const = default;
    };
    struct PetOrder {
        uint32_t code = 0;
        bool operator==(const PetOrder&) const = default;
    };

    using Kind = std::variant<Select, TargetByName, TargetNearest, TargetLastTarget, ClearTarget, AttackTarget,
                              SpellTargetUnit, SpellStopTargeting, SpellStopCasting, CastSpell, CastPetSpell,
                              CastShapeshiftForm, UseAction, UseContainerItem, UseInventoryItem, CastPetAction,
                              PetOrder>;
    Kind call;

    bool operator==(const ScriptCall&) const = default;
};

// The model's ordered queue of script calls.
class ScriptCallQueue {
public:
    // Appends behind the calls already queued.
    void push(ScriptCall call) { calls_.push_back(std::move(call)); }
    // The whole queue in order; the queue is left empty. The list moves out whole.
    [[nodiscard]] std::vector<ScriptCall> take() noexcept;
    // Puts calls the game side did not apply back in front: the queue becomes `calls` in their
    // order followed by every call queued since the last take, in its order.
    void requeue(std::vector<ScriptCall> calls);

    [[nodiscard]] std::span<const ScriptCall> calls() const noexcept { return calls_; }
    // The queue itself, for takes that remove some kinds in place and keep the rest in order.
    [[nodiscard]] std::vector<ScriptCall>& items() noexcept { return calls_; }
    [[nodiscard]] std::size_t size() const noexcept { return calls_.size(); }
    [[nodiscard]] bool empty() const noexcept { return calls_.empty(); }

private:
    std::vector<ScriptCall> calls_;
};

}  // namespace quarnel_ui::script::calls
