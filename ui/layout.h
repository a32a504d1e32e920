// The window's layout: frame, top row and pages, every control's name, caption
// and place. The "Instrument Editor" page lays itself out (editor_layout.h)
// and is placed here as the third page.
#pragma once

class Image;
class PageControl;
class QPushButton;
class QTextEdit;
class QWidget;

struct WindowControls {
    // Top row.
    QPushButton* NewButton = nullptr;    // Button1
    QPushButton* LoadButton = nullptr;   // Button2
    QPushButton* SaveButton = nullptr;   // Button3
    QPushButton* PlayButton = nullptr;   // Button4
    QPushButton* StopButton = nullptr;   // Button5
    QPushButton* QuitButton = nullptr;   // Button6

    PageControl* PageControl2 = nullptr;
    QWidget* TAbout = nullptr;
    QWidget* TPatt = nullptr;
    QWidget* TInst = nullptr;   // the "Instrument Editor" page, once placed
    Image* Image2 = nullptr;
    QTextEdit* Memo1 = nullptr;
};

namespace layout {

// Builds the frame, the top row and the pages "About" and "Pattern Editor"
// into `window`, connected to no handler.
void BuildWindow(QWidget& window, WindowControls& controls);

// Makes `page` (a child of controls.PageControl2) the "Instrument Editor" page.
void PlaceEditorPage(WindowControls& controls, QWidget* page);

}  // namespace layout
