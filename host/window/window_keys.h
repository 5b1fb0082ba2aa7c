// The keys of the window as a US PC keyboard gives them: a character code, or 0 then the PC
// scan code of an extended key.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <string>

namespace host {

// The bytes a key press gives on the PC (empty for keys that give none, such as Shift alone).
// `modifiers` is SDL's modifier state (Shift, Ctrl, Alt, Caps Lock, Num Lock).
std::string pc_key_bytes(SDL_Scancode scancode, unsigned modifiers);

}  // namespace host
