#pragma once
// The list of a document class's number series: picking a series for a
// document and maintaining the series through their editor.

#include "uCis.h"

#include "Field.h"

#include <QStringList>
#include <utility>
#include <vector>

class TStdZaznamBaseClass;

class TfCisRadaSezn : public TfCis {
public:
    TfCisRadaSezn(const TStdZaznamBaseClass &stdZaznamClass, QWidget *parent = nullptr);
    ~TfCisRadaSezn() override;

    // Pick: the picked series' id, or Null; kod becomes its own code. With
    // poleId only those series are offered (the ones a typed number fits).
    static Variant OpenCisRadaVyber(const TStdZaznamBaseClass &stdZaznamClass, QString &kod, int typ, int kodPokl,
                                    const IntegerArray &poleId = {});
    // The list for maintenance, not in pick mode.
    static void OpenCisRada(const TStdZaznamBaseClass &stdZaznamClass, int typ, int kodPokl,
                            const IntegerArray &poleId = {});

    // The handler of new, edit and delete.
    void CisRadaNavClick(QObject *sender, TNavigateBtn button);

    // Runs the list (shown modally) between the class's filter and its
    // clearing; before is called on the prepared form. Public for tests.
    static Variant Run(const TStdZaznamBaseClass &stdZaznamClass, QString &kod, int typ, int kodPokl, bool vyber,
                       const std::function<void(TfCisRadaSezn &)> &before = {}, const IntegerArray &poleId = {});

private:
    void Priprav(int typ, int kodPokl, const QString &kod, bool vyber);
    void Kontroly();
    // Columns as wide as their texts.
    void sirkaSloupcu();

    const TStdZaznamBaseClass &FStdZaznamClass;
    QStringList FListItems, FKeyItems;
    int FTyp = 0, FKodPokl = 0;
    // The shared series table's text handlers before the list set its own.
    std::vector<std::pair<Field *, FieldGetTextEvent>> m_puvodniTexty;
};
