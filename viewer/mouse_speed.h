#pragma once

#include <optional>

namespace zentik {

enum class ReportingPanel { Picture1, Picture2 };

// Factor of the speed rule: k is 30 times the product of the pointer's
// distances from Picture1's inner left and top edges.
constexpr double kSpeedFactor = 30.0;

// The pacing count for a pointer at x, y in the reporting panel's pixels, or
// nothing when the computation faults (invalid, division by zero, overflow).
std::optional<float> PacingCountAt(ReportingPanel panel, float x, float y);

}  // namespace zentik
