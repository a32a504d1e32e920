// The window's layout: frame, fonts, the top row and the pages.
#include "ui/layout.h"

#include <array>

#include <QPushButton>
#include <QScreen>

#include "ui/about_layout.h"
#include "ui/widgets.h"
#include "ui/window_look.h"

namespace {

// Each top button is 65 x 17 at the window's top edge; with lefts 71 apart, as in the table below,
// neighbours sit 6 pixels apart.
constexpr int TopButtonWidth = 65;
constexpr int TopButtonHeight = 17;

struct TopButton {
    const char* name;
    const char* caption;
    int left;
    QPushButton* WindowControls::*member;
};
// Lefts step by 71 (0, 71, 142), then jump to 284, leaving the slot at 213 free, and Quit stands
// alone at 604.
constexpr std::array<TopButton, 6> TopRow = {{
    {"Button1", "New", 0, &WindowControls::NewButton},
    {"Button2", "Load", 71, &WindowControls::LoadButton},
    {"Button3", "Save", 142, &WindowControls::SaveButton},
    {"Button4", "Play", 284, &WindowControls::PlayButton},
    {"Button5", "Stop", 355, &WindowControls::StopButton},
    {"Button6", "Quit", 604, &WindowControls::QuitButton},
}};

void BuildTopRow(QWidget& window, WindowControls& controls) {
    for (const TopButton& plan : TopRow) {
        auto* button = new QPushButton(plan.caption, &window);
        button->setObjectName(plan.name);
        button->setGeometry(plan.left, 0, TopButtonWidth, TopButtonHeight);
        // Through the pointer to member, one loop fills all six fields of WindowControls.
        controls.*plan.member = button;
    }
    controls.StopButton->setToolTip("Stop (Esc)");
}

}  // namespace

void layout::BuildWindow(QWidget& window, WindowControls& controls) {
    window.setObjectName("Form1");
    window.setWindowTitle("TONARE Wave Generator");
    // The hints give no maximize button, which fits the fixed size set next.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setFixedSize(look::ClientSize);
    look::SetWindowLook(window);

    BuildTopRow(window, controls);
    controls.PageControl2 = new PageControl(&window);
    controls.PageControl2->setObjectName("PageControl2");
    controls.PageControl2->setGeometry(look::PagesArea);
    controls.TAbout = controls.PageControl2->AddPage("TAbout", "About");
    controls.TPatt = controls.PageControl2->AddPage("TPatt", "Pattern Editor");
    const AboutPage about = BuildAboutPage(controls.TAbout);
    controls.Image2 = about.Logo;
    controls.Memo1 = about.Text;

    // Centres on the window's own screen after the fixed size is set: a 640 x 480 window on a 1920
    // x 1080 screen at the origin moves to (640, 300).
    const QRect screenArea = window.screen()->geometry();
    window.move(screenArea.center() - window.rect().center());
}

// Names the page before adding it as the tab after "Pattern Editor", then records it in TInst.
void layout::PlaceEditorPage(WindowControls& controls, QWidget* page) {
    page->setObjectName("TInst");
    controls.PageControl2->AddPage(page, "Instrument Editor");
    controls.TInst = page;
}
