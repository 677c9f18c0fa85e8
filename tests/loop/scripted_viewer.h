#pragma once

// Runs the real viewer (window, display loop, handlers) in a child process on
// Qt's offscreen platform, puts scripted input into its event queue before
// chosen event-processing points, and records what the panels showed at every
// point, with its memory use. The child ends by the program's own end, a
// run-time error, or when the script's budget of event-processing calls is spent.

#include <QPointF>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "viewer/display_loop.h"

namespace zentik::scripted {

enum class Target { Picture1, Picture2, Label1 };

struct Input {
    enum class Kind {
        Click,
        WindowSystemClick,
        DoubleClick,
        SecondClickOfDoubleClick,
        Press,
        Release,
        Move,
        Key,
        KeyWithoutCharacter,
        CloseRequest,
        Reactivate,
        Reexpose,
    };
    Kind kind{};
    Target target = Target::Picture1;
    QPointF at{};        // pixels from the target's inner top-left corner
    bool held = false;   // Move: left button held
    char16_t key = 0;    // Key: the character typed
    int qtKey = 0;       // KeyWithoutCharacter: the key pressed
};

Input Click(Target target = Target::Picture1, QPointF at = {100, 100});
// A click as the window system reports it, which moves the keyboard focus as a
// user's click does. It is handled at once, ahead of the other inputs of its moment.
Input WindowSystemClick(Target target, QPointF at = {10, 10});
Input DoubleClick(Target target = Target::Picture1, QPointF at = {100, 100});
// The press that the window system reports as a double-click, and its release:
// after a Click, the second half of a double-click.
Input SecondClickOfDoubleClick(Target target = Target::Picture1, QPointF at = {100, 100});
Input Key(char16_t character);
Input KeyWithoutCharacter(int qtKey);  // an arrow, a function key, Shift alone
Input Move(Target target, QPointF at, bool held = false);
Input Press(Target target, QPointF at);
Input Release(Target target, QPointF at);
Input CloseRequest();  // from the window system, as a window manager sends it
// Another window takes the activation, then the viewer's window gets it back.
Input Reactivate();
// The viewer's window is hidden and shown again, so it is exposed anew.
Input Reexpose();

// Where an input goes in: the occurrence-th call (from 0) at that event point.
using Moment = std::pair<EventPoint, int>;
using Script = std::map<Moment, std::vector<Input>>;

// What the window showed and held when an event-processing call began.
struct Record {
    EventPoint point;
    int occurrence;
    int picture1;  // frame table entry shown, -1 for none
    int picture2;
    bool picture2Visible;
    double k;
    int l, m, mm, n, gh;
    Target focus;      // the panel holding the keyboard focus
    bool focusKnown;   // false: no panel holds it
    long residentKiB;  // the child's resident memory
    long liveHeapKiB;  // memory the child has allocated and not yet freed
};

// Picture1 given another picture: which one, and how many entries of the
// frame table were filled at that moment.
struct PictureChange {
    int picture1;  // by image holder: entry i is Image(i + 1); -1 for none
    int filledEntries;
};

enum class Ending { ProgramEnd, RuntimeError, ScriptSpent, Crashed };

struct ViewerRun {
    Ending ending;
    std::vector<Record> records;
    std::vector<PictureChange> picture1Changes;
    std::string errors;  // what the child wrote to stderr

    // Records of the waits only: one per display block that ran.
    std::vector<Record> Waits() const;
};

// Runs the viewer until it ends or maxCalls event-processing calls are made.
ViewerRun RunScripted(const Script& script, int maxCalls);

const char* Describe(Ending ending);

}  // namespace zentik::scripted
