#pragma once

#include <QString>
#include <QWidget>

namespace zentik {

// A top-level window of fixed size with a thin border and a caption bar that
// holds the caption alone: no system menu, no close, minimise or maximise
// button. The window draws its own frame, since window managers insist on
// adding buttons to frames they draw.
class CaptionedWindow : public QWidget {
public:
    CaptionedWindow(const QString& caption, QSize clientSize);

    // The inside of the frame and caption bar; the program's controls live here.
    QWidget& ClientArea() { return *client_; }

    // Centres the whole window, frame and caption bar included, on its screen.
    void CentreOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect CaptionBar() const;

    QWidget* client_;
};

}  // namespace zentik
