#pragma once
// The window of an edit's drop-down (calendar, calculator, list): a pop-up
// that closes on a click outside it or on Esc, placed below its edit or,
// without room there, above it.

#include <QFrame>
#include <functional>

class PopupFrame : public QFrame {
public:
    explicit PopupFrame(QWidget *owner);
    // Lays the content out to fill the frame.
    void SetContent(QWidget *content);
    QWidget *Content() const { return m_content; }
    // Shows the pop-up under `anchor` (above when the screen ends first),
    // at least `minWidth` wide; `height` > 0 replaces the height it asks for.
    void ShowAt(QWidget *anchor, int minWidth = 0, int height = 0);

    // After the pop-up closed, for whatever reason.
    std::function<void()> OnHidden;

protected:
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *m_content = nullptr;
};
