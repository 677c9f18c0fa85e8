#pragma once

#include <QRect>
#include <QSize>

namespace zentik::layout {

// Pixels; each position is measured from the inner top-left corner of the
// control's parent. The layout is 15 twips to the pixel.
constexpr QSize kClientArea{903, 602};
constexpr QRect kPicture1{0, 0, 903, 768};
constexpr QRect kPicture2{496, 344, 417, 257};  // inside Picture1
constexpr QRect kLabel1{312, 224, 81, 25};      // inside Picture2

}  // namespace zentik::layout
