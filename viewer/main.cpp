#include <QApplication>

#include "platform/font_list.h"
#include "platform/session.h"
#include "viewer/display_loop.h"
#include "viewer/vardeck_tqx.h"

int main(int argc, char* argv[])
{
    zentik::PrepareSession();
    // Needs nothing of Qt's window system, so it goes on while that comes up.
    // After the session check, which may end the program: no thread runs yet.
    zentik::PictureDecoding pictures = zentik::Vardeck_TQX::StartDecodingPictures();
    QApplication app(argc, argv);
    zentik::SessionIsUp();
    // Takes longer than making and showing the window, and goes on beside it.
    const std::jthread fontList = zentik::StartReadingFontList();
    QApplication::setApplicationName(QStringLiteral(ZENTIK_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZENTIK_VERSION));
    QApplication::setOrganizationName(QStringLiteral(ZENTIK_COMPANY));

    zentik::Vardeck_TQX window([](zentik::Vardeck_TQX& viewer) { zentik::RunViewer(viewer, {}); }, std::move(pictures));
    window.Open();
    return QApplication::exec();
}
