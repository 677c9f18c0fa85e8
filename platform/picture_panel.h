#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>

#include "platform/click_reports.h"
#include "platform/picture.h"

namespace zentik {

// A framed panel that shows one picture at its natural size, top-left at the
// panel's inner corner, clipped. Changes reach the screen at once, without
// waiting for event processing, because the viewer busy-waits between them.
class PicturePanel : public QFrame {
public:
    explicit PicturePanel(QWidget* parent);

    void SetPicture(const Picture& picture);
    const Picture& CurrentPicture() const { return picture_; }
    void SetShown(bool shown);

    // characterCode is the UTF-16 code unit typed; handlers read it and leave it as it is.
    std::function<void(const std::int16_t& characterCode)> onKeyPress;
    // x and y are pixels from the panel's inner top-left corner.
    std::function<void(std::int16_t button, std::int16_t shift, const float& x, const float& y)> onMouseMove;
    ClickReports& clicks;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Picture picture_;
};

}  // namespace zentik
