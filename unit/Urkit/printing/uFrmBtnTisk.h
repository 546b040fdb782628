#pragma once
// The small frame wizards place once per offered print: "Tisknout" with a
// number of copies, "Netisknout", "Náhled" and "E-Mail". Frames that
// register in the class-wide chain are worked through one after another:
// "Netisknout" greys the frame's caption and activates the next one.

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmBtnTisk : public QWidget {
public:
    explicit TfrmBtnTisk(QWidget *parent = nullptr);
    ~TfrmBtnTisk() override;

    // Appends the frame to the chain; its ID is its index there.
    void RegisterFrame();
    static void UnregisterAll();
    static int GetFrameCount(bool onlyVisible);
    // The first visible frame enabled, its "Tisknout" focused and its
    // caption bold; every other frame disabled.
    static void SetEnabledFirst();
    static void SetBtnInActiveColor(QPushButton *button);

    int ID() const { return FId; }
    // The copies edit's value, 0 when empty.
    int PocetKopii() const;
    void SetEnabledFrame(bool value);

    QGroupBox *GPTisk;
    QPushButton *btnTisk;
    QLabel *lblPocet;
    QLineEdit *editPocet;
    QPushButton *btnNetisk;
    QPushButton *btnNahled;
    QPushButton *BtnEmail;

    // The owners' handlers of the buttons. Empty: "Tisknout" and
    // "Netisknout" act as Netisk, "Náhled" and "E-Mail" do nothing.
    std::function<void()> OnTisk, OnNetisk, OnNahled, OnEmail;
    // The frame's own "Netisknout": its caption greyed, the next frame of
    // the chain activated (an invisible one passed over).
    void Netisk();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCaptionActive(bool active);

    int FId = -1;
};
