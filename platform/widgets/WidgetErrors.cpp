/*
 * Builds the messages for text a field refuses and sends them, with other widget errors, to the
 * handlers the application installed. FieldTextError tries the text on the field and returns the
 * message; RaiseValueError throws it. RefuseText throws and catches in one step, so
 * HandleWidgetError receives it like any failure in event handling. Without an installed handler
 * the exception goes on to the caller.
 */
#include "WidgetErrors.h"

#include "DatabaseError.h"
#include "DateTime.h"
#include "Field.h"
#include "FieldTypes.h"
#include "FloatFormat.h"
#include "WidgetsServices.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void HandleWidgetError(std::exception_ptr e)
{
    const auto &handle = WidgetsServices().handleError;
    if (!handle) std::rethrow_exception(e);
    handle(e);
}

void RaiseValueError(const QString &message)
{
    if (const auto &raise = WidgetsServices().raiseValueError) raise(message);
    // Reached when no handler is set or the handler returns, so the function never returns, as its
    // declaration promises.
    throw EConvertError(message);
}

namespace {
QString celeCislo(int64_t value)
{
    return FormatFloat(QStringLiteral("#,##0"), static_cast<double>(value));
}

// What a field of the type takes, as the end of the control's message.
QString coPoleBere(TFieldType type)
{
    if (IsIntegerFieldType(type)) {
        int64_t min = 0, max = 0;
        IntegerFieldRange(type, min, max);
        return QStringLiteral(": zadejte celé číslo od %1 do %2.").arg(celeCislo(min), celeCislo(max));
    }
    // Amounts are kept to four decimals in a 64-bit integer.
    if (IsMoneyFieldType(type))
        return QStringLiteral(": zadejte číslo od %1 do %2.")
            .arg(celeCislo(-922337203685477), celeCislo(922337203685477));
    if (IsFloatFieldType(type)) return QStringLiteral(": zadejte číslo.");
    if (type == ftDate) return QStringLiteral(": zadejte datum, například %1.").arg(DateToStr(Date()));
    if (type == ftTime) return QStringLiteral(": zadejte čas, například 14:30.");
    if (IsDateTimeFieldType(type))
        return QStringLiteral(": zadejte datum a čas, například %1 14:30.").arg(DateToStr(Date()));
    return QStringLiteral(".");
}
} // namespace

QString FieldTextError(const ::Field &field, const QString &text)
{
    if (const int size = FieldTextLimit(field); size > 0 && text.size() > size)
        return FieldTextTooLongMessage(field.DisplayName(), text.size(), size);
    try {
        // Coerce is called only for its exceptions; the result is dropped. Exceptions of other
        // types pass through to the caller.
        field.Coerce(Variant(text));
        return QString();
    } catch (const EDatabaseError &) {
    } catch (const EConvertError &) {
    }
    // Both values go in through one arg call, so a typed "%2" is not taken for a placeholder.
    return QStringLiteral("Hodnota \"%1\" není v poli \"%2\" platná").arg(text.trimmed(), field.DisplayName()) +
           coPoleBere(field.DataType());
}

int FieldTextLimit(const ::Field &field)
{
    return IsStringFieldType(field.DataType()) && field.Size() > 0 ? field.Size() : 0;
}

QString TextDoesNotFitMessage(const QString &label, qsizetype length, int limit)
{
    return QStringLiteral("Vkládaný text se do pole \"%1\" nevejde: text by měl %2, pole pojme nejvýše %3.")
        .arg(QString(label).replace(QLatin1Char('|'), QStringLiteral(" - ")), PocetZnakuText(length),
             PocetZnakuText(limit));
}

void RefuseText(const QString &message)
{
    try {
        RaiseValueError(message);
    } catch (...) {
        HandleWidgetError(std::current_exception());
    }
}

QString ControlLabel(const QWidget &control)
{
    QString label = control.accessibleName();
    if (label.isEmpty())
        for (const QLabel *l : control.window()->findChildren<QLabel *>())
            if (l->buddy() == &control) {
                label = l->text();
                break;
            }
    // "&Datum :" becomes "Datum :", then "Datum " and finally "Datum", which is why it is trimmed
    // twice.
    label.remove(QLatin1Char('&'));
    label = label.trimmed();
    while (label.endsWith(QLatin1Char(':'))) label.chop(1);
    return label.trimmed();
}

void RefocusAfterError(QWidget *control)
{
    // With the control as context the call is dropped if the control is destroyed first;
    // visibility and enabling are checked when it runs, as they may have changed by then.
    QTimer::singleShot(0, control, [control] {
        if (!control->isVisible() || !control->isEnabled()) return;
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
    });
}
