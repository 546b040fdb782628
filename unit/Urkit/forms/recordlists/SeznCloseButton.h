#pragma once
// The caption of a list's close button: a narrow button panel (under 700
// pixels, scaled) reads "Zavřít evidenci ", a wider one the stored caption;
// the button is as wide as its caption plus 30 pixels.

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

class TSeznCloseButton : public QObject {
public:
    // Watches panel's size; the button's own caption is the first stored one.
    TSeznCloseButton(QWidget *panel, QPushButton *button);
    // The main window sets the caption of a list on its page.
    void SetBtnZavritCaption(const QString &value);
    const QString &BtnZavritCaption() const { return FBtnZavritCaption; }
    void Panel2Resize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetBtnZavritPosition();
    QWidget *FPanel;
    QPushButton *FButton;
    QString FBtnZavritCaption;
};
