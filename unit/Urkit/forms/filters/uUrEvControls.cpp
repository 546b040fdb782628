/*
 * Turns a field definition into an edit control or into an input of a value dialog, choosing by
 * the kind of lookup its field item names. Both paths find a code list through cisClass and its
 * key through cisKeyField, so the same definition is keyed alike in a form and in a dialog. A
 * separate helper recolours the text of a whole widget tree.
 */
#include "uUrEvControls.h"

#include "ApplicationMX.h"
#include "DataSet.h"
#include "EditButton.h"
#include "Exception.h"
#include "FieldTypes.h"
#include "uCis.h"
#include "uDBEditEhUr.h"
#include "uDBEls.h"
#include "uInputValueMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"

#include <QComboBox>
#include <QWidget>

namespace {

// The code list's record class of a lookup; asserts when none is registered.
const TZaznamClass &cisClass(const TFieldDefMX &def, const char *caller)
{
    const TFieldItem &item = def.FieldItem;
    const TZaznamClass *cls = UrClassByTypTabAg(MakeTypTabAg(TApl(item.Apl), item.TypTab, item.TypAg));
    // A class without a memory table fails as well, because the callers go straight on to open
    // that table. caller only serves the message.
    MX_ASSERT_MSG(cls && cls->GetMemoryTable(), QStringLiteral("%1: no code list for %2 (unit uUrEvUtils)")
                                                    .arg(QLatin1String(caller), def.FieldName));
    return *cls;
}

// The code list's key: the item's, else "_KodStr" when the list has it, else "Kod".
QString cisKeyField(const TFieldItem &item, DataSet &list)
{
    if (!item.KeyField.isEmpty()) return item.KeyField;
    return list.FindField(QStringLiteral("_KodStr")) ? QStringLiteral("_KodStr") : QStringLiteral("Kod");
}

TDBEls *createCisLookup(QWidget *owner, const TFieldDefMX &def)
{
    const TZaznamClass &cls = cisClass(def, "CreateEditControl");
    DataSet *mt = cls.GetMemoryTable();
    // The table belongs to the class and may already be open for another control, so it is opened
    // only when closed and left open afterwards. This comes before cisKeyField, which searches its
    // fields.
    if (!mt->Active()) mt->Open();
    auto *els = new TDBEls(owner);
    els->SetStyle(csDropDownEh);
    els->SetListSource(cls.GetDataSource());
    const QString key = cisKeyField(def.FieldItem, *mt);
    els->SetKeyField(key);
    // With the key "Kod" this gives "Kod;Nazev".
    els->SetListField(key + QStringLiteral(";Nazev"));
    els->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    els->SetWidthComboBox(50);
    els->DropDownBox.Sizable = true;
    els->DropDownBox.Rows = 20;
    // A definition without its own width (0) gets 250; one with 400 keeps 400.
    els->DropDownBox.Width = def.FieldItem.DropDownBox_Width > 0 ? def.FieldItem.DropDownBox_Width : 250;
    els->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [els](bool) {
        RunGuarded([els] {
            // The picker's signature asks for this flag; its value is not used afterwards.
            bool handled = false;
            TfCis::OpenCisVyberElsEvent(*els, handled);
        });
    };
    return els;
}

} // namespace

QWidget *CreateEditControl(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll, const QString &allText)
{
    QWidget *control = nullptr;
    switch (fieldDef.FieldItem.TypFieldItem) {
    case tfiItem: {
        auto *combo = new QComboBox(owner);
        if (addAll) combo->addItem(QLatin1Char('<') + allText + QLatin1Char('>'), QStringLiteral("#Null"));
        // Empty items are skipped but still counted, which keeps texts and keys paired: items "A",
        // "", "C" with keys 1, 2, 3 give A/1 and C/3. When KeyItems is shorter, value(i) yields an
        // empty key instead of reading past the end.
        for (qsizetype i = 0; i < fieldDef.Items.size(); ++i)
            if (!fieldDef.Items[i].isEmpty()) combo->addItem(fieldDef.Items[i], fieldDef.KeyItems.value(i));
        combo->setCurrentIndex(0);
        control = combo;
        break;
    }
    case tfiCis: control = createCisLookup(owner, fieldDef); break;
    case tfiEvidence: control = new TDBEditEhUr(owner, fieldDef.FieldType, fieldDef.FieldItem); break;
    case tfiNull: break;
    }
    // tfiNull ends here, since no case has made a control for it.
    MX_ASSERT_MSG(control,
                  QStringLiteral("CreateEditControl: %1 has no field item (unit uUrEvUtils)").arg(fieldDef.FieldName));
    control->setObjectName(fieldDef.FieldName);
    control->setFixedWidth(100);
    return control;
}

QWidget *CreateEditControlVse(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll)
{
    return CreateEditControl(owner, fieldDef, addAll, QStringLiteral("Vše"));
}

TInputValue *AddLookupInput(TfInputValueMX &dialog, const TFieldDefMX &def, const QString &label,
                            const QString &emptyText)
{
    const TFieldItem &item = def.FieldItem;
    TInputValue *v = nullptr;
    if (item.TypFieldItem == tfiItem) {
        v = dialog.Add(label, Variant::null(), -10);
        if (!emptyText.isEmpty()) {
            // Items and KeyItems are paired by position, so each text added needs its key added
            // too, here an empty one.
            v->Items << emptyText;
            v->KeyItems << QString();
        }
        for (qsizetype i = 0; i < def.Items.size(); ++i)
            if (!def.Items[i].isEmpty()) {
                v->Items << def.Items[i];
                v->KeyItems << def.KeyItems.value(i);
            }
    } else if (item.TypFieldItem == tfiCis) {
        const TZaznamClass &cls = cisClass(def, "AddLookupInput");
        DataSet *mt = cls.GetMemoryTable();
        if (!mt->Active()) mt->Open();
        v = dialog.Add(label, Variant::null(), -7);
        v->Lookup.ListSource = cls.GetDataSource();
        v->Lookup.KeyField = cisKeyField(item, *mt);
        v->Lookup.ListField = v->Lookup.KeyField + QStringLiteral(";Nazev");
    } else if (item.TypFieldItem == tfiEvidence) {
        // The register's lookup edit; its text is the value.
        QWidget *edit = CreateEditControlVse(&dialog, def, false);
        // Integer fields give an integer value, all other types a text.
        v = dialog.Add(label, Variant::null(), IsIntegerFieldType(def.FieldType) ? varInteger : varOleStr, QChar(),
                       edit);
        // CreateEditControl has fixed the width at 100; it is passed on so that the dialog places
        // the edit at that size.
        v->PolohaControl.Width = edit->width();
    } else {
        // Nothing has been added to the dialog at this point, so the caller can still add another
        // kind of input.
        return nullptr;
    }
    v->Name = def.FieldName;
    v->AllowNull = true;
    return v;
}

void SetFontColorAll(QWidget *form, const QColor &color)
{
    const auto paint = [&color](QWidget *w) {
        QPalette p = w->palette();
        // Without a colour group the colour is set for the active, inactive and disabled states
        // alike.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, color);
        w->setPalette(p);
    };
    // findChildren searches all levels but leaves out the form itself. Each widget is set
    // separately because one with its own palette colours would not take them from its parent.
    paint(form);
    for (QWidget *w : form->findChildren<QWidget *>()) paint(w);
}
