/*
 * Turns one typed character into a change of the view state. Esc is caught first; any other code
 * is matched against a fixed key table, whose step commands wait in n until the next StepPhase
 * applies them.
 */
#include "viewer/key_commands.h"

#include <array>

namespace zentik {
namespace {

enum class KeyAction { StoreStepCommand, NextView };

struct KeyBinding {
    char character;
    KeyAction action;
    std::int16_t command;  // for StoreStepCommand
};

// ',' repeats '+' and '.' repeats '*', so either key of a pair stores the same command.
constexpr std::array kKeyTable{
    KeyBinding{'-', KeyAction::StoreStepCommand, step::kRunBackward},
    KeyBinding{'+', KeyAction::StoreStepCommand, step::kRunForward},
    KeyBinding{',', KeyAction::StoreStepCommand, step::kRunForward},
    KeyBinding{'/', KeyAction::StoreStepCommand, step::kStopOrStepBack},
    KeyBinding{'*', KeyAction::StoreStepCommand, step::kStopOrStepForward},
    KeyBinding{'.', KeyAction::StoreStepCommand, step::kStopOrStepForward},
    KeyBinding{' ', KeyAction::NextView, 0},
};

}  // namespace

KeyEffect HandleKey(ViewState& state, const std::int16_t& characterCode)
{
    // Esc returns before the table is searched, so quitting leaves the state untouched.
    if (characterCode == kEscape) return KeyEffect::Quit;
    // Every binding is checked with no early exit; since no character appears twice, at most one
    // matches.
    for (const KeyBinding& binding : kKeyTable) {
        if (characterCode != binding.character) continue;
        switch (binding.action) {
        case KeyAction::StoreStepCommand: state.n = binding.command; break;
        case KeyAction::NextView: NextView(state); break;
        }
    }
    return KeyEffect::None;
}

}  // namespace zentik
