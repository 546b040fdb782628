#include "uUrEvControls.h"

#include "Exception.h"

#include <QComboBox>
#include <QWidget>

QWidget *CreateEditControl(QWidget *owner, const TFieldDefMX &fieldDef, bool addAll, const QString &allText)
{
    switch (fieldDef.FieldItem.TypFieldItem) {
    case tfiItem: {
        auto *combo = new QComboBox(owner);
        combo->setObjectName(fieldDef.FieldName);
        combo->setFixedWidth(100);
        if (addAll) combo->addItem(QLatin1Char('<') + allText + QLatin1Char('>'), QStringLiteral("#Null"));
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

void SetFontColorAll(QWidget *form, const QColor &color)
{
    const auto paint = [&color](QWidget *w) {
        QPalette p = w->palette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, color);
        w->setPalette(p);
    };
    paint(form);
    for (QWidget *w : form->findChildren<QWidget *>()) paint(w);
}
