/*
 * Narrows the framework's backup form to the product's one database by hiding controls and
 * overriding its texts and type.
 */
#include "uPvrBackup.h"

#include "uPvrModul.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

TfPvrBackup::TfPvrBackup(QWidget *parent) : TfUrBackup(parent)
{
    setObjectName(QStringLiteral("fPvrBackup"));
    // The controls are hidden, not deleted, so base code that uses these pointers still finds live
    // widgets.
    for (QWidget *w : std::initializer_list<QWidget *>{labDatabaze, cbDB, Label1, cbDBRestore, rbEmail, rbUloziste})
        w->hide();
}

QString TfPvrBackup::GetAktualizaceText() const
{
    return QStringLiteral("Aktualizaci proveďte v menu/systém/aktualizace programu");
}

int TfPvrBackup::GetTypAgVerzeDb() const
{
    return PvrTypAgVerze;
}

TfUrBackupClass PvrBackupClass()
{
    return [](QWidget *parent) -> TfUrBackup * { return new TfPvrBackup(parent); };
}
