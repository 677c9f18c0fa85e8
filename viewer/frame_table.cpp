/*
 * Hands out the decoded pictures by frame index, and fills the table once from the image holders,
 * entry i from holder i, with the title scene shown on Picture1 before the rest are read.
 */
#include "viewer/frame_table.h"

#include "platform/image_holder.h"
#include "platform/picture_panel.h"
#include "platform/runtime_error.h"

namespace zentik {

const Picture& FrameTable::At(int index) const
{
    if (index < 0 || index >= frame::kCount) {
        RaiseRuntimeError(RuntimeErrorKind::SubscriptOutOfRange, QStringLiteral("frame index %1").arg(index));
    }
    return entries_[static_cast<std::size_t>(index)];
}

void LoadFrames(FrameTable& frames, const std::array<ImageHolder*, frame::kCount>& holders, PicturePanel& picture1)
{
    const auto fill = [&](int entry) {
        frames.entries_[static_cast<std::size_t>(entry)] = holders[static_cast<std::size_t>(entry)]->CarriedPicture();
    };
    // The title scene goes up first: it is what the user sees while the rest loads.
    fill(frame::kTitleScene);
    picture1.SetPicture(frames.entries_[frame::kTitleScene]);
    // Entry 18 was filled above, so it is skipped here and each holder's picture is read once.
    for (int entry = 0; entry < frame::kCount; ++entry) {
        if (entry != frame::kTitleScene) fill(entry);
    }
}

}  // namespace zentik
