// The "Instrument Editor" page's layout: every control's name, caption, place
// and range, the caption + value label + bar rows and the page's right-click
// menu; keyboard_layout.h places the piano keys. Builds controls only; the
// page connects them.
#pragma once

#include "ui/EditorControls.h"

class QWidget;

namespace layout {

// Builds every control of the page into `page` and `controls`, connected to no handler.
void BuildEditorPage(QWidget& page, EditorControls& controls);

}  // namespace layout
