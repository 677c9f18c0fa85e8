#pragma once

#include <QImage>
#include <QWidget>

#include "platform/picture.h"

namespace zentik {

// Carries one picture for the program to take; never drawn, takes no input.
class ImageHolder : public QWidget {
public:
    // The name, such as "Image19", is what a run-time error calls the holder.
    ImageHolder(const QString& name, QWidget* parent);

    // Takes the decoded picture as the standard picture type, without copying
    // it, and the picture's size. A picture that cannot be converted raises
    // the run-time error.
    void Carry(QImage decoded);
    const Picture& CarriedPicture() const { return picture_; }

private:
    Picture picture_;
};

}  // namespace zentik
