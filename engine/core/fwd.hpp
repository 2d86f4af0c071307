// Forward declarations of the engine core's types, for headers that only name them.
#pragma once

#include <cstddef>

namespace engine {

class Error;

class TraceChannel;

class TimeData;
class RealTime;
class VirtualTime;
class FrameTime;
struct TimeUpdateStrategy;

template <class T>
class Sender;
template <class T>
class Receiver;
class Select;
template <class T>
class SpscProducer;
template <class T>
class SpscConsumer;

template <class T>
class Task;
class TaskPool;
struct TaskPoolConfig;
struct TaskPoolOptions;
struct TaskPools;

namespace log {
enum class Level : unsigned char;
struct Target;
struct Filter;
struct Field;
}  // namespace log

}  // namespace engine
