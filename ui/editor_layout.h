// The "Instrument Editor" page's layout: every control's name, caption, place
// and range, the caption + value label + bar rows, the piano keys and the
// page's right-click menu. Builds controls only; the page connects them.
#pragma once

#include <array>

#include "ui/EditorControls.h"

class QWidget;

namespace layout {

// Where the keys sit on the page: their top-left corner and the height of a white key.
constexpr int KeyboardLeft = 348;
constexpr int KeyboardTop = 404;
constexpr int WhiteKeyHeight = 87;

// Builds every control of the page into `page` and `controls`, connected to no handler.
void BuildEditorPage(QWidget& page, EditorControls& controls);

// Builds the 36 keys onto `page`, in Tag order (keyboard_layout.cpp).
void BuildKeyboard(QWidget& page, std::array<PianoKey*, KeyCount>& keys);

}  // namespace layout
