// The "About" page: the logo and the centred list of what this build still lacks.
#pragma once

class Image;
class QTextEdit;
class QWidget;

namespace layout {

struct AboutPage {
    Image* Logo;      // Image2
    QTextEdit* Text;  // Memo1
};

// Fills `page` with the logo and the text.
AboutPage BuildAboutPage(QWidget* page);

}  // namespace layout
