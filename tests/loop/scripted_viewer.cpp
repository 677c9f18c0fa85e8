#include "tests/loop/scripted_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/event_processing.h"
#include "viewer/vardeck_tqx.h"

namespace zentik::scripted {
namespace {

constexpr int kScriptSpentStatus = 77;

Input MouseInput(Input::Kind kind, Target target, QPointF at, bool held = false)
{
    Input input{kind};
    input.target = target;
    input.at = at;
    input.held = held;
    return input;
}

QWidget& TargetWidget(Vardeck_TQX& window, Target target)
{
    switch (target) {
    case Target::Picture1: return window.Picture1();
    case Target::Picture2: return window.Picture2();
    case Target::Label1: return window.Label1();
    }
    return window.Picture1();
}

QPointF InWindow(Vardeck_TQX& window, Target target, QPointF at)
{
    QWidget& widget = TargetWidget(window, target);
    const auto* frame = qobject_cast<QFrame*>(&widget);
    const QPointF inner = frame != nullptr ? QPointF(frame->contentsRect().topLeft()) : QPointF();
    return QPointF(widget.mapTo(&window, QPoint(0, 0))) + inner + at;
}

void PostMouse(Vardeck_TQX& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QCoreApplication::postEvent(window.windowHandle(), new QMouseEvent(type, at, window.mapToGlobal(at), button,
                                                                       buttons, Qt::NoModifier));
}

void Post(Vardeck_TQX& window, const Input& input)
{
    const QPointF at = InWindow(window, input.target, input.at);
    switch (input.kind) {
    case Input::Kind::Click:
        PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    case Input::Kind::DoubleClick:
        PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        PostMouse(window, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    case Input::Kind::Press: PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); break;
    case Input::Kind::Release: PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); break;
    case Input::Kind::Move:
        PostMouse(window, QEvent::MouseMove, at, Qt::NoButton, input.held ? Qt::LeftButton : Qt::NoButton);
        break;
    case Input::Kind::CloseRequest: QCoreApplication::postEvent(&window, new QCloseEvent); break;
    case Input::Kind::Key: {
        const QString text(QChar(input.key));
        QCoreApplication::postEvent(window.windowHandle(),
                                    new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text));
        break;
    }
    }
}

int FrameIndexOf(Vardeck_TQX& window, const Picture& shown)
{
    if (shown.isNull()) return -1;
    for (int i = 0; i < frame::kCount; ++i) {
        if (window.Frames().At(i).cacheKey() == shown.cacheKey()) return i;
    }
    return -1;
}

void WriteRecord(int fd, Vardeck_TQX& window, EventPoint point, int occurrence)
{
    const ViewState& s = window.State();
    char line[256];
    const int length = std::snprintf(
        line, sizeof line, "%d %d %d %d %d %.17g %d %d %d %d %d\n", static_cast<int>(point), occurrence,
        FrameIndexOf(window, window.Picture1().CurrentPicture()), FrameIndexOf(window, window.Picture2().CurrentPicture()),
        window.Picture2().isVisible() ? 1 : 0, NumericValue(s.k), s.l, s.m, s.mm, s.n, s.gh);
    // Unbuffered, so that nothing is lost when the program ends the process.
    if (write(fd, line, static_cast<std::size_t>(length)) != length) std::_Exit(EXIT_FAILURE);
}

[[noreturn]] void RunChild(const Script& script, int maxCalls, int recordFd)
{
    static int argc = 1;
    static char name[] = "loop_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int calls = 0;
    std::map<EventPoint, int> occurrences;
    LoopServices services;
    services.countLength = std::chrono::nanoseconds{0};
    Vardeck_TQX* window = nullptr;
    services.processEvents = [&](EventPoint point) {
        if (calls++ == maxCalls) std::_Exit(kScriptSpentStatus);
        const int occurrence = occurrences[point]++;
        WriteRecord(recordFd, *window, point, occurrence);
        const auto scripted = script.find({point, occurrence});
        if (scripted != script.end()) {
            for (const Input& input : scripted->second) Post(*window, input);
        }
        ProcessPendingEvents();
    };
    Vardeck_TQX viewer([&](Vardeck_TQX& w) { RunViewer(w, services); });
    window = &viewer;
    viewer.show();
    QApplication::exec();
    std::_Exit(EXIT_FAILURE);  // the loop never returns
}

std::string ReadAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

Input Click(Target target, QPointF at) { return MouseInput(Input::Kind::Click, target, at); }
Input DoubleClick(Target target, QPointF at) { return MouseInput(Input::Kind::DoubleClick, target, at); }
Input Move(Target target, QPointF at, bool held) { return MouseInput(Input::Kind::Move, target, at, held); }
Input Press(Target target, QPointF at) { return MouseInput(Input::Kind::Press, target, at); }
Input Release(Target target, QPointF at) { return MouseInput(Input::Kind::Release, target, at); }

Input CloseRequest() { return Input{Input::Kind::CloseRequest}; }

Input Key(char16_t character)
{
    Input input{Input::Kind::Key};
    input.key = character;
    return input;
}

std::vector<Record> ViewerRun::Waits() const
{
    std::vector<Record> waits;
    for (const Record& r : records) {
        if (r.point == EventPoint::EndOfWait) waits.push_back(r);
    }
    return waits;
}

ViewerRun RunScripted(const Script& script, int maxCalls)
{
    std::FILE* recordFile = std::tmpfile();
    std::FILE* errorFile = std::tmpfile();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fileno(errorFile), STDERR_FILENO);
        RunChild(script, maxCalls, fileno(recordFile));
    }
    int status = 0;
    waitpid(child, &status, 0);

    ViewerRun run{};
    if (WIFSIGNALED(status)) {
        run.ending = Ending::Crashed;
    } else if (WEXITSTATUS(status) == 0) {
        run.ending = Ending::ProgramEnd;
    } else if (WEXITSTATUS(status) == kScriptSpentStatus) {
        run.ending = Ending::ScriptSpent;
    } else {
        run.ending = Ending::RuntimeError;
    }
    std::istringstream lines(ReadAll(recordFile));
    int point = 0;
    Record r{};
    while (lines >> point >> r.occurrence >> r.picture1 >> r.picture2 >> r.picture2Visible >> r.k >> r.l >> r.m >> r.mm >>
           r.n >> r.gh) {
        r.point = static_cast<EventPoint>(point);
        run.records.push_back(r);
    }
    run.errors = ReadAll(errorFile);
    std::fclose(recordFile);
    std::fclose(errorFile);
    return run;
}

const char* Describe(Ending ending)
{
    switch (ending) {
    case Ending::ProgramEnd: return "program end";
    case Ending::RuntimeError: return "run-time error";
    case Ending::ScriptSpent: return "script spent";
    case Ending::Crashed: return "crashed";
    }
    return "?";
}

}  // namespace zentik::scripted
