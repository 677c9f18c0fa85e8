/*
 * A hidden, disabled widget that holds one converted picture and sizes itself to it.
 */
#include "platform/image_holder.h"

#include "platform/runtime_error.h"

namespace zentik {

ImageHolder::ImageHolder(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setEnabled(false);
    hide();
}

void ImageHolder::Carry(QImage decoded)
{
    picture_ = Picture::fromImage(std::move(decoded));
    // The error names the holder by its object name. RaiseRuntimeError never returns, so
    // setGeometry runs only for a valid picture.
    if (picture_.isNull()) {
        RaiseRuntimeError(RuntimeErrorKind::InvalidPicture,
                          QStringLiteral("%1 cannot be converted to a picture").arg(objectName()));
    }
    setGeometry(QRect(QPoint(0, 0), picture_.size()));
}

}  // namespace zentik
