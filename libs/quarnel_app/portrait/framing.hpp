// Where a model pane's camera looks: what a display offers for framing, and the head point of a
// model's rest skeleton.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_app::portrait::framing {

// One of a model's cameras at one moment: position, target, roll, field of view, near and far.
using CameraSample = quarnel_assets::m2::CameraPose;

// What the entity display hands the framing for one display.
struct DisplayAnchors {
    std::optional<CameraSample> portrait_camera;
    std::optional<CameraSample> body_camera;  // the character-sheet camera
    std::optional<glm::vec3> head;
    glm::vec3 centre{0.0f};
    float height = 0;
    float width = 0;
    bool operator==(const DisplayAnchors&) const = default;
};

// The head point of the rest skeleton in model space: from the head joint when the model names one,
// else from the head attachment (id 11) and its offset. None without either, or when the joint chain
// leaves the skeleton or loops.
std::optional<glm::vec3> head_anchor(std::span<const quarnel_assets::model::ModelJoint> joints,
                                     std::optional<uint16_t> head_joint,
                                     std::span<const quarnel_assets::model::ModelAttachment> attachments);

}  // namespace quarnel_app::portrait::framing
