// Forward declarations of the ECS area; headers include this, only sources include the full headers.
#pragma once

#include <cstdint>

namespace engine::frozen {

struct Entity;
struct Label;
using ScheduleLabel = Label;
using SetLabel = Label;
using Tick = uint64_t;
using TypeIndex = uint32_t;

class World;
class ComponentStore;
template <class C> class Storage;
template <class C> class Mut;
template <class... T> class Query;
class Commands;
class EntityCommands;
class CommandQueue;
template <class M> class Messages;
template <class M> class MessageReader;
template <class M> class MessageWriter;
template <class T> class Local;
template <class T> struct In;
template <class R> class Res;
template <class R> class ResMut;
template <class P> class Option;
template <class C> class RemovedComponents;
template <class E> class Trigger;
class System;
class SystemConfigs;
class SetConfigs;
class Condition;
class Schedule;
class Schedules;
struct SystemId;
struct RunError;
struct ComponentHooks;
template <class S> struct State;
template <class S> struct NextState;

}  // namespace engine::frozen
