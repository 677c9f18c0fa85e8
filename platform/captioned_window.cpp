#include "platform/captioned_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "platform/frame_lines.h"

namespace zentik {
namespace {

constexpr int kBorder = 3;       // pixels of frame on every side
constexpr int kCaptionBar = 18;  // height of the caption bar
constexpr int kCaptionGap = 1;   // between caption bar and client area
constexpr int kCaptionTextIndent = 4;

const QColor kFace{0xd4, 0xd0, 0xc8};
const QColor kLight{0xff, 0xff, 0xff};
const QColor kShadow{0x80, 0x80, 0x80};
const QColor kDarkShadow{0x40, 0x40, 0x40};
const QColor kActiveCaptionFrom{0x0a, 0x24, 0x6a};
const QColor kActiveCaptionTo{0xa6, 0xca, 0xf0};
const QColor kInactiveCaptionFrom{0x80, 0x80, 0x80};
const QColor kInactiveCaptionTo{0xc0, 0xc0, 0xc0};

QFont CaptionFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

}  // namespace

CaptionedWindow::CaptionedWindow(const QString& caption, QSize clientSize)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), client_(new QWidget(this))
{
    setWindowTitle(caption);
    const int top = kBorder + kCaptionBar + kCaptionGap;
    client_->setGeometry(kBorder, top, clientSize.width(), clientSize.height());
    setFixedSize(clientSize.width() + 2 * kBorder, top + clientSize.height() + kBorder);
}

void CaptionedWindow::CentreOnScreen()
{
    const QScreen* onScreen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (onScreen == nullptr) return;
    QRect whole(QPoint(0, 0), size());
    whole.moveCenter(onScreen->geometry().center());
    move(whole.topLeft());
}

QRect CaptionedWindow::CaptionBar() const
{
    return QRect(kBorder, kBorder, width() - 2 * kBorder, kCaptionBar);
}

void CaptionedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, kFace);
    // Raised edge: light above and left, shadow and a dark outline below and right.
    FillFrameLine(painter, all, kFace, kDarkShadow);
    FillFrameLine(painter, all.adjusted(1, 1, -1, -1), kLight, kShadow);

    const QRect bar = CaptionBar();
    const bool active = isActiveWindow();
    // Shaded in the window's own pixels, then enlarged with the window, so
    // that an enlarged screen shows the very same shades.
    QImage shading(bar.size(), QImage::Format_RGB32);
    {
        QPainter shader(&shading);
        QLinearGradient shade(QPoint(0, 0), QPoint(bar.width() - 1, 0));
        shade.setColorAt(0, active ? kActiveCaptionFrom : kInactiveCaptionFrom);
        shade.setColorAt(1, active ? kActiveCaptionTo : kInactiveCaptionTo);
        shader.fillRect(shading.rect(), shade);
    }
    painter.drawImage(bar, shading);

    painter.setFont(CaptionFont());
    painter.setPen(active ? Qt::white : kFace);
    const QRect textArea = bar.adjusted(kCaptionTextIndent, 0, -kCaptionTextIndent, 0);
    const QString text = painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

void CaptionedWindow::changeEvent(QEvent* event)
{
    // Drawn at once: the program may be about to count without taking events.
    if (event->type() == QEvent::ActivationChange) repaint(CaptionBar());
    QWidget::changeEvent(event);
}

void CaptionedWindow::showEvent(QShowEvent* event)
{
    // Without a window manager nothing gives the new window the keyboard; a
    // window manager would give it anyway.
    if (windowHandle() != nullptr) windowHandle()->requestActivate();
    QWidget::showEvent(event);
}

void CaptionedWindow::resizeEvent(QResizeEvent* event)
{
    // Not every window manager holds a window to its size hints, and without
    // one nothing does: the window puts itself back and draws itself whole.
    if (event->size() != minimumSize()) {
        resize(minimumSize());
        repaint();
    }
    QWidget::resizeEvent(event);
}

void CaptionedWindow::mousePressEvent(QMouseEvent* event)
{
    // Dragging the caption bar moves the window, as a window manager's would.
    if (event->button() == Qt::LeftButton && CaptionBar().contains(event->position().toPoint()) &&
        windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
    }
}

}  // namespace zentik
