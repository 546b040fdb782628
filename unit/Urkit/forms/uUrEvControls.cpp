/*
 * Turns field definitions into input controls and recolours whole forms. CreateEditControl gives a
 * standalone combo box, while AddLookupInput adds a line to an input dialog; both choose by the
 * kind of the field item and pair each text with the key at the same index. Fixed item lists work
 * in both, code lists only in AddLookupInput.
 */
#include "uUrEvControls.h"

#include "DataSet.h"
#include "Exception.h"
#include "uInputValueMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"

#include <QComboBox>
#include <QWidget>

QWidget *CreateEditControl(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll, const QString &allText)
{
    switch (fieldDef.FieldItem.TypFieldItem) {
    case tfiItem: {
        auto *combo = new QComboBox(owner);
        combo->setObjectName(fieldDef.FieldName);
        combo->setFixedWidth(100);
        // Placed first so that index 0, selected below, means "all". The text "Vše" is shown as
        // "<Vše>" and carries the key "#Null", which keeps it apart from an item with an empty
        // key.
        if (addAll) combo->addItem(QLatin1Char('<') + allText + QLatin1Char('>'), QStringLiteral("#Null"));
        // Empty texts are skipped but the key is still taken by i, so pairs do not shift: texts A,
        // empty, C with keys 1, 2, 3 give A/1 and C/3. A missing key becomes an empty string.
        for (qsizetype i = 0; i < fieldDef.Items.size(); ++i)
            if (!fieldDef.Items[i].isEmpty()) combo->addItem(fieldDef.Items[i], fieldDef.KeyItems.value(i));
        combo->setCurrentIndex(0);
        return combo;
    }
    case tfiCis:
    case tfiEvidence:
        // The code-list lookup combo and the register lookup edit are made by
        // the lookup controls; they do not exist in this build yet.
        MX_ASSERT_MSG(false, QStringLiteral("CreateEditControl: no lookup control for %1 (unit uUrEvUtils)")
                                 .arg(fieldDef.FieldName));
        return nullptr;
    case tfiNull: break;
    }
    MX_ASSERT_MSG(false, QStringLiteral("CreateEditControl: %1 has no field item (unit uUrEvUtils)").arg(fieldDef.FieldName));
    return nullptr;
}

QWidget *CreateEditControlVse(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll)
{
    return CreateEditControl(owner, fieldDef, addAll, QStringLiteral("Vše"));
}

// Returns null for an item that is neither a fixed list nor a code list, so the caller has to test
// the result. The returned input is made by the dialog's Add.
TInputValue *AddLookupInput(TfInputValueMX &dialog, const TFieldDefMX &def, const QString &label,
                            const QString &emptyText)
{
    const TFieldItem &item = def.FieldItem;
    TInputValue *v = nullptr;
    if (item.TypFieldItem == tfiItem) {
        v = dialog.Add(label, Variant::null(), -10);
        if (!emptyText.isEmpty()) {
            // The blank choice comes first and has an empty key; both lists grow together so that
            // their indexes match.
            v->Items << emptyText;
            v->KeyItems << QString();
        }
        for (qsizetype i = 0; i < def.Items.size(); ++i)
            if (!def.Items[i].isEmpty()) {
                v->Items << def.Items[i];
                v->KeyItems << def.KeyItems.value(i);
            }
    } else if (item.TypFieldItem == tfiCis) {
        const TZaznamClass *cls = UrClassByTypTabAg(MakeTypTabAg(TApl(item.Apl), item.TypTab, item.TypAg));
        MX_ASSERT_MSG(cls && cls->GetMemoryTable(),
                      QStringLiteral("AddLookupInput: no code list for %1 (unit uUrEvUtils)").arg(def.FieldName));
        DataSet *mt = cls->GetMemoryTable();
        // The code list's table is opened on first use; an open one is left as it is.
        if (!mt->Active()) mt->Open();
        v = dialog.Add(label, Variant::null(), -7);
        v->Lookup.ListSource = cls->GetDataSource();
        // The definition's own key field has priority, then "_KodStr" if the table has it, then
        // "Kod". The last case gives "Kod;Nazev" as the list columns.
        v->Lookup.KeyField = !item.KeyField.isEmpty()                   ? item.KeyField
                             : mt->FindField(QStringLiteral("_KodStr")) ? QStringLiteral("_KodStr")
                                                                        : QStringLiteral("Kod");
        v->Lookup.ListField = v->Lookup.KeyField + QStringLiteral(";Nazev");
    } else {
        return nullptr;
    }
    v->Name = def.FieldName;
    v->AllowNull = true;
    return v;
}

// Reaches nested children too, but only those that exist at the time of the call; widgets added
// later need another call.
void SetFontColorAll(QWidget *form, const QColor &color)
{
    const auto paint = [&color](QWidget *w) {
        // The palette is a copy, so the change takes effect only through setPalette. Setting a
        // role without a group colours the disabled state as well.
        QPalette p = w->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, color);
        w->setPalette(p);
    };
    paint(form);
    for (QWidget *w : form->findChildren<QWidget *>()) paint(w);
}
