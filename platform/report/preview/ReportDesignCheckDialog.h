#pragma once
// What "Uložit" found wrong in a template's expressions, one row per fault:
// the object, the expression and why it fails; also a text the print needs
// that the template lacks (a row without an expression). The user goes back to correct
// them ("Opravit": the designer shows the object of the chosen row), has the
// brackets of the chosen texts printed as they are written ("Závorky jako
// text"), or stores the template as it is ("Přesto uložit").

#include "ReportExpressionCheck.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

class ReportDesignCheckDialog : public QDialog {
public:
    // Results besides Rejected ("Opravit", Esc).
    enum Result { LiteralBrackets = 2, SaveAnyway = 3 };

    // `literal` says which faults "Závorky jako text" can mend.
    ReportDesignCheckDialog(const std::vector<ReportExpressionProblem> &problems,
                            const std::function<bool(const ReportExpressionProblem &)> &literal,
                            QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    // The rows chosen (the current one at least), in order.
    std::vector<size_t> chosen() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();

    std::vector<ReportExpressionProblem> m_problems;
    std::function<bool(const ReportExpressionProblem &)> m_literal;
    QTableWidget *m_table = nullptr;
    QPushButton *m_literalButton = nullptr;
};
