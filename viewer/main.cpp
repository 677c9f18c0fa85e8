#include <QApplication>

#include "platform/font_list.h"
#include "platform/session.h"
#include "viewer/display_loop.h"
#include "viewer/vardeck_tqx.h"

int main(int argc, char* argv[])
{
    zentik::PrepareSession();
    QApplication app(argc, argv);
    zentik::SessionIsUp();
    // Both take longer than creating and showing the window, and go on beside it.
    zentik::PictureDecoding pictures = zentik::Vardeck_TQX::StartDecodingPictures();
    const std::jthread fontList = zentik::StartReadingFontList();
    QApplication::setApplicationName(QStringLiteral(ZENTIK_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZENTIK_VERSION));
    QApplication::setOrganizationName(QStringLiteral(ZENTIK_COMPANY));

    zentik::Vardeck_TQX window([](zentik::Vardeck_TQX& viewer) { zentik::RunViewer(viewer, {}); }, std::move(pictures));
    window.CentreOnScreen();
    window.show();
    return QApplication::exec();
}
