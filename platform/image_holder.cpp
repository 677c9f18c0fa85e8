#include "platform/image_holder.h"

namespace zentik {

ImageHolder::ImageHolder(const Picture& picture, QWidget* parent) : QWidget(parent), picture_(picture)
{
    setGeometry(QRect(QPoint(0, 0), picture.size()));
    setEnabled(false);
    hide();
}

}  // namespace zentik
