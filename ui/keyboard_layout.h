// The piano keys of the "Instrument Editor" page: where they sit and how they
// are built.
#pragma once

#include <array>

#include "ui/EditorControls.h"

class QWidget;

namespace layout {

// Where the keys sit on the page: their top-left corner and the height of a white key.
constexpr int KeyboardLeft = 348;
constexpr int KeyboardTop = 404;
constexpr int WhiteKeyHeight = 87;

// Builds the 36 keys onto `page`, in Tag order.
void BuildKeyboard(QWidget& page, std::array<PianoKey*, KeyCount>& keys);

}  // namespace layout
