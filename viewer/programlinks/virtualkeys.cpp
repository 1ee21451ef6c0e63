/*
 * Maps a Qt key and its modifiers to the integer key codes and modifier bits stored in the API
 * block's key records.
 */
#include "viewer/programlinks/virtualkeys.h"

#include "ipc/apiblock.h"

namespace viewer {

int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // the same codes as upper-case ASCII
  // Keypad digits move to a block that starts at 96, so keypad 7 gives 96 + 7 = 103. Other digits
  // keep Qt's code, which equals their ASCII character.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
  // F1 gives 112, and F10 gives 112 + 9 = 121.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    // These operators count only from the keypad; the same keys on the main keyboard give 0, like
    // any unmapped key.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 0;
    case Qt::Key_Period: return keypad ? 110 : 0;
    case Qt::Key_Slash: return keypad ? 111 : 0;
    case Qt::Key_Print: return 42;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

int32_t ModifierMaskOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  // Only Shift, Alt and Ctrl and the left and middle buttons set bits; all other modifiers and
  // buttons are ignored.
  int32_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= ipc::kKeyShift;
  if (modifiers & Qt::AltModifier) mask |= ipc::kKeyAlt;
  if (modifiers & Qt::ControlModifier) mask |= ipc::kKeyCtrl;
  if (buttons & Qt::LeftButton) mask |= ipc::kKeyLeftButton;
  if (buttons & Qt::MiddleButton) mask |= ipc::kKeyMiddleButton;
  return mask;
}

}  // namespace viewer
