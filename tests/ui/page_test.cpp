// The "Instrument Editor" page on its own, with no main window: it looks as it
// does inside the window, its edits are undo steps on its model, and its keys
// play its live synth.
#include <QImage>
#include <QUndoStack>

#include "live/LiveSynth.h"
#include "tests/ui/ui_fixture.h"
#include "ui/InstrumentModel.h"
#include "ui/history.h"

namespace {

// A page with what it is built on, and nothing of the window.
struct AlonePage {
    QWidget host;   // where the history's keys live, as a plugin's editor would give
    LiveSynth live;
    InstrumentModel model{live, nullptr};
    History history{&model, &host};
    InstrumentEditor page{&model, &history, live};

    AlonePage() { model.SetInstrument(DefaultInstrument); }
};

QImage Picture(QWidget* widget) {
    return widget->grab().toImage();
}

}  // namespace

class PageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ksynth::BuildTables(); }
    void init() {
        WatchModalBoxes();
        ksynth::ResetEngine();
    }

    void aloneItLooksAsInsideTheWindow() {
        QVERIFY(!Form1);
        QImage alone;
        {
            AlonePage alonePage;
            alonePage.page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&alonePage.page));
            QCOMPARE(alonePage.page.size(), QSize(666, 526));
            alone = Picture(&alonePage.page);
        }
        NewFormOnInstrumentPage();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        const QImage inside = Picture(Form1->TInst);
        DeleteForm();
        QCOMPARE(alone.size(), inside.size());
        QVERIFY2(alone == inside, "the page alone differs from the page in the window");
    }

    void aloneItEditsAndPlays() {
        AlonePage alone;
        alone.page.show();
        // A bar edit is one undo step on the model, and the bar follows its undo.
        alone.page.CurveBars[1]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(alone.history.Stack()->count(), 1);
        QCOMPARE(int(alone.model.CurvePoint(0, ksynth::Waveform, 1)), 1);
        alone.history.UndoAction()->trigger();
        QCOMPARE(int(alone.model.CurvePoint(0, ksynth::Waveform, 1)), 0);
        QCOMPARE(alone.page.CurveBars[1]->value(), 0);
        // "New" is the page's own action.
        alone.page.NewInstrumentAction()->trigger();
        QCOMPARE(alone.history.Stack()->undoText(), QString("New"));
        // A piano key plays the page's live synth: ButtonA0 at "Octave" 1 is octave index 1.
        QTest::mouseClick(alone.page.KeyAt(1, 9), Qt::LeftButton);
        QVERIFY(alone.live.LastNote().has_value());
        QCOMPARE(int(alone.live.LastNote()->Semitone), 9);
        QCOMPARE(int(alone.live.LastNote()->OctaveIndex), 1);
        QVERIFY(alone.page.KeyAt(1, 9)->IsSounding());
    }
};

QTEST_MAIN(PageTest)
#include "page_test.moc"
