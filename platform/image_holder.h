#pragma once

#include <QWidget>

#include "platform/picture.h"

namespace zentik {

// Carries one picture for the program to take; never drawn, takes no input.
class ImageHolder : public QWidget {
public:
    explicit ImageHolder(QWidget* parent);

    // The holder takes the picture's size.
    void Carry(const Picture& picture);
    const Picture& CarriedPicture() const { return picture_; }

private:
    Picture picture_;
};

}  // namespace zentik
