// Session events: what the game sees of the world connection. One event is a kind (the key under
// which the game registers its handlers) and the kind's payload, owned by the event; kinds that carry
// nothing hold no payload. The payload sits in a type-erased box rather than a 275-way variant, so a
// file that handles a few kinds compiles as fast as any other.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/dial_failure.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/movement.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_protocol/messages/spells.hpp"
#include "quarnel_protocol/realm_info.hpp"

namespace quarnel_protocol::events {

enum class SessionEventKind : uint16_t {
    LoginStage = 0,
    RealmList = 1,
    LoginQueued = 2,
    LoginFailed = 3,
    CharacterList = 4,
    CharActionResult = 5,
    Connected = 6,
    CharacterLoginFailed = 7,
    LoggedOut = 8,
    LogoutResponse = 9,
    LogoutCancelled = 10,
    Disconnected = 11,
    ObjectCreate = 12,
    ItemCreate = 13,
    ObjectMove = 14,
    UnitMove = 15,
    ObjectValues = 16,
    ObjectsRemoved = 17,
    ObjectDestroyed = 18,
    CinematicTriggered = 19,
    MoveTimeSkipped = 20,
    MonsterMove = 21,
    Teleport = 22,
    Worldport = 23,
    TransferPending = 24,
    TransferAborted = 25,
    TimeSpeed = 26,
    ServerUnixTime = 27,
    BindPoint = 28,
    GmTicket = 29,
    GmTicketCreated = 30,
    GmTicketUpdated = 31,
    GmTicketDeleted = 32,
    GmTicketSystemStatus = 33,
    GmTicketStatusUpdate = 34,
    BinderConfirm = 35,
    SummonRequest = 36,
    TalentWipeConfirm = 37,
    PetUnlearnConfirm = 38,
    RaidGroupOnly = 39,
    AreaSpiritHealerTime = 40,
    BattlefieldStatus = 41,
    PvpLogData = 42,
    BattlefieldList = 43,
    BattlefieldPositions = 44,
    TabardVendorActivate = 45,
    SaveGuildEmblemResult = 46,
    GroupJoinedBattleground = 47,
    BattlegroundPlayer = 48,
    MeetingStoneSetQueue = 49,
    MeetingStoneNotice = 50,
    TutorialFlags = 51,
    PlayerBound = 52,
    Proficiency = 53,
    Reputations = 54,
    ReputationDelta = 55,
    ReputationVisible = 56,
    PlayerName = 57,
    PetName = 58,
    CreatureName = 59,
    GameObjectInfo = 60,
    GameObjectCustomAnim = 61,
    GameObjectDespawnAnim = 62,
    OpenContainer = 63,
    StandStateUpdate = 64,
    FishNotHooked = 65,
    FishEscaped = 66,
    PlaySound = 67,
    PlayMusic = 68,
    PlayObjectSound = 69,
    Weather = 70,
    TextEmote = 71,
    Emote = 72,
    SpellBook = 73,
    ActionButtons = 74,
    SpellLearned = 75,
    SpellRemoved = 76,
    SpellSuperceded = 77,
    CastResult = 78,
    PetSpells = 79,
    PetMode = 80,
    PetActionFeedback = 81,
    PetCastFailed = 82,
    PetTameFailure = 83,
    PetNameInvalid = 84,
    PetBroken = 85,
    PetActionSound = 86,
    PetDismissSound = 87,
    ItemTemplate = 88,
    Chat = 89,
    ChannelNotify = 90,
    ChannelList = 91,
    ChatPlayerNotFound = 92,
    ChatWrongFaction = 93,
    Notification = 94,
    AreaTriggerMessage = 95,
    ServerMessage = 96,
    ZoneUnderAttack = 97,
    DefenseMessage = 98,
    ChatRestricted = 99,
    PlayedTime = 100,
    RandomRoll = 101,
    InventoryFailure = 102,
    AttackStart = 103,
    AttackStop = 104,
    AttackerState = 105,
    AttackSwingError = 106,
    CancelCombat = 107,
    FeignDeathResisted = 108,
    AiReaction = 109,
    SpellStart = 110,
    SpellGo = 111,
    SpellChainTargets = 112,
    SpellFailedOther = 113,
    SpellDelayed = 114,
    CancelAutoRepeat = 115,
    SpellCooldowns = 116,
    ItemCooldown = 117,
    ItemTime = 118,
    ItemEnchantTime = 119,
    SpellModifier = 120,
    CooldownEvent = 121,
    ClearCooldown = 122,
    CooldownCheat = 123,
    ChannelStart = 124,
    ChannelUpdate = 125,
    AuraDuration = 126,
    PlaySpellVisual = 127,
    SpellDamageLog = 128,
    PeriodicAuraLog = 129,
    SpellHealLog = 130,
    SpellEnergizeLog = 131,
    DamageShield = 132,
    EnvironmentalDamageLog = 133,
    SpellLogMiss = 134,
    PartyKillLog = 135,
    SpellInstaKillLog = 136,
    ProcResist = 137,
    SpellOrDamageImmune = 138,
    SpellDispelLog = 139,
    DispelFailed = 140,
    EnchantmentLog = 141,
    SpellLogExecute = 142,
    XpGain = 143,
    ExplorationXp = 144,
    LevelUp = 145,
    GossipMenu = 146,
    QuestGiverStatus = 147,
    QuestGreeting = 148,
    QuestDetail = 149,
    QuestProgress = 150,
    QuestOffer = 151,
    QuestComplete = 152,
    QuestTemplate = 153,
    QuestObjectiveKill = 154,
    QuestObjectiveItem = 155,
    QuestObjectivesComplete = 156,
    QuestFailed = 157,
    QuestLogFull = 158,
    QuestPushResult = 159,
    QuestConfirmAccept = 160,
    QuestGiverInvalid = 161,
    QuestGiverFailed = 162,
    GossipComplete = 163,
    GossipPoi = 164,
    NpcGreeting = 165,
    VendorInventory = 166,
    TrainerList = 167,
    InvalidatePlayer = 168,
    ListStabledPets = 169,
    StableResult = 170,
    TrainerBuySucceeded = 171,
    TrainerBuyFailed = 172,
    VendorBuyResult = 173,
    VendorSellFailed = 174,
    VendorBuyFailed = 175,
    ShowBank = 176,
    BuyBankSlotResult = 177,
    LootResponse = 178,
    LootError = 179,
    LootRemoved = 180,
    LootMoneyNotify = 181,
    LootClearMoney = 182,
    LootReleaseResponse = 183,
    LootStartRoll = 184,
    LootRoll = 185,
    LootRollWon = 186,
    LootAllPassed = 187,
    LootMasterList = 188,
    ItemPushResult = 189,
    Pong = 190,
    ForceSpeedChange = 191,
    SpeedChanged = 192,
    MountResult = 193,
    MountSpecial = 194,
    ClientControl = 195,
    PacketDropped = 196,
    CorpseQuery = 197,
    CorpseReclaimDelay = 198,
    DurabilityDamageDeath = 199,
    ResurrectRequest = 200,
    SpiritHealerConfirm = 201,
    MoveMode = 202,
    SplineMoveMode = 203,
    KnockBack = 204,
    GroupInvite = 205,
    GroupDecline = 206,
    GroupUninvited = 207,
    GroupLeaderChanged = 208,
    GroupDestroyed = 209,
    GroupList = 210,
    PartyCommandResult = 211,
    PartyMemberStats = 212,
    MinimapPing = 213,
    RaidTargetSet = 214,
    RaidTargetList = 215,
    ReadyCheckRequest = 216,
    ReadyCheckAnswer = 217,
    RaidInstanceInfo = 218,
    RaidInstanceMessage = 219,
    InstanceSaveCreated = 220,
    InstanceReset = 221,
    InstanceResetFailed = 222,
    UpdateLastInstance = 223,
    UpdateInstanceOwnership = 224,
    DuelRequested = 225,
    DuelOutOfBounds = 226,
    DuelInBounds = 227,
    DuelComplete = 228,
    DuelWinner = 229,
    DuelCountdown = 230,
    InspectHonorStats = 231,
    PvpCredit = 232,
    MirrorTimerStart = 233,
    MirrorTimerPause = 234,
    MirrorTimerStop = 235,
    FriendList = 236,
    IgnoreList = 237,
    FriendStatus = 238,
    WhoResults = 239,
    GuildQueryResponse = 240,
    GuildRoster = 241,
    GuildEvent = 242,
    GuildCommandResult = 243,
    GuildInvite = 244,
    GuildDecline = 245,
    GuildInfo = 246,
    PetitionShowList = 247,
    PetitionShowSignatures = 248,
    PetitionSignResults = 249,
    PetitionQueryResponse = 250,
    TurnInPetitionResults = 251,
    PetitionDeclined = 252,
    PetitionRenamed = 253,
    TaxiNodesShown = 254,
    TaxiNodeStatus = 255,
    ActivateTaxiReply = 256,
    NewTaxiPath = 257,
    MailList = 258,
    SendMailResult = 259,
    PageText = 260,
    MailItemText = 261,
    ReceivedMail = 262,
    NextMailTime = 263,
    AuctionHello = 264,
    AuctionCommandResult = 265,
    AuctionListResult = 266,
    AuctionOwnerListResult = 267,
    AuctionBidderListResult = 268,
    AuctionBidderNotification = 269,
    AuctionOwnerNotification = 270,
    AuctionRemovedNotification = 271,
    TradeStatus = 272,
    TradeStatusExtended = 273,
    WorldStates = 274,
};
inline constexpr uint16_t kSessionEventKindCount = 275;

std::string_view to_string(SessionEventKind kind);

// All kinds in order, from either end.
class SessionEventKindIter {
public:
    std::optional<SessionEventKind> next();
    std::optional<SessionEventKind> next_back();
    // Skips n kinds, then yields the next one.
    std::optional<SessionEventKind> nth(size_t n);
    [[nodiscard]] size_t remaining() const { return size_t(back_ - front_); }

private:
    uint16_t front_ = 0;
    uint16_t back_ = kSessionEventKindCount;
};

enum class EntityKind : uint8_t { Player = 0, Unit, GameObject, DynamicObject, Corpse, Other };
std::string_view to_string(EntityKind kind);

struct LoginRefusal {
    enum class Server : uint8_t { Logon, World };
    Server server = Server::Logon;
    uint8_t result = 0;
    // "Logon(4)", "World(13)"
    [[nodiscard]] std::string text() const;
    bool operator==(const LoginRefusal&) const = default;
};

using messages::Vector3d;
using messages::update_object::fields::ObjectFields;

// Payloads of the kinds whose shape is not one parsed record as it stands.
struct LoginStage { uint8_t stage = 0; };
struct RealmList {
    std::vector<RealmInfo> realms;
    // Whether the session waits at the realm list for a pick. A list that answers a refresh over the
    // character screens does not: the session stays on its realm, and the list is only data.
    bool awaits_choice = true;
};
// A report from the realm's login queue: the realm's name and the place, each when known.
struct LoginQueued {
    std::optional<std::string> realm;
    std::optional<uint32_t> position;
};
// What a terminal login failure asks for that this client never sends: nothing (the failure is not
// terminal) or the world server's client module.
enum class TerminalReason : uint8_t { None, ClientModule };
// A logon or world handshake that failed: its text (the error and its causes), the unreachable
// address when nothing could be dialled, the server's refusal when one refused, and whether it is
// terminal: the server asks for something this client never does (`reason` says which), so no
// resubmit can cure it and the text itself says why.
struct LoginFailed {
    std::string text;
    std::optional<DialFailure> dial;
    std::optional<LoginRefusal> refusal;
    bool terminal = false;
    TerminalReason reason = TerminalReason::None;
};
struct CharacterList {
    std::vector<messages::roster::Character> characters;
    std::optional<RealmInfo> realm;
};
struct CharActionResult { uint8_t action = 0; uint8_t result = 0; };
struct Connected {
    std::string name;
    uint64_t guid = 0;
    std::optional<std::vector<uint8_t>> tutorial_flags;
    uint32_t billing_rested = 0;
    std::optional<std::vector<std::string>> hidden_addons;
};
struct Disconnected { std::string text; };

struct ObjectCreate {
    uint64_t guid = 0;
    EntityKind kind = EntityKind::Other;
    Vector3d position;
    float orientation = 0;
    float scale = 1;
    std::optional<uint32_t> display_id;
    ObjectFields fields;
    std::optional<messages::movement::TransportPose> transport;
    std::optional<messages::update_object::movement::SplinePath> spline;
    std::optional<uint32_t> transport_time;
    std::optional<std::pair<uint32_t, float>> living;  // movement flags, pitch
    std::optional<std::array<float, 6>> speeds;        // by SpeedKind
    std::optional<uint8_t> unknown_type;               // a type byte of 8 or more, read as a plain object
};
struct ItemCreate { uint64_t guid = 0; ObjectFields fields; bool is_container = false; };
struct ObjectMove { uint64_t guid = 0; Vector3d position; float orientation = 0; };
// Relay kind: 0 unroot, 1 root, 2 any other move, 3 heartbeat, 4 teleport.
struct UnitMove { uint64_t guid = 0; messages::movement::MovementInfo movement; uint8_t relay_kind = 2; };
struct ObjectValues { uint64_t guid = 0; ObjectFields fields; };
struct ObjectsRemoved { std::vector<uint64_t> guids; };
struct ObjectDestroyed { uint64_t guid = 0; };
struct Worldport { uint32_t map = 0; Vector3d position; float orientation = 0; bool new_world = false; };
struct TransferPending { uint32_t map = 0; std::optional<uint32_t> transport; };
struct BindPoint { uint32_t area = 0; };
struct Proficiency { uint32_t item_class = 0; uint32_t subclass_mask = 0; };
struct CreatureName {
    uint32_t entry = 0;
    std::optional<std::string> name;
    std::optional<std::string> subname;
    uint32_t type_flags = 0, creature_type = 0, family = 0, rank = 0, display_id = 0;
    bool civilian = false, racial_leader = false;
};
struct QuestFailed { uint32_t quest = 0; bool timer = false; };
struct SpeedChanged { uint64_t guid = 0; float speed = 0; messages::movement::SpeedKind kind{}; };
// `parse_failed` is false when the decoder drops an opcode without a reader; the network session
// sends true for a body that failed to parse.
struct PacketDropped { uint16_t opcode = 0; bool parse_failed = false; };
struct UpdateInstanceOwnership { bool owned = false; };
// From SMSG_INIT_WORLD_STATES the list with its map and zone; from SMSG_UPDATE_WORLD_STATE one pair.
struct WorldStates {
    std::vector<std::pair<uint32_t, uint32_t>> states;  // state id, value
    std::optional<std::pair<uint32_t, uint32_t>> map_zone;
};
// Kill progress without the GUID of the object killed or used.
struct QuestObjectiveKill { uint32_t quest = 0, entry = 0, count = 0, required = 0; };
// The taxi node map without its show flag (a map with the flag 0 gives no event).
struct TaxiNodesShown { uint64_t flight_master = 0; uint32_t current_node = 0; std::array<uint32_t, 8> mask{}; };
// The spellbook with its ids widened.
struct SpellBook { std::vector<uint32_t> spells; std::vector<messages::spells::SpellCooldown> cooldowns; };
struct SpellSuperceded { uint32_t old_spell = 0; uint32_t new_spell = 0; };
struct SpellStart {
    std::optional<uint64_t> target;  // the unit target of the target block
    std::optional<uint32_t> ammo;
    uint64_t caster = 0;
    uint32_t spell = 0;
    uint32_t cast_time_ms = 0;
    uint16_t cast_flags = 0;
};
struct SpellGo {
    std::optional<uint64_t> unit_target;
    std::optional<uint64_t> object_target;
    std::optional<Vector3d> destination;
    std::vector<uint64_t> hits;
    std::vector<messages::spells::SpellMissTarget> misses;
    std::optional<uint32_t> ammo;
    uint32_t spell = 0;
    uint16_t cast_flags = 0;
    // The second GUID of the message, or its first when the second is 0; the first GUID is the
    // source item when it differs from the caster.
    uint64_t caster = 0;
    std::optional<uint64_t> source_item;
};

class SessionEvent {
public:
    SessionEvent() = default;
    explicit SessionEvent(SessionEventKind kind) : kind_(kind) {}
    template <class T>
    SessionEvent(SessionEventKind kind, T payload) : kind_(kind), payload_(std::move(payload)) {}

    [[nodiscard]] SessionEventKind kind() const { return kind_; }
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::any_cast<T>(&payload_);
    }
    template <class T>
    [[nodiscard]] T* get() {
        return std::any_cast<T>(&payload_);
    }
    [[nodiscard]] bool has_payload() const { return payload_.has_value(); }

private:
    SessionEventKind kind_ = SessionEventKind::PacketDropped;
    std::any payload_;
};

// The kind of an event that is given away (the event is dropped).
inline SessionEventKind kind_of(SessionEvent&& event) {
    const SessionEventKind k = event.kind();
    SessionEvent dropped = std::move(event);
    return k;
}

}  // namespace quarnel_protocol::events
