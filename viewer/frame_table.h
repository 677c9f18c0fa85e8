#pragma once

#include <array>

#include "platform/picture.h"

namespace zentik {

class ImageHolder;
class PicturePanel;

// Entries of the frame table, by role.
namespace frame {
constexpr int kCount = 31;
constexpr int kFirstPerspective = 0;  // nine perspective phases
constexpr int kFirstCloseUp = 9;      // close-up of perspective phase i is kFirstCloseUp + i
constexpr int kTitleScene = 18;
constexpr int kExplanatoryPage = 19;
constexpr int kSmallTitleScene = 20;
constexpr int kFirstFront = 21;       // ten front-view phases
}  // namespace frame

// Shared references to the 31 decoded pictures, filled once at start.
class FrameTable {
public:
    // Refuses an index outside 0..30 with the run-time error, before reading.
    const Picture& At(int index) const;

private:
    friend void LoadFrames(FrameTable& frames, const std::array<ImageHolder*, frame::kCount>& holders,
                           PicturePanel& picture1);
    std::array<Picture, frame::kCount> entries_;
};

// Fills the table from the holders, entry i from holder i, putting the title
// scene into Picture1 before any other entry is filled.
void LoadFrames(FrameTable& frames, const std::array<ImageHolder*, frame::kCount>& holders, PicturePanel& picture1);

}  // namespace zentik
