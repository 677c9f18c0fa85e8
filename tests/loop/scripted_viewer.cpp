/*
 * Forks a child that runs the viewer on Qt's offscreen platform and drives it from the display
 * loop's event-processing hook. Each call of the hook writes an R line with the window's state,
 * posts the inputs scripted for that point and occurrence, then processes pending events. A paint
 * filter on Picture1 writes a P line for each new picture. Both kinds of line go unbuffered into a
 * temporary file, which the parent parses after the child ends, once it has mapped the child's
 * exit status to an Ending.
 */
#include "tests/loop/scripted_viewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's, declared here: GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/event_processing.h"
#include "viewer/vardeck_tqx.h"

namespace zentik::scripted {
namespace {

// Exit status that marks a spent call budget, kept apart from the program's own 0 and from other
// statuses, which RunScripted reads as run-time errors.
constexpr int kScriptSpentStatus = 77;

Input MouseInput(Input::Kind kind, Target target, QPointF at, bool held = false)
{
    Input input{kind};
    input.target = target;
    input.at = at;
    input.held = held;
    return input;
}

// The trailing return serves a Target value outside the three named ones.
QWidget& TargetWidget(Vardeck_TQX& window, Target target)
{
    switch (target) {
    case Target::Picture1: return window.Picture1();
    case Target::Picture2: return window.Picture2();
    case Target::Label1: return window.Label1();
    }
    return window.Picture1();
}

// Maps a point given from the target's inner corner into window coordinates. A widget at (20, 30)
// in the window, with frame contents starting at (1, 1), turns (100, 100) into (121, 131).
QPointF InWindow(Vardeck_TQX& window, Target target, QPointF at)
{
    QWidget& widget = TargetWidget(window, target);
    const auto* frame = qobject_cast<QFrame*>(&widget);
    const QPointF inner = frame != nullptr ? QPointF(frame->contentsRect().topLeft()) : QPointF();
    return QPointF(widget.mapTo(&window, QPoint(0, 0))) + inner + at;
}

// Posts to the QWindow rather than to a widget, so Qt picks the receiving widget from the
// position, as it does for window-system input. The event is queued and handled when events are
// next processed.
void PostMouse(Vardeck_TQX& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QCoreApplication::postEvent(window.windowHandle(), new QMouseEvent(type, at, window.mapToGlobal(at), button,
                                                                       buttons, Qt::NoModifier));
}

// The viewer's window, and another window that can take the activation from it.
struct Windows {
    Vardeck_TQX& viewer;
    QWidget& other;
};

void Post(const Windows& windows, const Input& input)
{
    Vardeck_TQX& window = windows.viewer;
    const QPointF at = InWindow(window, input.target, input.at);
    switch (input.kind) {
    case Input::Kind::Click:
        PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    case Input::Kind::WindowSystemClick:
        // Delivered synchronously, so it takes effect before the queued inputs of its moment.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        break;
    // A full double-click is a click followed by the double-click press and its release, the order
    // in which Qt reports one. SecondClickOfDoubleClick sends only the last two.
    case Input::Kind::DoubleClick:
        PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        [[fallthrough]];
    case Input::Kind::SecondClickOfDoubleClick:
        PostMouse(window, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    case Input::Kind::Press: PostMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); break;
    case Input::Kind::Release: PostMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); break;
    case Input::Kind::Move:
        PostMouse(window, QEvent::MouseMove, at, Qt::NoButton, input.held ? Qt::LeftButton : Qt::NoButton);
        break;
    case Input::Kind::CloseRequest: QCoreApplication::postEvent(&window, new QCloseEvent); break;
    case Input::Kind::Reactivate:
        // The offscreen platform passes these on as the window system's own activation changes.
        windows.other.show();
        windows.other.activateWindow();
        window.activateWindow();
        break;
    case Input::Kind::Reexpose:
        window.hide();
        window.show();
        break;
    case Input::Kind::KeyWithoutCharacter:
        // A key event with no text, so the viewer sees only the key code.
        QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyPress, input.qtKey, Qt::NoModifier));
        break;
    case Input::Kind::Key: {
        // Key code 0 with the character as text, so characters that Qt has no key code for can be
        // typed too.
        const QString text(QChar(input.key));
        QCoreApplication::postEvent(window.windowHandle(),
                                    new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, text));
        break;
    }
    }
}

// By the holders, whose pictures the frame table shares, so that a picture is
// known before the table is filled.
int FrameIndexOf(Vardeck_TQX& window, const Picture& shown)
{
    // Entry i matches holder Image(i + 1) when their cache keys are equal. A null picture, or one
    // that no holder carries, gives -1.
    if (shown.isNull()) return -1;
    for (int i = 0; i < frame::kCount; ++i) {
        if (window.Image(i + 1).CarriedPicture().cacheKey() == shown.cacheKey()) return i;
    }
    return -1;
}

int FilledEntries(Vardeck_TQX& window)
{
    int filled = 0;
    // Counts the non-null entries among the kCount of the frame table.
    for (int i = 0; i < frame::kCount; ++i) filled += window.Frames().At(i).isNull() ? 0 : 1;
    return filled;
}

// Label1, any other widget, and no focus at all each give -1, which RunScripted reads as
// focusKnown false.
int FocusCode(Vardeck_TQX& window)
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == &window.Picture1()) return static_cast<int>(Target::Picture1);
    if (focus == &window.Picture2()) return static_cast<int>(Target::Picture2);
    return -1;
}

long ResidentKiB()
{
    // The second field of statm is the resident size in pages, so 5000 pages of 4096 bytes give
    // 5000 * 4 = 20000 KiB. If the file can't be read, both fields stay 0 and the result is 0.
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long LiveHeapKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own count: freed blocks waiting in its quarantine are not in it.
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    // Adds in-use bytes in the main arenas to bytes in mmapped blocks, so large allocations count
    // too.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
#endif
}

// Unbuffered, so that nothing is lost when the program ends the process.
void WriteLine(int fd, const char* line, int length)
{
    // A short or failed write ends the child with a failure status rather than leave a partial
    // line.
    if (write(fd, line, static_cast<std::size_t>(length)) != length) std::_Exit(EXIT_FAILURE);
}

// The field order here is the order RunScripted parses. %.17g writes the double with enough digits
// to read back the same value.
void WriteRecord(int fd, Vardeck_TQX& window, EventPoint point, int occurrence)
{
    const ViewState& s = window.State();
    char line[256];
    const int length = std::snprintf(
        line, sizeof line, "R %d %d %d %d %d %.17g %d %d %d %d %d %d %ld %ld\n", static_cast<int>(point), occurrence,
        FrameIndexOf(window, window.Picture1().CurrentPicture()), FrameIndexOf(window, window.Picture2().CurrentPicture()),
        window.Picture2().isVisible() ? 1 : 0, NumericValue(s.k), s.l, s.m, s.mm, s.n, s.gh, FocusCode(window),
        ResidentKiB(), LiveHeapKiB());
    WriteLine(fd, line, length);
}

// Notes every new picture that Picture1 paints, as it paints it: the loop
// gives a panel its picture without processing events, so no event point sees
// the pictures of start-up.
class Picture1Watch : public QObject {
public:
    // The filter sees Picture1's events before the widget does. It lives on the child's stack for
    // the whole loop.
    Picture1Watch(Vardeck_TQX& window, int fd) : window_(window), fd_(fd) { window.Picture1().installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false everywhere lets every paint go on. Only a cache key that differs from
        // the last one written produces a line.
        if (event->type() != QEvent::Paint) return false;
        const qint64 shown = window_.Picture1().CurrentPicture().cacheKey();
        if (shown == lastShown_) return false;
        lastShown_ = shown;
        char line[64];
        const int length = std::snprintf(line, sizeof line, "P %d %d\n",
                                         FrameIndexOf(window_, window_.Picture1().CurrentPicture()),
                                         FilledEntries(window_));
        WriteLine(fd_, line, length);
        return false;
    }

private:
    Vardeck_TQX& window_;
    int fd_;
    qint64 lastShown_ = 0;
};

[[noreturn]] void RunChild(const Script& script, int maxCalls, int recordFd)
{
    // Static, because QApplication keeps references to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "loop_tests";
    static char* argv[] = {name, nullptr};
    // Set before QApplication is built, since it picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // In the program's order: the decoding starts before Qt comes up.
    PictureDecoding pictures = Vardeck_TQX::StartDecodingPictures();
    QApplication app(argc, argv);

    int calls = 0;
    std::map<EventPoint, int> occurrences;
    LoopServices services;
    services.countLength = std::chrono::nanoseconds{0};
    Vardeck_TQX* window = nullptr;
    QWidget other;
    services.processEvents = [&](EventPoint point) {
        // The check comes before the record, so a run writes at most maxCalls R lines. With
        // maxCalls 200, call 201 finds calls at 200 and exits with kScriptSpentStatus.
        if (calls++ == maxCalls) std::_Exit(kScriptSpentStatus);
        // Occurrences count from 0 for each event point, the numbering that Moment uses.
        const int occurrence = occurrences[point]++;
        // Written before this call's inputs are posted, so each record shows the state those
        // inputs meet.
        WriteRecord(recordFd, *window, point, occurrence);
        const auto scripted = script.find({point, occurrence});
        if (scripted != script.end()) {
            const Windows windows{*window, other};
            for (const Input& input : scripted->second) Post(windows, input);
        }
        ProcessPendingEvents();
    };
    Vardeck_TQX viewer([&](Vardeck_TQX& w) { RunViewer(w, services); }, std::move(pictures));
    // The hook dereferences window, so no event point may be reached before this assignment.
    window = &viewer;
    const Picture1Watch watch(viewer, recordFd);
    viewer.Open();
    QApplication::exec();
    // _Exit skips destructors and exit handlers; nothing is left to flush, since records are
    // written unbuffered.
    std::_Exit(EXIT_FAILURE);  // the loop never returns
}

std::string ReadAll(std::FILE* file)
{
    // Reads from the start, since the child's writes moved the file offset it shares with the
    // parent.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

}  // namespace

Input Click(Target target, QPointF at) { return MouseInput(Input::Kind::Click, target, at); }
Input WindowSystemClick(Target target, QPointF at) { return MouseInput(Input::Kind::WindowSystemClick, target, at); }
Input DoubleClick(Target target, QPointF at) { return MouseInput(Input::Kind::DoubleClick, target, at); }
Input Move(Target target, QPointF at, bool held) { return MouseInput(Input::Kind::Move, target, at, held); }
Input Press(Target target, QPointF at) { return MouseInput(Input::Kind::Press, target, at); }
Input Release(Target target, QPointF at) { return MouseInput(Input::Kind::Release, target, at); }

Input SecondClickOfDoubleClick(Target target, QPointF at)
{
    return MouseInput(Input::Kind::SecondClickOfDoubleClick, target, at);
}

Input CloseRequest() { return Input{Input::Kind::CloseRequest}; }
Input Reactivate() { return Input{Input::Kind::Reactivate}; }
Input Reexpose() { return Input{Input::Kind::Reexpose}; }

Input KeyWithoutCharacter(int qtKey)
{
    Input input{Input::Kind::KeyWithoutCharacter};
    input.qtKey = qtKey;
    return input;
}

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
    // Opened before the fork, so the child inherits both files and writes to the same ones the
    // parent reads back.
    std::FILE* recordFile = std::tmpfile();
    std::FILE* errorFile = std::tmpfile();
    // Flushes every stdio stream first, so output buffered in the parent is not written a second
    // time by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only the child's stderr goes to errorFile; records go through their own descriptor.
        dup2(fileno(errorFile), STDERR_FILENO);
        RunChild(script, maxCalls, fileno(recordFile));
    }
    int status = 0;
    waitpid(child, &status, 0);

    ViewerRun run{};
    // A signal means a crash. Exit 0 is the program ending itself, kScriptSpentStatus is the spent
    // budget, and any other status is a run-time error.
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
    std::string tag;
    // A line starting with P is a picture change; any other line is read as a record in
    // WriteRecord's order. Parsing stops at the first line that doesn't read in full.
    while (lines >> tag) {
        if (tag == "P") {
            PictureChange change{};
            if (!(lines >> change.picture1 >> change.filledEntries)) break;
            run.picture1Changes.push_back(change);
            continue;
        }
        int point = 0;
        int focus = 0;
        Record r{};
        if (!(lines >> point >> r.occurrence >> r.picture1 >> r.picture2 >> r.picture2Visible >> r.k >> r.l >> r.m >>
              r.mm >> r.n >> r.gh >> focus >> r.residentKiB >> r.liveHeapKiB)) {
            break;
        }
        r.point = static_cast<EventPoint>(point);
        // A focus code of -1 leaves focusKnown false and focus at Picture1, which then carries no
        // meaning.
        r.focusKnown = focus >= 0;
        r.focus = r.focusKnown ? static_cast<Target>(focus) : Target::Picture1;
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
