// The least a Qt Widgets program does to show one picture: decode it and put
// it in a window of its size. Start-up measured against it tells Qt's own
// share from the viewer's.
//
//   one_picture_window PICTURE
#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: one_picture_window PICTURE\n");
        return 2;
    }
    QLabel label;
    label.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    // Qt would otherwise cap a top-level window at two thirds of the screen.
    label.setFixedSize(label.pixmap().size());
    label.show();
    return QApplication::exec();
}
