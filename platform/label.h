#pragma once

#include <QLabel>

#include "platform/click_reports.h"

namespace zentik {

// A bordered one-line text label that reports Click and DblClick and keeps all
// mouse input over it to itself.
class Label : public QLabel {
public:
    Label(const QString& text, QWidget* parent);

    ClickReports& clicks;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The text keeps the indent that a label gives it inside a frame.
    void IndentAsInAFrame();
    bool indentMeasured_ = false;
};

}  // namespace zentik
