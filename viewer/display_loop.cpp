#include "viewer/display_loop.h"

#include "platform/event_processing.h"
#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

constexpr std::int32_t kStartPacingCount = 1000000;

}  // namespace

void RunViewer(Vardeck_TQX& window, const LoopServices& services)
{
    const auto processEvents = [&](EventPoint point) {
        if (services.processEvents) {
            services.processEvents(point);
        } else {
            ProcessPendingEvents();
        }
    };
    ViewState& s = window.State();
    FrameTable& frames = window.Frames();
    PicturePanel& picture1 = window.Picture1();
    PicturePanel& picture2 = window.Picture2();
    const Pacing pacing(services.countLength, [&] { processEvents(EventPoint::EndOfWait); });

    LoadFrames(frames, window.Images(), picture1);
    pacing.StartupDelay();
    processEvents(EventPoint::EndOfStartup);
    picture2.SetShown(true);
    s.n = step::kRunning;
    s.k = kStartPacingCount;

    for (;;) {
        processEvents(EventPoint::PassHead);
        StepPhase(s);
        // Three separate tests: a view change inside one block's wait lets a
        // later-tested view run in this same pass.
        if (s.gh == view::kPerspective) {
            // Phase 9 is left over from the ten-phase views while stopped; it
            // shows as phase 0, which is what the next step counts it as.
            const int phase = s.l % kPerspectivePhases;
            picture2.SetShown(true);
            picture1.SetPicture(frames.At(frame::kFirstPerspective + phase));
            picture2.SetPicture(frames.At(frame::kFirstCloseUp + phase));
            pacing.FrameDelay(s);
        }
        if (s.gh == view::kExplanation) {
            picture2.SetShown(true);
            picture1.SetPicture(frames.At(frame::kExplanatoryPage));
            picture2.SetPicture(frames.At(frame::kSmallTitleScene));
            pacing.FrameDelay(s);
        }
        if (s.gh == view::kFront) {
            picture2.SetShown(false);
            picture1.SetPicture(frames.At(frame::kFirstFront + s.l));
            pacing.FrameDelay(s);
        }
    }
}

}  // namespace zentik
