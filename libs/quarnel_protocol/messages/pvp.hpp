// The player's pet and the stable, duels, honour and battlegrounds. Result codes, scoreboard values
// and battleground times are carried as read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::pvp {

// One packed pet action: a spell or command id in the low 24 bits; the top byte holds the action
// type in its low 6 bits and the autocast state in its top two.
struct PetActionEntry {
    // Kept packed as read; the accessors below unpack it on demand. For 0xC1000085 the action is
    // 0x85 (133), the type 1 and the autocast state 3.
    uint32_t raw = 0;
    [[nodiscard]] uint32_t action() const { return raw & 0xFFFFFF; }
    [[nodiscard]] uint8_t type() const { return uint8_t((raw >> 24) & 0x3F); }
    // The shift leaves just the top two bits, so the result is 0 to 3 and not a plain on/off flag.
    [[nodiscard]] uint8_t autocast() const { return uint8_t(raw >> 30); }
    // Tests the type with the autocast bits already masked off, so a top byte of 0x81 still counts
    // as type 1. Types 0 and 6 upward are not spells.
    [[nodiscard]] bool is_spell() const { return type() >= 1 && type() <= 5; }
    // Compares the whole word, so two entries for the same action with different autocast states
    // are unequal.
    bool operator==(const PetActionEntry&) const = default;
};
// spell is 32 bits wide to hold the ids of both wire layouts; the narrow one sends 16 bits.
struct PetSpellCooldown { uint32_t spell = 0, cooldown_ms = 0, category_cooldown_ms = 0; uint16_t category = 0; };
// When the message holds just a GUID, both vectors are empty and the words and bar slots are 0.
// The bar has ten entries even then, so its size says nothing about whether a pet is there.
struct PetSpells {
    std::vector<PetActionEntry> spells;
    std::vector<PetSpellCooldown> cooldowns;
    uint64_t pet = 0;
    std::array<PetActionEntry, 10> action_bar{};
    uint32_t first_word = 0;
    uint32_t second_word = 0;
};
struct PetCastFailed { uint32_t spell = 0; std::optional<uint8_t> reason; };  // reason on failure
struct PetTameFailure { uint8_t reason = 0; };
struct PetDismissSound { uint32_t sound = 0; Vector3d position; };

// slot has already been shifted down by the reader, so it is not the number on the wire.
struct StabledPet { std::string name; uint32_t number = 0, entry = 0, level = 0, loyalty = 0; uint8_t slot = 0; };
// slots is sent on its own and need not equal pets.size().
struct ListStabledPets { uint64_t stable_master = 0; uint8_t slots = 0; std::vector<StabledPet> pets; };
struct StableResult { uint8_t result = 0; };

struct DuelRequested { uint64_t flag_object = 0, requester = 0; };
struct DuelComplete { bool completed = false; };
struct DuelWinner { bool flag = false; std::string first, second; };
// Whole seconds, rounded down by the reader from a value a thousand times finer.
struct DuelCountdown { uint32_t seconds = 0; };

struct PvpCredit { uint64_t victim = 0; uint32_t honour = 0, rank = 0; };
// The neutral member names follow position and width; the reader gives the values no meaning.
struct InspectHonorStats {
    uint64_t player = 0;
    uint8_t first_byte = 0;
    uint32_t first_word = 0;
    std::array<uint16_t, 6> shorts{};
    std::array<uint32_t, 6> words{};
    uint8_t last_byte = 0;
};
// At most one of the three optionals is set: queued_times for status 1, join_time for 2,
// running_times for 3. When map is 0 nothing after it was read, so status is then a default and
// not a reported state.
struct BattlefieldStatus {
    uint32_t queue_slot = 0, map = 0;
    uint8_t bracket = 0;
    uint32_t instance = 0, status = 0;
    std::optional<std::pair<uint32_t, uint32_t>> queued_times;
    std::optional<uint32_t> join_time;
    std::optional<std::pair<uint32_t, uint32_t>> running_times;
};
struct BattlefieldList { uint64_t battlemaster = 0; uint32_t map = 0; uint8_t bracket = 0; std::vector<uint32_t> instances; };
struct BattlefieldPosition { uint64_t guid = 0; float x = 0, y = 0; };
// positions holds at most kMaxStoredPositions entries. carrier is separate and may be set while
// the list is empty.
struct BattlefieldPositions { std::vector<BattlefieldPosition> positions; std::optional<BattlefieldPosition> carrier; };
// statistics can be shorter than the count that was sent, as the reader keeps only the first
// kMaxStoredStatistics.
struct PvpLogRow { uint64_t player = 0; std::array<uint32_t, 5> values{}; std::vector<uint32_t> statistics; };
// winner has a value only if finished is true; a winner of 0 is a real value, distinct from none.
struct PvpLogData { std::vector<PvpLogRow> rows; std::optional<uint8_t> winner; bool finished = false; };

// These two limit what is stored, not what is accepted: the reader still consumes the surplus
// entries to stay aligned with the body.
inline constexpr size_t kMaxStoredStatistics = 8;
inline constexpr size_t kMaxStoredPositions = 40;

ParseResult<PetCastFailed> read_pet_cast_failed(wire::ReadCursor& c);
ParseResult<DuelRequested> read_duel_requested(wire::ReadCursor& c);
ParseResult<DuelComplete> read_duel_complete(wire::ReadCursor& c);
ParseResult<DuelWinner> read_duel_winner(wire::ReadCursor& c);
ParseResult<PetTameFailure> read_pet_tame_failure(wire::ReadCursor& c);
ParseResult<PetSpells> read_pet_spells(wire::ReadCursor& c);
ParseResult<BattlefieldList> read_battlefield_list(wire::ReadCursor& c);
ParseResult<ListStabledPets> read_list_stabled_pets(wire::ReadCursor& c);
ParseResult<StableResult> read_stable_result(wire::ReadCursor& c);
ParseResult<PvpCredit> read_pvp_credit(wire::ReadCursor& c);
ParseResult<DuelCountdown> read_duel_countdown(wire::ReadCursor& c);
ParseResult<BattlefieldStatus> read_battlefield_status(wire::ReadCursor& c);
ParseResult<InspectHonorStats> read_inspect_honor_stats(wire::ReadCursor& c);
ParseResult<PvpLogData> read_pvp_log_data(wire::ReadCursor& c);
ParseResult<BattlefieldPositions> read_battlefield_positions(wire::ReadCursor& c);
ParseResult<PetDismissSound> read_pet_dismiss_sound(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::pvp
