#pragma once
// Keys as the block for outside programs reports them: the old system's virtual-key codes
// (65 for A, 112 for F1, 96 for keypad 0, ...) and its modifier mask.
#include <Qt>

#include <cstdint>

namespace viewer {

// 0 for a key the old system had no code for.
int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
int32_t ModifierMaskOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace viewer
