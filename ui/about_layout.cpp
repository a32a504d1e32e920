// The "About" page: the logo and the centred list of what this build still lacks.
#include "ui/about_layout.h"

#include <array>

#include <QPalette>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include "ui/logo.h"
#include "ui/widgets.h"
#include "ui/window_look.h"

namespace {

constexpr int MemoLineHeight = 18;

// Every line is 30 characters so that the centred lines line up as one block.
constexpr std::array<const char*, 13> AboutLines = {
    "This is TONARE Preview build 2",
    "Missing Features include:     ",
    "- no pattern editor           ",
    "- no load/save                ",
    "- no instrument select        ",
    "Effect engine                 ",
    "  - no Arpeggio               ",
    "  - no Noise                  ",
    "  - no Portamento             ",
    "  - no Vibrato                ",
    "Synthesizer                   ",
    "  - 256*8bit waveform only    ",
    "  - no 65536*16bit hq-mode    ",
};

}  // namespace

layout::AboutPage layout::BuildAboutPage(QWidget* page) {
    AboutPage about{};
    about.Logo = new Image(page);
    about.Logo->setObjectName("Image2");
    about.Logo->setGeometry(74, 48, 513, 161);
    about.Logo->Picture = LogoImage();

    QTextEdit* memo = about.Text = new QTextEdit(page);
    memo->setObjectName("Memo1");
    memo->setGeometry(0, 288, page->width(), 238);
    memo->setFont(look::PixelFont("Courier New", 16, true));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QTextEdit::NoWrap);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    memo->setPalette(palette);
    // Trailing spaces count in the centring, so the equally long lines align.
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::NoWrap);
    centred.setFlags(QTextOption::IncludeTrailingSpaces);
    memo->document()->setDefaultTextOption(centred);
    memo->document()->setDocumentMargin(1);
    QStringList lines;
    for (const char* line : AboutLines) lines << line;
    memo->setPlainText(lines.join('\n'));
    // Courier New's lines are 18 pixels apart at this size; the stand-in font
    // would space them wider and push the last line out of the box.
    QTextBlockFormat lineSpacing;
    lineSpacing.setLineHeight(MemoLineHeight, QTextBlockFormat::FixedHeight);
    QTextCursor all(memo->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineSpacing);
    return about;
}

