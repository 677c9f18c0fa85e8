#include "viewer/mouse_speed.h"

#include <cfenv>
#include <cmath>

#include "viewer/layout.h"

namespace zentik {

std::optional<float> PacingCountAt(ReportingPanel panel, float x, float y)
{
    // Picture2 reports in its own pixels; its offset carries them into Picture1's.
    const double across = panel == ReportingPanel::Picture2 ? x + double{layout::kPicture2.left()} : double{x};
    const double down = panel == ReportingPanel::Picture2 ? y + double{layout::kPicture2.top()} : double{y};

    std::feclearexcept(FE_ALL_EXCEPT);
    // volatile keeps the computation between the flag clearing and the test.
    volatile const double product = across * kSpeedFactor * down;
    volatile const float k = static_cast<float>(product);
    const float stored = k;
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0 || !std::isfinite(stored)) {
        return std::nullopt;
    }
    return stored;
}

}  // namespace zentik
