#pragma once
// The shared module of the program's pictures: the image lists every form of
// the framework uses (an image's index is its position, and code elsewhere
// refers to these indexes), the prepared "Kontrola přístupu" question of the
// manager password and the look of every pager. One instance per run,
// TabSpolVCLUr(), created by the start-up.

#include <QIcon>
#include <QList>
#include <QString>

class TTabSpolVCLUr {
public:
    TTabSpolVCLUr();
    ~TTabSpolVCLUr();
    TTabSpolVCLUr(const TTabSpolVCLUr &) = delete;
    TTabSpolVCLUr &operator=(const TTabSpolVCLUr &) = delete;

    QList<QIcon> ImageList48;
    QList<QIcon> ImageList16;
    QList<QIcon> SysImageList16;
    QList<QIcon> SysImageList48;

    // Fills the four lists in their fixed order.
    void LoadImageList();

    // The manager-password question: 0 enter the password, 1 end the action,
    // 2 forgotten password. Esc ends the action.
    int ShowMngrPristup() const;

    // The look every pager of the program takes.
    QString PagerStyleSheet() const;

    // The names in each list's order; "*Chyba" and the like stand for the
    // standard icons of the message boxes.
    static const QStringList &ImageList48Names();
    static const QStringList &ImageList16Names();
    static const QStringList &SysImageList16Names();
    static const QStringList &SysImageList48Names();
};

// Fills list from names at size; "*Chyba", "*Informace", "*Otaznik" and
// "*Varovani" are the standard message-box icons.
void LoadImageNames(QList<QIcon> &list, const QStringList &names, int size);

// The instance while it exists.
TTabSpolVCLUr *TabSpolVCLUr();
