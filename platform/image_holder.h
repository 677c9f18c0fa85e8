#pragma once

#include <QWidget>

#include "platform/picture.h"

namespace zentik {

// Carries one picture for the program to take; never drawn, takes no input.
class ImageHolder : public QWidget {
public:
    ImageHolder(const Picture& picture, QWidget* parent);

    const Picture& CarriedPicture() const { return picture_; }

private:
    Picture picture_;
};

}  // namespace zentik
