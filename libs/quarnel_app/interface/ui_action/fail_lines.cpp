/*
 * Turns failure codes into messages for the player and shows them. drain_errors empties the queues
 * of cast, mount, tame, keyed and plain-text errors in that order, then takes the keys the
 * interface itself queued. A cast failure goes through convert_cast_fail, whose Converter tries
 * its rules in a fixed order, ends at the reason's own text, and may also ask for the failure to
 * be tried again later; the player's failures can add a combat-log entry. The other codes pick a
 * key from a table and read its template through a Lookup. A message key whose string is missing
 * or empty gives no message.
 */
#include "quarnel_app/interface/ui_action/fail_lines.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/combat_log/chat.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/spell_focus.hpp"
#include "quarnel_formats/spell_mechanic.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_action {

namespace fail_detail {

const engine::log::Target kLog{"quarnel_app::ui_action"};
using quarnel_ui::strings::Lookup;
using quarnel_formats::spells::SpellDisplay;
using ui_chat::combat::PendingCombat;

// The served game's cast results 0 to 145, by their global-string keys.
constexpr std::array<std::string_view, 146> kCastFailKeys{{
    "SPELL_FAILED_AFFECTING_COMBAT", "SPELL_FAILED_ALREADY_AT_FULL_HEALTH", "SPELL_FAILED_ALREADY_AT_FULL_POWER",
    "SPELL_FAILED_ALREADY_BEING_TAMED", "SPELL_FAILED_ALREADY_HAVE_CHARM", "SPELL_FAILED_ALREADY_HAVE_SUMMON",
    "SPELL_FAILED_ALREADY_OPEN", "SPELL_FAILED_AURA_BOUNCED", "SPELL_FAILED_AUTOTRACK_INTERRUPTED",
    "SPELL_FAILED_BAD_IMPLICIT_TARGETS", "SPELL_FAILED_BAD_TARGETS", "SPELL_FAILED_CANT_BE_CHARMED",
    "SPELL_FAILED_CANT_BE_DISENCHANTED", "SPELL_FAILED_CANT_BE_PROSPECTED", "SPELL_FAILED_CANT_CAST_ON_TAPPED",
    "SPELL_FAILED_CANT_DUEL_WHILE_INVISIBLE", "SPELL_FAILED_CANT_DUEL_WHILE_STEALTHED", "SPELL_FAILED_CANT_STEALTH",
    "SPELL_FAILED_CASTER_AURASTATE", "SPELL_FAILED_CASTER_DEAD", "SPELL_FAILED_CHARMED",
    "SPELL_FAILED_CHEST_IN_USE", "SPELL_FAILED_CONFUSED", "SPELL_FAILED_DONT_REPORT", "SPELL_FAILED_EQUIPPED_ITEM",
    "SPELL_FAILED_EQUIPPED_ITEM_CLASS", "SPELL_FAILED_EQUIPPED_ITEM_CLASS_MAINHAND",
    "SPELL_FAILED_EQUIPPED_ITEM_CLASS_OFFHAND", "SPELL_FAILED_ERROR", "SPELL_FAILED_FIZZLE", "SPELL_FAILED_FLEEING",
    "SPELL_FAILED_FOOD_LOWLEVEL", "SPELL_FAILED_HIGHLEVEL", "SPELL_FAILED_HUNGER_SATIATED", "SPELL_FAILED_IMMUNE",
    "SPELL_FAILED_INTERRUPTED", "SPELL_FAILED_INTERRUPTED_COMBAT", "SPELL_FAILED_ITEM_ALREADY_ENCHANTED",
    "SPELL_FAILED_ITEM_GONE", "SPELL_FAILED_ITEM_NOT_FOUND", "SPELL_FAILED_ITEM_NOT_READY",
    "SPELL_FAILED_LEVEL_REQUIREMENT", "SPELL_FAILED_LINE_OF_SIGHT", "SPELL_FAILED_LOWLEVEL",
    "SPELL_FAILED_LOW_CASTLEVEL", "SPELL_FAILED_MAINHAND_EMPTY", "SPELL_FAILED_MOVING", "SPELL_FAILED_NEED_AMMO",
    "SPELL_FAILED_NEED_AMMO_POUCH", "SPELL_FAILED_NEED_EXOTIC_AMMO", "SPELL_FAILED_NOPATH",
    "SPELL_FAILED_NOT_BEHIND", "SPELL_FAILED_NOT_FISHABLE", "SPELL_FAILED_NOT_HERE", "SPELL_FAILED_NOT_INFRONT",
    "SPELL_FAILED_NOT_IN_CONTROL", "SPELL_FAILED_NOT_KNOWN", "SPELL_FAILED_NOT_MOUNTED", "SPELL_FAILED_NOT_ON_TAXI",
    "SPELL_FAILED_NOT_ON_TRANSPORT", "SPELL_FAILED_NOT_READY", "SPELL_FAILED_NOT_SHAPESHIFT",
    "SPELL_FAILED_NOT_STANDING", "SPELL_FAILED_NOT_TRADEABLE", "SPELL_FAILED_NOT_TRADING",
    "SPELL_FAILED_NOT_UNSHEATHED", "SPELL_FAILED_NOT_WHILE_GHOST", "SPELL_FAILED_NO_AMMO",
    "SPELL_FAILED_NO_CHARGES_REMAIN", "SPELL_FAILED_NO_CHAMPION", "SPELL_FAILED_NO_COMBO_POINTS",
    "SPELL_FAILED_NO_DUELING", "SPELL_FAILED_NO_ENDURANCE", "SPELL_FAILED_NO_FISH",
    "SPELL_FAILED_NO_ITEMS_WHILE_SHAPESHIFTED", "SPELL_FAILED_NO_MOUNTS_ALLOWED", "SPELL_FAILED_NO_PET",
    "SPELL_FAILED_NO_POWER", "SPELL_FAILED_NOTHING_TO_DISPEL", "SPELL_FAILED_NOTHING_TO_STEAL",
    "SPELL_FAILED_ONLY_ABOVEWATER", "SPELL_FAILED_ONLY_DAYTIME", "SPELL_FAILED_ONLY_INDOORS",
    "SPELL_FAILED_ONLY_MOUNTED", "SPELL_FAILED_ONLY_NIGHTTIME", "SPELL_FAILED_ONLY_OUTDOORS",
    "SPELL_FAILED_ONLY_SHAPESHIFT", "SPELL_FAILED_ONLY_STEALTHED", "SPELL_FAILED_ONLY_UNDERWATER",
    "SPELL_FAILED_OUT_OF_RANGE", "SPELL_FAILED_PACIFIED", "SPELL_FAILED_POSSESSED", "SPELL_FAILED_REAGENTS",
    "SPELL_FAILED_REQUIRES_AREA", "SPELL_FAILED_REQUIRES_SPELL_FOCUS", "SPELL_FAILED_ROOTED",
    "SPELL_FAILED_SILENCED", "SPELL_FAILED_SPELL_IN_PROGRESS", "SPELL_FAILED_SPELL_LEARNED",
    "SPELL_FAILED_SPELL_UNAVAILABLE", "SPELL_FAILED_STUNNED", "SPELL_FAILED_TARGETS_DEAD",
    "SPELL_FAILED_TARGET_AFFECTING_COMBAT", "SPELL_FAILED_TARGET_AURASTATE", "SPELL_FAILED_TARGET_DUELING",
    "SPELL_FAILED_TARGET_ENEMY", "SPELL_FAILED_TARGET_ENRAGED", "SPELL_FAILED_TARGET_FRIENDLY",
    "SPELL_FAILED_TARGET_IN_COMBAT", "SPELL_FAILED_TARGET_IS_PLAYER", "SPELL_FAILED_TARGET_NOT_DEAD",
    "SPELL_FAILED_TARGET_NOT_IN_PARTY", "SPELL_FAILED_TARGET_NOT_LOOTED", "SPELL_FAILED_TARGET_NOT_PLAYER",
    "SPELL_FAILED_TARGET_NO_POCKETS", "SPELL_FAILED_TARGET_NO_WEAPONS", "SPELL_FAILED_TARGET_UNSKINNABLE",
    "SPELL_FAILED_THIRST_SATIATED", "SPELL_FAILED_TOO_CLOSE", "SPELL_FAILED_TOO_MANY_OF_ITEM",
    "SPELL_FAILED_TOTEMS", "SPELL_FAILED_TRAINING_POINTS", "SPELL_FAILED_TRY_AGAIN", "SPELL_FAILED_UNIT_NOT_BEHIND",
    "SPELL_FAILED_UNIT_NOT_INFRONT", "SPELL_FAILED_WRONG_PET_FOOD", "SPELL_FAILED_NOT_WHILE_FATIGUED",
    "SPELL_FAILED_TARGET_NOT_IN_INSTANCE", "SPELL_FAILED_NOT_WHILE_TRADING", "SPELL_FAILED_TARGET_NOT_IN_RAID",
    "SPELL_FAILED_DISENCHANT_WHILE_LOOTING", "SPELL_FAILED_PROSPECT_WHILE_LOOTING",
    "SPELL_FAILED_PROSPECT_NEED_MORE", "SPELL_FAILED_TARGET_FREEFORALL", "SPELL_FAILED_NO_EDIBLE_CORPSES",
    "SPELL_FAILED_ONLY_BATTLEGROUNDS", "SPELL_FAILED_TARGET_NOT_GHOST", "SPELL_FAILED_TOO_MANY_SKILLS",
    "SPELL_FAILED_TRANSFORM_UNUSABLE", "SPELL_FAILED_WRONG_WEATHER", "SPELL_FAILED_DAMAGE_IMMUNE",
    "SPELL_FAILED_PREVENTED_BY_MECHANIC", "SPELL_FAILED_PLAY_TIME", "SPELL_FAILED_REPUTATION",
    "SPELL_FAILED_MIN_SKILL", "SPELL_FAILED_UNKNOWN",
}};

// Indexed directly by the mount result code, 0 to 9, so the order of the entries is part of the
// protocol.
constexpr std::array<std::string_view, 10> kMountKeys{{
    "ERR_MOUNT_INVALIDMOUNTEE", "ERR_MOUNT_TOOFARAWAY", "ERR_MOUNT_ALREADYMOUNTED", "ERR_MOUNT_NOTMOUNTABLE",
    "ERR_MOUNT_NOTYOURPET", "ERR_MOUNT_OTHER", "ERR_MOUNT_LOOTING", "ERR_MOUNT_RACECANTMOUNT",
    "ERR_MOUNT_SHAPESHIFTED", "ERR_MOUNT_FORCEDDISMOUNT",
}};
// Indexed by the dismount result code, 0 to 2; mount_key chooses between this table and the one
// above.
constexpr std::array<std::string_view, 3> kDismountKeys{{
    "ERR_DISMOUNT_NOPET", "ERR_DISMOUNT_NOTMOUNTED", "ERR_DISMOUNT_NOTYOURPET",
}};
// Taming failures 1 to 11.
constexpr std::array<std::string_view, 11> kTameKeys{{
    "PETTAME_INVALIDCREATURE", "PETTAME_TOOMANY", "PETTAME_CREATUREALREADYOWNED", "PETTAME_NOTTAMEABLE",
    "PETTAME_ANOTHERSUMMONACTIVE", "PETTAME_UNITSCANTTAME", "PETTAME_NOPETAVAILABLE", "PETTAME_INTERNALERROR",
    "PETTAME_TOOHIGHLEVEL", "PETTAME_DEAD", "PETTAME_NOTDEAD",
}};

// Cast results with a rule of their own.
enum Reason : uint8_t {
    // Each value is the position of its reason in kCastFailKeys: entry 77 there is
    // "SPELL_FAILED_NO_POWER", matching kNoPower. A key inserted into or removed from that table
    // would shift the texts away from these rules.
    kAffectingCombat = 0,
    kFullHealth = 1,
    kFullPower = 2,
    kBadImplicitTargets = 9,
    kCasterDead = 19,
    kDontReport = 23,
    kEquippedItem = 24,
    kEquippedItemClass = 25,
    kEquippedItemClassOffhand = 27,
    kItemNotReady = 40,
    kNeedExoticAmmo = 49,
    kNoPath = 50,
    kNotBehind = 51,
    kNotReady = 60,
    kNotUnsheathed = 65,
    kNoPower = 77,
    kOnlyShapeshift = 86,
    kOutOfRange = 89,
    kRequiresArea = 93,
    kRequiresSpellFocus = 94,
    kRooted = 95,
    kTargetsDead = 101,
    kPreventedByMechanic = 141,
    kPlayTime = 142,
};
// The size of kCastFailKeys. From this reason on cast_fail_key gives none, so other_line must
// branch off before it dereferences the key.
constexpr uint32_t kFirstUnnamed = 146;
// The attribute bit that selects the ability wording over the spell wording, both for cooldown
// messages and for the combat-log stem.
constexpr uint32_t kAbilityAttribute = 0x10;
constexpr uint32_t kAmmoClass = 6;

// The ability stem of the combat log, else the cast stem, both in their self form.
static_assert(uint8_t(ui_chat::event::ChatEventKind::SpellFailedLocalPlayer) == 91);

// A spell without a row counts as a spell, not as an ability.
bool is_ability(const SpellDisplay* row) { return row && (row->attributes & kAbilityAttribute) != 0; }

// The spell's power type; the row stores it as an unsigned word.
std::optional<int32_t> power_type(const SpellDisplay* row) {
    if (!row) return std::nullopt;
    // The cast brings negative types back: a stored 4294967294 becomes -2, the case that power_key
    // and power_word read as health.
    return int32_t(row->power_type);
}

// A missing row reads as type 0 and so ends, like any type not listed, in the mana message. The
// cases must stay in step with power_word, which names the same powers.
std::string_view power_key(const SpellDisplay* row) {
    switch (power_type(row).value_or(0)) {
        case -2: return "ERR_OUT_OF_HEALTH";
        case 1: return "ERR_OUT_OF_RAGE";
        case 2: return "ERR_OUT_OF_FOCUS";
        case 3: return "ERR_OUT_OF_ENERGY";
        case 4: return "ERR_NOT_HAPPY_ENOUGH";
        default: return "ERR_OUT_OF_MANA";
    }
}

// Gives the key of the power's own name, not of a message; full_power_line looks it up and puts
// the result into its template.
std::string_view power_word(const SpellDisplay* row) {
    switch (power_type(row).value_or(0)) {
        case -2: return "HEALTH";
        case 1: return "RAGE";
        case 2: return "FOCUS";
        case 3: return "ENERGY";
        case 4: return "HAPPINESS";
        default: return "MANA";
    }
}

std::string fill_one(std::string_view tmpl, std::string_view value) {
    const quarnel_ui::strings::Arg arg(value);
    return quarnel_ui::strings::fill(tmpl, std::span(&arg, 1));
}

// Builds the line of one failure; the first rule that decides ends the conversion.
class Converter {
public:
    // Keeps references to both arguments, so they must outlive the converter. The row is looked up
    // once here and stays null when there is no spell table or the spell is not in it; each rule
    // that needs it checks for that.
    Converter(const CastFail& f, const FailSources& from)
        : f_(f), from_(from), row_(from.spells ? from.spells->get(f.spell) : nullptr) {}

    // The order of the rules matters. Rules that name an equipment class or ammunition come first
    // and fall through when no name is found. Missing reagents or totems of the player are settled
    // next, with or without a line. Then come the caster's own rules, and last the general text.
    std::optional<CastFailLine> line() {
        if (from_.subclasses) {
            // The required class is stored unsigned; a value that turns negative as int32, such as
            // 4294967295 for -1, means no class to name, and the failure goes on to the later
            // rules. The three reasons 25 to 27 share this rule and differ only in their template.
            if (f_.reason >= kEquippedItemClass && f_.reason <= kEquippedItemClassOffhand && row_ &&
                int32_t(row_->equipped_item_class) >= 0) {
                const auto name = from_.subclasses->requirement_display_name(row_->equipped_item_class,
                                                                             row_->equipped_item_subclass_mask);
                if (name) return named(*cast_fail_key(f_.reason), *name);
            }
            if (f_.reason == kNeedExoticAmmo && f_.caster == Caster::Player && f_.arg) {
                // The argument is a subclass number and the lookup wants a mask: 3 gives 1 << 3 =
                // 8. The remainder keeps the shift below 32, since shifting a 32-bit value by 32
                // or more is undefined.
                const auto name = from_.subclasses->requirement_display_name(kAmmoClass, uint32_t{1} << (*f_.arg % 32));
                if (name) return named("SPELL_FAILED_NEED_EXOTIC_AMMO", *name);
            }
        }
        // Only the player's failures look for the missing item; a pet's go on to the general text
        // of the reason.
        if (f_.caster == Caster::Player && (f_.reason == kFailedReagents || f_.reason == kFailedTotems))
            return needed_item();
        // Must be set before the caster's rules run, because keyed copies it into the line it
        // builds.
        reason_text_ = reason_text();
        const std::optional<std::optional<CastFailLine>> own =
            f_.caster == Caster::Pet ? pet_line() : player_line();
        // The outer optional says whether a rule applied, the inner one whether it has a line. A
        // rule that applied without a line ends here in silence and does not fall back to
        // other_line.
        if (own) return *own;
        return other_line();
    }
    // Meaningful only after line() has run, as that call is what fills it.
    std::optional<CastFail> put_back() const { return put_back_; }

private:
    std::optional<std::string> global(std::string_view key) const {
        std::optional<std::string> text = from_.globals ? from_.globals(key) : std::nullopt;
        // An empty string is treated like a missing one, so the rules need to test for only one of
        // the two.
        if (text && text->empty()) return std::nullopt;
        return text;
    }
    // The line under "ERR_SPELL_FAILED_S" of a template that names something.
    std::optional<CastFailLine> named(std::string_view key, std::string_view name) const {
        const std::optional<std::string> t = global(key);
        if (!t) return std::nullopt;
        return CastFailLine::passthrough(fill_one(*t, name));
    }
    std::optional<CastFailLine> keyed(std::string_view key) const {
        std::optional<std::string> t = global(key);
        if (!t) return std::nullopt;
        // The line shows the template as it stands, while the reason's general text travels along
        // as the argument for the combat log.
        return CastFailLine{key, std::move(*t), reason_text_};
    }
    // Empty when the reason has no key or its key has no string; the combat log then falls back on
    // the text of the line itself.
    std::string reason_text() const {
        const auto key = cast_fail_key(f_.reason);
        const auto t = key ? global(*key) : std::nullopt;
        return t ? strip_tokens(*t) : std::string();
    }

    // Totems and reagents: the item that is missing, by its template's name.
    std::optional<CastFailLine> needed_item() {
        if (!row_) return std::nullopt;
        const bool totems = f_.reason == kFailedTotems;
        // Telling which item is really missing takes both the player's fields and the objects.
        // Without them the choice below rests on the spell row alone.
        const bool known = from_.player && from_.objects;
        std::optional<uint32_t> item;
        if (totems) {
            if (known) item = first_missing_totem(*row_, *from_.player, *from_.objects);
            // When no missing totem could be determined, the first one the row lists is named:
            // totems 0 and 41 give 41.
            if (!item && (row_->totems[0] != 0 || row_->totems[1] != 0))
                item = row_->totems[0] != 0 ? row_->totems[0] : row_->totems[1];
        } else if (known) {
            // Unlike the totems, there is no fallback here: if the player turns out to be short of
            // nothing, no line is shown.
            item = first_short_reagent(*row_, *from_.player, *from_.objects);
        } else {
            // With the player's items unknown, the first reagent in the row is named; entries with
            // item 0 are empty places and are skipped.
            for (const auto& reagent : row_->reagents)
                if (reagent.item != 0) {
                    item = reagent.item;
                    break;
                }
        }
        if (!item) return std::nullopt;
        std::string name;
        if (const auto* info = from_.items ? from_.items->template_of(*item, 0, from_.commands) : nullptr) {
            name = info->name;
        } else if (!from_.items || from_.items->template_answered_unknown(*item)) {
            // Without a template cache no answer can come: the item stays unnamed.
            name = "UNKNOWN";
        } else {
            // The item's template has not been answered yet, so no line is made now. The failure
            // is handed back marked as retried, and this repeats on later drains until the
            // template arrives or the item is answered as unknown.
            put_back_ = CastFail{f_.arg, f_.spell, Caster::Player, 1, f_.reason};
            return std::nullopt;
        }
        return named(totems ? "SPELL_FAILED_TOTEMS" : "SPELL_FAILED_REAGENTS", name);
    }

    std::optional<CastFailLine> power_line() const {
        const std::string_view key = power_key(row_);
        std::optional<std::string> t = global(key);
        if (!t) return std::nullopt;
        // The argument is left empty on purpose of the combat log: it then takes this line's text,
        // not the general reason text.
        return CastFailLine{key, std::move(*t), std::string()};
    }
    std::optional<CastFailLine> full_power_line() const {
        constexpr std::string_view key = "ERR_SPELL_FAILED_ALREADY_AT_FULL_POWER_S";
        const std::optional<std::string> t = global(key);
        if (!t) return std::nullopt;
        std::string word = global(power_word(row_)).value_or("");
        // The initialisers in braces run from left to right, so the word is filled into the
        // template before it is moved into the argument. Swapping the two would fill in a
        // moved-from string. A power whose name has no string is filled in as empty.
        return CastFailLine{key, fill_one(*t, word), std::move(word)};
    }

    // The answer of a pet's failure; none (outside) when the reason has no rule of its own.
    std::optional<std::optional<CastFailLine>> pet_line() const {
        switch (f_.reason) {
            case kAffectingCombat: return keyed("ERR_PET_SPELL_AFFECTING_COMBAT");
            case kCasterDead: return keyed("ERR_PET_SPELL_DEAD");
            case kNoPath: return keyed("ERR_PET_SPELL_NOPATH");
            case kNotBehind: return keyed("ERR_PET_SPELL_NOT_BEHIND");
            // The cooldown of a pet's spell has no key of its own and shares the player's wording,
            // but without the food and potion cases.
            case kNotReady: return keyed(is_ability(row_) ? "ERR_ABILITY_COOLDOWN" : "ERR_SPELL_COOLDOWN");
            case kNoPower: return power_line();
            case kOutOfRange: return keyed("ERR_PET_SPELL_OUT_OF_RANGE");
            case kRooted: return keyed("ERR_PET_SPELL_ROOTED");
            case kTargetsDead: return keyed("ERR_PET_SPELL_TARGETS_DEAD");
            default: return std::nullopt;
        }
    }
    std::optional<std::optional<CastFailLine>> player_line() const {
        // A spell without a row has no category, and an empty optional equals none of the numbers
        // compared below, so such a spell is never taken for a potion or food.
        const auto category = row_ ? std::optional(row_->category) : std::nullopt;
        const bool potion = category == 4u || category == 9u;
        switch (f_.reason) {
            case kFullHealth: return keyed("ERR_SPELL_FAILED_ALREADY_AT_FULL_HEALTH");
            case kFullPower: return full_power_line();
            case kBadImplicitTargets: return keyed("ERR_GENERIC_NO_TARGET");
            // Has to be an empty inner optional: a plain nullopt would mean that no rule applied,
            // and other_line would then show the text this reason is meant to suppress.
            case kDontReport: return std::optional<CastFailLine>();
            case kEquippedItem: return keyed("ERR_SPELL_FAILED_EQUIPPED_ITEM");
            case kItemNotReady: return keyed(potion ? "ERR_POTION_COOLDOWN" : "ERR_ITEM_COOLDOWN");
            // The category is checked before the ability bit, so a spell of category 11 reports
            // the food cooldown even when it is marked as an ability.
            case kNotReady:
                if (!row_) return keyed("ERR_SPELL_COOLDOWN");
                if (category == 10u || category == 11u) return keyed("ERR_FOOD_COOLDOWN");
                if (potion) return keyed("ERR_POTION_COOLDOWN");
                return keyed(is_ability(row_) ? "ERR_ABILITY_COOLDOWN" : "ERR_SPELL_COOLDOWN");
            case kNotUnsheathed: return keyed("ERR_SPELL_FAILED_NOTUNSHEATHED");
            case kNoPower: return power_line();
            case kOutOfRange: return keyed("ERR_SPELL_OUT_OF_RANGE");
            case kPlayTime: return keyed("ERR_PLAY_TIME_EXCEEDED");
            default: return std::nullopt;
        }
    }

    // Every other reason: its own text, with the form, area, focus or mechanic it names.
    std::optional<CastFailLine> other_line() const {
        // The width of 4 includes the prefix: reason 146 reads "Spell failed (0x92)".
        if (f_.reason >= kFirstUnnamed) return CastFailLine::passthrough(fmt::format("Spell failed ({:#04x})", f_.reason));
        const std::optional<std::string> t = global(*cast_fail_key(f_.reason));
        if (!t) return std::nullopt;
        // The spell table can be dereferenced once a row exists, since the row came from it.
        // Without a row, or without a name for any form in its mask, nothing is shown. A pet's
        // line names only the first form, the player's lists them all, separated by commas.
        if (f_.reason == kOnlyShapeshift) {
            if (!row_) return std::nullopt;
            std::vector<std::string> names = FailArgs::shapeshift_forms(*from_.spells, row_->form_mask);
            if (names.empty()) return std::nullopt;
            if (f_.caster == Caster::Pet) names.resize(1);
            return CastFailLine::passthrough(fill_one(*t, fmt::format("{}", fmt::join(names, ", "))));
        }
        if (const std::optional<std::string> name = argument_name()) return CastFailLine::passthrough(fill_one(*t, *name));
        // No name was found for the template, so its placeholders are taken out instead of being
        // shown raw.
        return CastFailLine::passthrough(strip_tokens(*t));
    }
    std::optional<std::string> argument_name() const {
        const FailNames& n = from_.names;
        if (f_.reason == kRequiresArea && n.areas && f_.arg)
            if (const auto name = n.areas->name(*f_.arg)) return std::string(*name);
        if (f_.reason == kRequiresSpellFocus && n.focus) {
            // An argument other than 0 wins over the focus in the spell's row: argument 0 with a
            // row focus of 4 looks up 4. If both are 0 or absent there is nothing to look up.
            const uint32_t focus = f_.arg && *f_.arg != 0 ? *f_.arg : row_ ? row_->spell_focus : 0;
            if (focus != 0)
                if (const std::string* name = n.focus->name(focus)) return *name;
        }
        if (f_.reason == kPreventedByMechanic && n.mechanics && f_.arg)
            if (const std::string* name = n.mechanics->name(*f_.arg)) return *name;
        return std::nullopt;
    }

    const CastFail& f_;
    const FailSources& from_;
    const SpellDisplay* row_;
    std::string reason_text_;
    // Set only by needed_item, when the item's template is still awaited.
    std::optional<CastFail> put_back_;
};

std::optional<std::string> template_of(const Lookup& globals, std::string_view key) {
    // An unset lookup gives none instead of being called.
    return globals ? globals(key) : std::nullopt;
}

}  // namespace fail_detail

// Gives none past the end of the table; callers that dereference the result directly have to check
// the range of the reason first.
std::optional<std::string_view> cast_fail_key(uint32_t reason) {
    if (reason >= fail_detail::kCastFailKeys.size()) return std::nullopt;
    return fail_detail::kCastFailKeys[reason];
}

CastFailOutcome convert_cast_fail(const CastFail& failure, const FailSources& from) {
    fail_detail::Converter convert(failure, from);
    CastFailOutcome out;
    out.line = convert.line();
    // Read after line(), which decides whether the failure has to wait.
    out.put_back = convert.put_back();
    engine::log::debug(fail_detail::kLog, "ui_action: cast fail — {} spell {} reason {:#04x} arg {} → {}",
                       failure.caster == Caster::Pet ? "Pet" : "Player", failure.spell, failure.reason,
                       failure.arg ? fmt::to_string(*failure.arg) : std::string("none"),
                       out.line ? engine::log::quoted(out.line->text) : std::string("none"));
    const fail_detail::SpellDisplay* row = from.spells ? from.spells->get(failure.spell) : nullptr;
    // The combat log gets an entry only for the player's own failures that produced a line on the
    // first try and whose spell has a name. A failure that was put back carries a retried mark and
    // adds none.
    if (out.line && row && failure.caster == Caster::Player && failure.retried == 0 && !row->name.empty()) {
        namespace t = combat_log::chat::templates;
        fail_detail::PendingCombat entry;
        entry.line = fail_detail::is_ability(row) ? t::kSpellFailPerform : t::kSpellFailCast;
        entry.fills.spell = row->name;
        // The general reason text is preferred when there is one. For reason 40 the screen shows
        // the item cooldown message, while the log names the text of
        // "SPELL_FAILED_ITEM_NOT_READY".
        entry.fills.named = out.line->arg_text.empty() ? out.line->text : out.line->arg_text;
        entry.sides = ui_chat::combat::LineSides::SelfOther;
        entry.kind = ui_chat::event::ChatEventKind::SpellFailedLocalPlayer;
        out.combat = std::move(entry);
    }
    return out;
}

// Codes past the end of the chosen table have no key, so mounting with code 10 or dismounting with
// code 3 shows nothing.
std::optional<std::string_view> mount_key(bool mount, uint32_t code) {
    if (mount) return code < fail_detail::kMountKeys.size() ? std::optional(fail_detail::kMountKeys[code]) : std::nullopt;
    return code < fail_detail::kDismountKeys.size() ? std::optional(fail_detail::kDismountKeys[code]) : std::nullopt;
}

std::string_view tame_key(uint8_t code) {
    // Codes start at 1 and the table at 0: code 1 reads entry 0 and code 11 entry 10. Code 0 and
    // codes from 12 up get the unknown-error key, so unlike mount_key this function has an answer
    // for every code.
    if (code >= 1 && code <= fail_detail::kTameKeys.size()) return fail_detail::kTameKeys[code - 1];
    return "PETTAME_UNKNOWNERROR";
}

std::optional<Shown> mount_line(bool mount, uint32_t code, const quarnel_ui::strings::Lookup& globals) {
    const auto key = mount_key(mount, code);
    if (!key) return std::nullopt;
    std::optional<std::string> text = fail_detail::template_of(globals, *key);
    if (!text || text->empty()) return std::nullopt;
    return Shown::keyed(*key, std::move(*text));
}

std::optional<Shown> tame_line(uint8_t code, const quarnel_ui::strings::Lookup& globals) {
    std::optional<std::string> reason = fail_detail::template_of(globals, tame_key(code));
    if (!reason || reason->empty()) return std::nullopt;
    // Two steps: the text of the reason becomes the value that fills the "ERR_TAME_FAILED"
    // template, and that key, not the reason's, decides the kind and the sound of the message.
    return keyed_error_line(UiError::s("ERR_TAME_FAILED", std::move(*reason)), globals);
}

std::optional<Shown> keyed_error_line(const UiError& error, const quarnel_ui::strings::Lookup& globals) {
    std::optional<std::string> text =
        ui_error_text(error, [&globals](std::string_view key) { return fail_detail::template_of(globals, key); });
    if (!text) return std::nullopt;
    // The catalogue is asked with the error's key, not with the filled text, so the values filled
    // in do not affect where the message goes.
    return Shown::keyed(error.key, std::move(*text));
}

// Without a catalogue row the message has no sound, and its kind is the one the caller gives.
Shown text_line(std::string text, MsgKind kind) { return Shown{std::move(text), nullptr, kind}; }

quarnel_ui::strings::Lookup globals_of(const quarnel_ui::script::UiScript& vm) {
    // Holds the interface by reference, so the lookup must not be kept longer than vm lives.
    return [&vm](std::string_view key) { return quarnel_ui::strings::global(vm.lua(), key); };
}

// Each queue is looked at through get() and opened with edit() only when it holds something, which
// keeps an empty queue from being marked as changed. Its content is swapped out before anything is
// shown, so an error queued while the messages go out stays in the queue for the next drain.
void drain_errors(quarnel_ui::script::UiScript& vm, ErrorQueues& queues, const FailSources& from, MessageSink& sink) {
    constexpr std::string_view tag = "ui_action";
    std::vector<CastFail> put_back;
    if (!queues.casts.get().failures.empty()) {
        // The batch's combat-log entries reach the chat log before its lines are shown.
        const std::vector<CastFail> failures = std::exchange(queues.casts.edit().failures, {});
        std::vector<Shown> lines;
        std::vector<fail_detail::PendingCombat> combat;
        for (const CastFail& f : failures) {
            CastFailOutcome out = convert_cast_fail(f, from);
            // Kept aside rather than queued at once; the line for this failure comes in a later
            // drain.
            if (out.put_back) put_back.push_back(*out.put_back);
            if (out.combat) combat.push_back(std::move(*out.combat));
            if (out.line) lines.push_back(Shown::keyed(out.line->key, std::move(out.line->text)));
        }
        // The chat log is opened for editing only when there is an entry to add.
        if (!combat.empty()) {
            ui_chat::feed::ChatLog& log = sink.chat.edit();
            for (fail_detail::PendingCombat& entry : combat) log.push_combat(std::move(entry));
        }
        show_messages(vm, sink, tag, lines);
    }
    if (!queues.mounts.get().results.empty()) {
        const auto results = std::exchange(queues.mounts.edit().results, {});
        show_messages_of(vm, sink, tag, results,
                         [&](const std::pair<bool, uint32_t>& r) { return mount_line(r.first, r.second, from.globals); });
    }
    if (!queues.tames.get().codes.empty()) {
        const auto codes = std::exchange(queues.tames.edit().codes, {});
        show_messages_of(vm, sink, tag, codes, [&](uint8_t code) { return tame_line(code, from.globals); });
    }
    if (!queues.keys.get().errors.empty()) {
        const auto errors = std::exchange(queues.keys.edit().errors, {});
        show_messages_of(vm, sink, tag, errors, [&](const UiError& e) { return keyed_error_line(e, from.globals); });
    }
    if (!queues.texts.get().texts.empty()) {
        auto texts = std::exchange(queues.texts.edit().texts, {});
        // The records are taken by mutable reference so that each text can be moved into its
        // message; the local list is not used afterwards.
        show_messages_of(vm, sink, tag, texts, [](std::pair<std::string, MsgKind>& t) -> std::optional<Shown> {
            return text_line(std::move(t.first), t.second);
        });
    }
    // Taken after the queues above were shown, so a key that the interface queued in response to
    // those events is still included. These errors carry a key alone, without values to fill in.
    const std::vector<std::string> own = vm.take_ui_errors();
    show_messages_of(vm, sink, tag, own,
                     [&](const std::string& key) { return keyed_error_line(UiError{{}, key}, from.globals); });

    if (!put_back.empty()) {
        auto& failures = queues.casts.edit().failures;
        // Appended behind any failures that arrived during this drain, and left for the next one.
        failures.insert(failures.end(), put_back.begin(), put_back.end());
    }
}

}  // namespace quarnel_app::ui_action
