#pragma once
// The base of the program's wizards: phases shown one at a time on a page
// stack, with "< Zpět", "Další >" and "Storno", the phase's caption and
// picture, and a help text per phase that the user may rewrite in place
// (kept in the user's copy of the wizards' help file). A descendant puts
// its phases on PGFaze, names their captions and pictures and checks the
// phase being left in its SetFaze before calling the base.

#include "uFormMX.h"
#include "uUrSpol.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

class TfUrPruvodce : public TFormMX {
public:
    explicit TfUrPruvodce(QWidget *parent = nullptr);
    ~TfUrPruvodce() override;

    QStackedWidget *PGFaze = nullptr;
    QLabel *ImageFazeQueloVer02 = nullptr;
    QLabel *labAktualniFazeQueloVer02 = nullptr;
    QGroupBox *bgFazePopis = nullptr;
    QLabel *LinkLabelFazePopis = nullptr;
    QPushButton *sbUpravitPopis = nullptr;
    QPushButton *btnPrior = nullptr, *btnNext = nullptr, *btnStorno = nullptr;

    // Moves from phase indexAktual to indexNext (aNext: forward); an index
    // past the last page does nothing.
    virtual void SetFaze(int indexAktual, int indexNext, bool aNext);
    void GotoFaze(int faze) { SetFaze(faze - 1, faze, true); }
    void NextFaze() { SetFaze(GetFaze(), GetFaze() + 1, true); }
    void PriorFaze() { SetFaze(GetFaze(), GetFaze() - 1, false); }
    int GetFaze() const;
    // The phase captions, shared by the wizards.
    static void SetFazeStr(const QStringList &captions);
    // Shows the help text of the current phase (the index is not used otherwise).
    void SetPopisLabel(int index = -1);
    void SetFazePopisLabel(const QString &text);
    QString FazePopisLabel() const;
    QString InternalCaption() const { return FInternalCaption; }
    bool Inicializovano() const { return FInicializovano; }
    // Rewrites the current phase's help text in the user's copy.
    void sbUpravitPopisClick();

    virtual QString ClassName() const { return QStringLiteral("TfUrPruvodce"); }
    virtual QString GetFazePopisKey(int faze) const;

    bool FEscAsEnter = false;
    bool FCtrlEnterNextFaze = false;

protected:
    virtual bool GetZarovnaniZleva() const { return true; }
    virtual TApl GetApl() const = 0;
    // The phase pictures; none in the base.
    virtual void SetImageList() { FImageList = nullptr; }
    virtual int GetFazeImageIndex(int faze) const = 0;
    virtual bool GetFazeFlagA(int) const { return false; }
    virtual bool GetFazeFlagB(int) const { return true; }
    // Work that needs the shown wizard; runs once after the first show.
    virtual void AfterShowInit() { FInicializovano = true; }
    virtual bool CanCreate() const { return true; }

    bool KeyDown(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    const QList<QIcon> *FImageList = nullptr;

private:
    void setCaptionForPhase(const QString &fazeCaption);
    void updateEditButton();

    QString FInternalCaption;
    bool FLockSetInternalCaption = false;
    bool FInicializovano = false;
    bool FInitPosted = false;
    bool FImageListSet = false;
    int FPocetZobrazeni = 0;
    QTimer *FTimerUpravitPopis = nullptr;
};
