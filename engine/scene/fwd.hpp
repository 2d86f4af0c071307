// Forward declarations of the scene area.
#pragma once

namespace engine {

struct ChildOf;
struct Children;
struct Transform;
struct GlobalTransform;
enum class Visibility : unsigned char;
struct InheritedVisibility;
struct ViewVisibility;
struct RenderLayers;
struct Name;

}  // namespace engine
