#include "viewer/vardeck_tqx.h"

#include <QCloseEvent>
#include <QWindow>

#include <chrono>

#include "platform/outside_destroy.h"
#include "platform/picture_decoding.h"
#include "platform/placement.h"
#include "platform/program_end.h"
#include "platform/runtime_error.h"
#include "platform/screen_exposure.h"
#include "viewer/key_commands.h"
#include "viewer/layout.h"

namespace zentik {

const char* const kCaption =
    "    Tolvaren Skyrill    Conventional Rotors / Parallel Crankshafts / Cardan Joints      "
    "Use: SpaceBar + - / * mouse , .   ESC to Quit";
const char* const kLabelText = " click here";

namespace {

constexpr QRgb kLabelBackground = 0x404040;
constexpr double kLabelPointSize = 9.75;
constexpr std::chrono::milliseconds kActivationWait{1000};  // from the first time on screen, if no activation comes

QFont LabelFont()
{
    QFont font;
    // Liberation Sans keeps the widths of the classic sans-serif faces, so the text fits.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setPointSizeF(kLabelPointSize);
    font.setBold(true);
    return font;
}

QString PicturePath(int number)
{
    return QStringLiteral(":/frames/image%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace

Vardeck_TQX::Vardeck_TQX(Activation onFirstActivation, PictureDecoding pictures)
    : CaptionedWindow(QString::fromLatin1(kCaption), layout::kClientArea),
      onFirstActivation_(std::move(onFirstActivation)),
      picture1_(new PicturePanel(&ClientArea())),
      picture2_(new PicturePanel(picture1_)),
      label1_(new Label(QString::fromLatin1(kLabelText), picture2_)),
      decoding_(std::move(pictures))
{
    picture1_->setGeometry(layout::kPicture1);
    PlaceInside(*picture2_, *picture1_, layout::kPicture2);
    picture2_->hide();
    PlaceInside(*label1_, *picture2_, layout::kLabel1);
    label1_->setFont(LabelFont());
    QPalette labelColours = label1_->palette();
    labelColours.setColor(QPalette::Window, QColor(kLabelBackground));
    // Stands in for the colour of the active window's border.
    labelColours.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::Button));
    label1_->setPalette(labelColours);

    CreateImages();
    WireEvents();

    setTabOrder(picture1_, picture2_);
    picture1_->setFocus();
}

PictureDecoding Vardeck_TQX::StartDecodingPictures()
{
    return PictureDecoding(PictureFiles());
}

std::vector<PictureFile> Vardeck_TQX::PictureFiles()
{
    std::vector<PictureFile> files;
    for (int number = 1; number <= frame::kCount; ++number) files.push_back(ResourcePicture(PicturePath(number)));
    return files;
}

void Vardeck_TQX::Open()
{
    CentreOnScreen();
    show();
}

void Vardeck_TQX::CreateImages()
{
    for (int number = 1; number <= frame::kCount; ++number) {
        PicturePanel* panel = PanelOfImage(number);
        QWidget* parent = panel != nullptr ? static_cast<QWidget*>(panel) : &ClientArea();
        images_[static_cast<std::size_t>(number - 1)] = new ImageHolder(QStringLiteral("Image%1").arg(number), parent);
    }
}

void Vardeck_TQX::HoldPictures()
{
    std::vector<QImage> decoded = decoding_->Take();
    const std::vector<PictureFile> files = decoding_->Files();
    decoding_.reset();
    for (int number = 1; number <= frame::kCount; ++number) {
        const auto index = static_cast<std::size_t>(number - 1);
        ImageHolder& holder = Image(number);
        if (decoded.at(index).isNull()) {
            RaiseRuntimeError(RuntimeErrorKind::InvalidPicture,
                              QStringLiteral("%1 cannot be decoded from %2").arg(holder.objectName(), files[index].source));
        }
        holder.Carry(std::move(decoded[index]));
        if (PicturePanel* panel = PanelOfImage(number)) PlaceInside(holder, *panel, holder.geometry());
    }
}

PicturePanel* Vardeck_TQX::PanelOfImage(int number) const
{
    // Each holder lies in the panel that shows its picture; the front-view
    // phases lie in the window itself.
    if (number >= 22) return nullptr;
    if ((number >= 10 && number <= 18) || number == 21) return picture2_;
    return picture1_;
}

void Vardeck_TQX::WireEvents()
{
    for (PicturePanel* panel : {picture1_, picture2_}) {
        panel->clicks.onClick = [this] { NextView(); };
        panel->clicks.onDblClick = [this] { QuitViewer(); };
        panel->onKeyPress = [this](const std::int16_t& characterCode) { HandleKeyPress(characterCode); };
    }
    picture1_->onMouseMove = [this](std::int16_t, std::int16_t, const float& x, const float& y) {
        TrackMouse(ReportingPanel::Picture1, x, y);
    };
    picture2_->onMouseMove = [this](std::int16_t, std::int16_t, const float& x, const float& y) {
        TrackMouse(ReportingPanel::Picture2, x, y);
    };
    label1_->clicks.onClick = [this] { NextView(); };
    label1_->clicks.onDblClick = [this] { QuitViewer(); };
    screenExposure_ = new ScreenExposure(*this);
    // Without its window the program would count on unseen, out of reach of Esc.
    (new OutsideDestroyReports(*this))->onDestroyed = [] {
        EndProgramWithError("the window was destroyed by another program");
    };
}

bool Vardeck_TQX::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        activated_ = true;
        StartWhenActiveOnScreen();
    }
    return CaptionedWindow::event(event);
}

void Vardeck_TQX::showEvent(QShowEvent* event)
{
    if (windowHandle() != nullptr) windowHandle()->installEventFilter(this);
    CaptionedWindow::showEvent(event);
}

bool Vardeck_TQX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && !onScreen_ && screenExposure_->Seen()) {
        onScreen_ = true;
        // Qt asks for the activation as the window appears, and gets it from
        // the window manager or, without one, by taking the focus itself.
        // Should none come, being on screen a while starts the program.
        activationWait_.setSingleShot(true);
        activationWait_.callOnTimeout(this, &Vardeck_TQX::StartOnce);
        activationWait_.start(kActivationWait);
        StartWhenActiveOnScreen();
    }
    return CaptionedWindow::eventFilter(watched, event);
}

void Vardeck_TQX::StartWhenActiveOnScreen()
{
    // The start-up delay takes no events: the window must be on screen
    // before it, as the window system would not have it drawn again, and
    // the activation taken, or the caption bar stays inactive through the title.
    if (onScreen_ && activated_) StartOnce();
}

void Vardeck_TQX::StartOnce()
{
    if (started_) return;
    started_ = true;
    activationWait_.stop();
    // Queued, so that the window finishes drawing itself before the loop takes over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            HoldPictures();
            onFirstActivation_(*this);
        },
        Qt::QueuedConnection);
}

void Vardeck_TQX::closeEvent(QCloseEvent* event)
{
    // A close request from the window system ends the program as Esc does.
    event->accept();
    QuitViewer();
}

void Vardeck_TQX::HandleKeyPress(const std::int16_t& characterCode)
{
    if (HandleKey(state_, characterCode) == KeyEffect::Quit) QuitViewer();
}

void Vardeck_TQX::TrackMouse(ReportingPanel panel, const float& x, const float& y)
{
    const std::optional<float> k = PacingCountAt(panel, x, y);
    if (!k) {
        RaiseRuntimeError(RuntimeErrorKind::FloatingPointFault,
                          QStringLiteral("speed for pointer at %1, %2").arg(double{x}).arg(double{y}));
    }
    state_.k = *k;
}

void Vardeck_TQX::NextView()
{
    zentik::NextView(state_);
}

void Vardeck_TQX::QuitViewer()
{
    // Takes the window's drawing off the screen before the process goes.
    hide();
    EndProgram();
}

}  // namespace zentik
