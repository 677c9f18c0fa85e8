#include "platform/image_holder.h"

namespace zentik {

ImageHolder::ImageHolder(QWidget* parent) : QWidget(parent)
{
    setEnabled(false);
    hide();
}

void ImageHolder::Carry(const Picture& picture)
{
    picture_ = picture;
    setGeometry(QRect(QPoint(0, 0), picture.size()));
}

}  // namespace zentik
