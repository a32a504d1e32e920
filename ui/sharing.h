// Instruments that travel: Ctrl+C and "Copy instrument" put the window's
// instrument on the clipboard as its line of text; Ctrl+V and "Paste
// instrument" set the clipboard's line, and dropping a WAV or FLAC file that
// TONARE exported sets the instrument in its comment, each as one undo step
// "Paste instrument" with the tabs left where they are. Text or a file that
// holds no instrument gets a message box saying what is wrong, and nothing
// changes.
//
// Threading. Window thread only; the instrument is set through the model,
// which writes the engine's shared bytes as the edits do.
#pragma once

#include <QObject>
#include <QString>

class History;
class InstrumentModel;
class QAction;
class QEvent;
class QMenu;
class QWidget;

class Sharing : public QObject {
    Q_OBJECT
public:
    // The name of the undo step a paste or a drop makes.
    static constexpr const char* StepName = "Paste instrument";

    // Copies the model's instrument and sets one as a step of `history`. Adds
    // both actions to `window` (their keys work from any focus there) and to the
    // editor page's menu, and lets the window take dropped files.
    Sharing(InstrumentModel* model, History* history, QWidget* window, QMenu* menu);

    void CopyInstrument();
    // Reads the clipboard's text.
    void PasteInstrument();
    // The same paths for given text and a given file; true when the instrument was set.
    bool PasteText(const QString& text);
    bool DropFile(const QString& path);

    QAction* CopyAction() const { return copy_; }
    QAction* PasteAction() const { return paste_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Warn(const QString& text);

    InstrumentModel* model_;
    History* history_;
    QWidget* window_;
    QAction* copy_;
    QAction* paste_;
};
