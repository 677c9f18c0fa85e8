#pragma once


#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/captioned_window.h"
#include "platform/image_holder.h"
#include "platform/label.h"
#include "platform/picture_decoding.h"
#include "platform/picture_panel.h"
#include "viewer/frame_table.h"
#include "viewer/mouse_speed.h"
#include "viewer/view_state.h"

namespace zentik {

class ScreenExposure;

extern const char* const kCaption;
extern const char* const kLabelText;

// The viewer's only window: Picture1 filling it, the inset Picture2 inside
// Picture1, the label inside Picture2, and 31 hidden holders with the pictures.
// It owns the view state and the frame table; its first activation on screen
// runs the program's start, which keeps control until the program ends.
class Vardeck_TQX : public CaptionedWindow {
public:
    using Activation = std::function<void(Vardeck_TQX&)>;

    // The program's only way to start, in these steps: decoding starts first,
    // at the very start if it can; the window is made with the pictures that
    // may still be decoding, and opened; at its first activation the holders
    // take their pictures, and then the program's start runs.
    static PictureDecoding StartDecodingPictures();
    // The pictures the holders carry, in the holders' order, as the program carries them.
    static std::vector<PictureFile> PictureFiles();
    Vardeck_TQX(Activation onFirstActivation, PictureDecoding pictures);
    // Shown at the centre of its screen.
    void Open();

    PicturePanel& Picture1() { return *picture1_; }
    PicturePanel& Picture2() { return *picture2_; }
    Label& Label1() { return *label1_; }
    ImageHolder& Image(int number) { return *images_.at(static_cast<std::size_t>(number - 1)); }
    const std::array<ImageHolder*, frame::kCount>& Images() const { return images_; }
    ViewState& State() { return state_; }
    FrameTable& Frames() { return frames_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateImages();
    PicturePanel* PanelOfImage(int number) const;  // nullptr: the window's client area
    void WireEvents();
    void StartWhenActiveOnScreen();
    void StartOnce();
    // Waits for the pictures and gives each holder its own; a picture that
    // cannot be decoded raises the run-time error.
    void HoldPictures();

    void HandleKeyPress(const std::int16_t& characterCode);
    void TrackMouse(ReportingPanel panel, const float& x, const float& y);
    void NextView();
    [[noreturn]] void QuitViewer();

    Activation onFirstActivation_;
    ViewState state_;
    FrameTable frames_;
    PicturePanel* picture1_;
    PicturePanel* picture2_;
    Label* label1_;
    std::array<ImageHolder*, frame::kCount> images_{};
    std::optional<PictureDecoding> decoding_;
    ScreenExposure* screenExposure_ = nullptr;
    bool onScreen_ = false;
    bool activated_ = false;
    QTimer activationWait_;
    bool started_ = false;
};

}  // namespace zentik
