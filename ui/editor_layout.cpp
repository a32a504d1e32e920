// The "Instrument Editor" page's layout: every control's name, caption, place
// and range, in the order that gives the page its focus order.
#include "ui/editor_layout.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>

#include "ui/keyboard_layout.h"
#include "ui/widgets.h"

using namespace layout;

namespace {

constexpr int BarHeight = 12;
constexpr int LabelHeight = 13;
constexpr int ValueLabelWidth = 24;   // fits " 255" and " -16"
constexpr int RowPitch = 18;          // between the envelope rows and the effect rows

// A bar's range and large step (a click in the trough); the small step is 1.
struct BarRange {
    int minimum;
    int maximum;
    int largeStep;
};
constexpr BarRange ByteRange{0, 255, 16};
constexpr BarRange DetuneRange{-16, 15, 1};

// Tops of the nine curve point rows on TabControl1; the bars sit one pixel lower.
constexpr std::array<int, ksynth::CurvePointCount> CurveRowTops = {293, 311, 329, 347, 365, 383, 401, 420, 438};

// The two curve columns: value label and bar of each, left to right.
struct CurveColumn {
    const char* labelPrefix;   // Label<n> or LabelST<n>, n = point + 1
    int labelLeft;
    int barLeft;
};
constexpr std::array<CurveColumn, CurveColumns> CurveColumnPlaces = {{
    {"Label", 8, 32},
    {"LabelST", 310, 173},
}};
constexpr int CurveBarWidth = 131;

// The envelope rows on TabControl2, in the order of the envelope's bytes.
struct EnvelopeRow {
    const char* suffix;   // of ScrollBar<suffix>, Label<suffix> and Caption<suffix>
    const char* caption;
    int captionLeft;
};
constexpr std::array<EnvelopeRow, EnvelopeBarCount> EnvelopeRows = {{
    {"As", "Step 1 Length", 6},
    {"Av", "Value", 40},
    {"Ds", "Step 2 Length", 6},
    {"Dv", "Value", 40},
    {"Ss", "Step 3 Length", 6},
    {"Sv", "Value", 40},
    {"Rs", "Step 4 Length", 6},
    {"Rv", "Value", 40},
}};
constexpr int EnvelopeRowsTop = 24;

// The effect pages: placeholders for features still to come, connected to nothing.
struct EffectPage {
    const char* name;
    const char* caption;
};
constexpr std::array<EffectPage, 4> EffectPages = {{
    {"TArpeggio", "Arpeggio"},
    {"TNoise", "Noise"},
    {"TPortamento", "Portamento"},
    {"TVibrato", "Vibrato"},
}};

struct EffectRow {
    int page;
    const char* suffix;   // of ScrollBar<suffix>, Label<suffix> and Caption<suffix>
    const char* caption;
    BarRange range;
};
constexpr std::array<EffectRow, 15> EffectRows = {{
    {0, "ArpDelay", "Delay", ByteRange},
    {0, "ArpSpeed", "Speed", ByteRange},
    {0, "ArpRepeat", "Repeat @", {0, 3, 1}},
    {0, "Arp1", "Arp 1", {0, 36, 12}},
    {0, "Arp2", "Arp 2", {0, 36, 12}},
    {0, "Arp3", "Arp 3", {0, 36, 12}},
    {1, "NzeDelay", "Delay", ByteRange},
    {1, "NzeLen", "Length", ByteRange},
    {2, "PMDelay", "Delay", ByteRange},
    {2, "PMSpeed", "Speed", ByteRange},
    {2, "PMLen", "Length", ByteRange},
    {2, "PMVal", "Value", {-512, 511, 16}},
    {3, "VibDelay", "Delay", ByteRange},
    {3, "VibSpeed", "Speed", ByteRange},
    {3, "VibDepth", "Depth", {0, 15, 4}},
}};
constexpr int EffectRowsTop = 2;

// Below the keys, right of the oscillator tab control, to the page's bottom.
constexpr QRect AudioStatusArea{KeyboardLeft, KeyboardTop + WhiteKeyHeight + 4, 315, 30};

// A label sized to its text, like an auto-sized label; width > 0 fixes the width.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width = 0) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->adjustSize();
    label->setGeometry(left, top, width > 0 ? width : label->width(), std::max(LabelHeight, label->height()));
    return label;
}

ScrollBar* MakeBar(QWidget* parent, const QString& name, int left, int top, int width, BarRange range) {
    auto* bar = new ScrollBar(range.minimum, range.maximum, range.largeStep, parent);
    bar->setObjectName(name);
    bar->setGeometry(left, top, width, BarHeight);
    return bar;
}

// One editor row: a caption (none when its name is empty), a value label and a
// scroll bar, side by side. The three are children of the page itself, not of
// a row widget, so that their names, places and focus order stay those of the
// page's tables whichever row they belong to.
struct BarRow {
    QLabel* Caption = nullptr;
    QLabel* Value = nullptr;
    ScrollBar* Bar = nullptr;
};

struct BarRowPlan {
    QString captionName;
    QString caption;
    int captionLeft;
    QString valueName;
    QString value;   // the value label's caption until a handler sets it
    int valueLeft;
    QString barName;
    int barLeft;
    int barWidth;
    BarRange range;
};

BarRow MakeBarRow(QWidget* page, const BarRowPlan& plan, int top, int barTop) {
    BarRow row;
    if (!plan.captionName.isEmpty()) {
        row.Caption = MakeLabel(page, plan.captionName, plan.caption, plan.captionLeft, top);
    }
    row.Value = MakeLabel(page, plan.valueName, plan.value, plan.valueLeft, top, ValueLabelWidth);
    row.Bar = MakeBar(page, plan.barName, plan.barLeft, barTop, plan.barWidth, plan.range);
    return row;
}

// The rows named Caption<suffix>, Label<suffix> and ScrollBar<suffix>.
BarRowPlan SuffixRow(const QString& suffix, const QString& caption, int captionLeft, int valueLeft, int barLeft,
                     BarRange range) {
    constexpr int SuffixBarWidth = 196;
    return {"Caption" + suffix, caption, captionLeft, "Label" + suffix, " 255", valueLeft,
            "ScrollBar" + suffix, barLeft, SuffixBarWidth, range};
}

void BuildOscillatorTab(QWidget& page, EditorControls& controls) {
    controls.TabControl1 = new TabControl(&page, {"Oscillator 1", "Oscillator 2"});
    controls.TabControl1->setObjectName("TabControl1");
    controls.TabControl1->setGeometry(1, 24, 336, 490);

    controls.Image1 = new Image(controls.TabControl1);
    controls.Image1->setObjectName("Image1");
    controls.Image1->setGeometry(41, 33, 255, 255);

    // ScrollBar1..9 and then ScrollBar10..18, each after its value label.
    for (int k = 0; k < CurveBarCount; ++k) {
        const int point = k % ksynth::CurvePointCount;
        const CurveColumn& column = CurveColumnPlaces[static_cast<std::size_t>(k / ksynth::CurvePointCount)];
        const int top = CurveRowTops[static_cast<std::size_t>(point)];
        const BarRow row = MakeBarRow(controls.TabControl1,
                                      {{}, {}, 0, QString("%1%2").arg(column.labelPrefix).arg(point + 1), "255",
                                       column.labelLeft, QString("ScrollBar%1").arg(k + 1), column.barLeft,
                                       CurveBarWidth, ByteRange},
                                      top, top + 1);
        controls.CurveLabels[static_cast<std::size_t>(k)] = row.Value;
        controls.CurveBars[static_cast<std::size_t>(k)] = row.Bar;
    }
    MakeLabel(controls.TabControl1, "Label49", "Distortion Waveform", 32, 457, 99);
    MakeLabel(controls.TabControl1, "Label50", "Distortion Strength", 173, 457, 91);
}

void BuildEnvelopeTab(QWidget& page, EditorControls& controls) {
    controls.TabControl2 = new TabControl(&page, {"Volume", "Oscillator 1", "Oscillator 2", "Pulsewidth", "Filter"});
    controls.TabControl2->setObjectName("TabControl2");
    controls.TabControl2->setGeometry(348, 24, 315, 192);

    for (std::size_t k = 0; k < EnvelopeRows.size(); ++k) {
        const EnvelopeRow& plan = EnvelopeRows[k];
        const int top = EnvelopeRowsTop + RowPitch * static_cast<int>(k);
        const BarRow row = MakeBarRow(controls.TabControl2,
                                      SuffixRow(plan.suffix, plan.caption, plan.captionLeft, 80, 116, ByteRange), top,
                                      top);
        controls.EnvelopeLabels[k] = row.Value;
        controls.EnvelopeBars[k] = row.Bar;
    }

    controls.InvertBox = new QCheckBox("Invert", controls.TabControl2);
    controls.InvertBox->setObjectName("CheckBox1");
    controls.InvertBox->setGeometry(173, 170, 57, 17);
    controls.RepeatBox = new QCheckBox("Repeat", controls.TabControl2);
    controls.RepeatBox->setObjectName("CheckBox2");
    controls.RepeatBox->setGeometry(236, 170, 65, 17);
}

void BuildEffectPages(QWidget& page, EditorControls& controls) {
    controls.PageControl1 = new PageControl(&page);
    controls.PageControl1->setObjectName("PageControl1");
    controls.PageControl1->setGeometry(348, 222, 315, 140);
    std::array<QWidget*, EffectPages.size()> pages{};
    for (std::size_t p = 0; p < EffectPages.size(); ++p) {
        pages[p] = controls.PageControl1->AddPage(EffectPages[p].name, EffectPages[p].caption);
    }

    std::array<int, EffectPages.size()> rowsOnPage{};
    for (const EffectRow& plan : EffectRows) {
        const auto page = static_cast<std::size_t>(plan.page);
        const int top = EffectRowsTop + RowPitch * rowsOnPage[page]++;
        MakeBarRow(pages[page], SuffixRow(plan.suffix, plan.caption, 12, 76, 112, plan.range), top, top);
    }
}

// A right click anywhere on the page outside the bars opens the one menu: no
// other control there has a menu of its own, so their context menu events come
// up to the page. A bar keeps every menu away (see ScrollBar).
QMenu* BuildEditorMenu(QWidget& page) {
    auto* menu = new QMenu(&page);
    menu->setObjectName("EditorMenu");
    page.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&page, &QWidget::customContextMenuRequested, menu,
                     [menu, &page](const QPoint& at) { menu->popup(page.mapToGlobal(at)); });
    return menu;
}

void BuildPage(QWidget& page, EditorControls& controls) {
    // Header row. ScrollBar19 ("Instrument") has no handler, so Label29 never changes.
    constexpr int HeaderBarWidth = 196;
    const BarRow instrument = MakeBarRow(
        &page, {"Label15", "Instrument", 8, "Label29", "   0", 82, "ScrollBar19", 117, HeaderBarWidth, ByteRange},
        5, 6);
    controls.InstrumentLabel = instrument.Value;
    controls.ScrollBar19 = instrument.Bar;
    const BarRow detune = MakeBarRow(
        &page, {"Label17", "OSC2 Detune", 355, "LabelO2DT", "   0", 429, "ScrollBarO2DT", 464, HeaderBarWidth,
                     DetuneRange}, 6, 7);
    controls.LabelO2DT = detune.Value;
    controls.ScrollBarO2DT = detune.Bar;

    BuildOscillatorTab(page, controls);
    BuildEnvelopeTab(page, controls);
    BuildEffectPages(page, controls);

    controls.RadioGroup1 = new RadioGroup("Octave", {"1", "2", "3", "4", "5", "6"}, &page);
    controls.RadioGroup1->setObjectName("RadioGroup1");
    controls.RadioGroup1->setGeometry(348, 368, 315, 30);
    for (int i = 0; i < OctaveItems; ++i) {
        controls.RadioGroup1->Item(i)->setToolTip(QString("Octave %1 (F%1)").arg(i + 1));
    }

    BuildKeyboard(page, controls.Keys);

    // The free strip below the keys, for the one line that explains silence.
    controls.AudioStatusLine = new QLabel(&page);
    controls.AudioStatusLine->setObjectName("AudioStatusLine");
    controls.AudioStatusLine->setGeometry(AudioStatusArea);
    controls.AudioStatusLine->setWordWrap(true);
    controls.AudioStatusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls.AudioStatusLine->hide();
}

}  // namespace

void layout::BuildEditorPage(QWidget& page, EditorControls& controls) {
    BuildPage(page, controls);
    controls.Menu = BuildEditorMenu(page);
}
