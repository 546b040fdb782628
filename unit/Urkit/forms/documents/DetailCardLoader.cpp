/*
 * Builds a card's widgets from its form file and ties them to a data source. Loading replaces
 * standard editors by data-aware ones, and the connecting step then finds those by type and binds
 * each through its "DataField" property. Loading therefore has to come before connecting.
 */
#include "DetailCardLoader.h"

#include "ChildControls.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DetailCardFiles.h"
#include "LogMX.h"
#include "uDBGridMX.h"
#include "uTabZaklad.h"

#include <QFile>
#include <QUiLoader>
#include <QVBoxLayout>

namespace {
// Standard widgets of a card become the data-aware ones.
class TDetailCardUiLoader : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    // The first three are chosen by class, the grid by its object name whatever class the form
    // gives it. The replacements need their name set here, since the base method that would do it
    // is bypassed.
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        QWidget *w = nullptr;
        if (className == QStringLiteral("QLineEdit")) w = new DBEdit(parent);
        else if (className == QStringLiteral("QCheckBox")) w = new DBCheckBox(parent);
        else if (className == QStringLiteral("QPlainTextEdit")) w = new DBMemo(parent);
        else if (name == QStringLiteral("DBGridMX1")) w = new TDBGridMX(parent);
        if (!w) return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
};

bool hasDef(TFieldDefsMXView defs, const QString &name)
{
    return IndexOfFieldDef(name, defs) >= 0;
}
} // namespace

QString DetailCardDataField(const QObject &control)
{
    return control.property("DataField").toString();
}

// Returns null quietly for a bad name or a missing file, and null with a log entry for a form that
// can't be read. The caller owns the form although panel is its Qt parent, so it must be released
// before panel is destroyed.
std::unique_ptr<QWidget> LoadDetailCardForm(const QString &name, QWidget *panel)
{
    // Tested first because DetailCardPath raises an error for a bad name.
    if (!IsDetailCardName(name)) return nullptr;
    const QString fileName = DetailCardPath(name, QStringLiteral(".dfm"));
    QFile file(fileName);
    if (!file.exists()) return nullptr;
    QString error;
    std::unique_ptr<QWidget> form;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        TDetailCardUiLoader loader;
        form.reset(loader.load(&file, panel));
        if (!form) error = loader.errorString().isEmpty() ? QStringLiteral("Neplatný formulář") : loader.errorString();
    }
    if (!form) {
        WriteLog(lsError,
                 error + QStringLiteral("\r\n\r\nKarta detailního zobrazení je poškozená\r\n") + fileName, true);
        return nullptr;
    }
    // Makes a form designed as a window or dialog an embedded child. Changing the flags hides a
    // widget, hence the show() below.
    form->setWindowFlags(Qt::Widget);
    if (panel && panel->layout()) panel->layout()->addWidget(form.get());
    form->show();
    return form;
}

// Binds the controls whose "DataField" names a known field; those without the property are left
// alone. An edit with an unknown field shows an error text, while check boxes and memos just stay
// unbound.
void ConnectDetailCardControls(QWidget &form, DataSource *source, TFieldDefsMXView fieldDefs)
{
    for (DBEdit *edit : FindChildControls<DBEdit>(form)) {
        const QString field = DetailCardDataField(*edit);
        if (field.isEmpty()) continue;
        edit->SetReadOnly(true);
        if (hasDef(fieldDefs, field)) {
            edit->SetDataSource(source);
            edit->SetDataField(field);
        } else {
            // Unbound before the text is set, so that the data source can't replace the message.
            edit->SetDataSource(nullptr);
            edit->SetDataField(QString());
            edit->setText(QStringLiteral("Chybná reference"));
        }
    }
    for (DBCheckBox *box : FindChildControls<DBCheckBox>(form)) {
        const QString field = DetailCardDataField(*box);
        if (!field.isEmpty() && hasDef(fieldDefs, field)) {
            box->SetDataSource(source);
            box->SetDataField(field);
        }
    }
    for (DBMemo *memo : FindChildControls<DBMemo>(form)) {
        const QString field = DetailCardDataField(*memo);
        if (!field.isEmpty() && hasDef(fieldDefs, field)) {
            memo->SetReadOnly(true);
            memo->SetDataSource(source);
            memo->SetDataField(field);
        }
    }
}

// Sets the color on each widget separately, because a child with a palette color of its own would
// not take over the form's. WindowText covers labels, Text the content of editors.
void SetFontColorAll(QWidget &form, const QColor &color)
{
    auto paint = [&color](QWidget &w) {
        QPalette p = w.palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        w.setPalette(p);
    };
    paint(form);
    for (QWidget *w : form.findChildren<QWidget *>()) paint(*w);
}
