#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace zentik {

// Tells whether a top-level window has been on screen. Qt reports an X
// window exposed once it is mapped, but a window manager may show the frame
// around it only later: until then nothing drawn reaches the screen, and the
// server's own expose, on which Qt draws the window again, says when it can.
class ScreenExposure : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ScreenExposure(QWidget& window);

    // Elsewhere than on X, Qt's expose is the window system's own word.
    bool Seen() const;

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    bool exposedByServer_ = false;
};

}  // namespace zentik
