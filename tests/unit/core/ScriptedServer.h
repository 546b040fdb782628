/*
 * The live instance publishes itself through a static pointer and installs a factory that hands
 * out fake connections. Each connection sends its SQL to one lookup, which logs the text in the
 * shared instance and picks the first scripted answer it contains. A query wraps that answer in a
 * cursor that walks its rows, while an execute uses the lookup just for the log and the scripted
 * error. Script the answers before the code under test runs its statements, because cursors keep
 * pointers into the answer list.
 */
#pragma once
// A SQL Server stand-in for tests: records every statement and answers
// queries from a script of (text the statement contains → rows or error).
// Installed as the server connection factory while an instance lives.

#include "ConnectionFactory.h"

#include <QList>
#include <QStringList>
#include <vector>

class ScriptedServer {
public:
    struct Answer {
        QString contains;            // the first answer whose text the statement contains
        QStringList columns;
        QList<QList<Variant>> rows;
        bool fail = false;           // raise an error instead
    };

    ScriptedServer()
    {
        // One instance at a time: a second one would take over this pointer, and whichever is
        // destroyed first clears it for both.
        current() = this;
        SetServerConnectionFactory([] { return std::make_unique<Conn>(); });
    }
    ~ScriptedServer()
    {
        SetServerConnectionFactory({});
        current() = nullptr;
    }
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    void answer(const QString &contains, QStringList columns, QList<QList<Variant>> rows)
    {
        answers.push_back({contains, std::move(columns), std::move(rows), false});
    }
    void fail(const QString &contains) { answers.push_back({contains, {}, {}, true}); }
    void version(const QString &productVersion)
    {
        // The lookup ignores case, so a statement that spells the word in mixed case also gets
        // this single row.
        answer(QStringLiteral("productversion"), {QStringLiteral("v")}, {{Variant(productVersion)}});
    }

    QStringList statements;
    std::vector<Answer> answers;
    int opened = 0;

private:
    static ScriptedServer *&current()
    {
        static ScriptedServer *s = nullptr;
        return s;
    }

    class Cursor : public RowCursor {
    public:
        Cursor(const Answer *a) : m_answer(a)
        {
            if (!a) return;
            for (qsizetype i = 0; i < a->columns.size(); ++i) {
                ResultColumn c;
                c.name = a->columns[i];
                // The first row decides the column types, and without rows a column counts as
                // text. Each row needs a value for every column, since the index is not checked
                // here.
                const Variant sample = a->rows.isEmpty() ? Variant(QString()) : a->rows[0][i];
                c.type = sample.isOrdinal() ? ftInteger : sample.type() == varDouble ? ftFloat : ftString;
                c.size = c.type == ftString ? 255 : 0;
                m_columns.push_back(c);
            }
        }
        bool next() override { return m_answer && ++m_row < m_answer->rows.size(); }
        Variant value(int i, TFieldType) const override { return m_answer->rows[m_row][i]; }

    private:
        // Not owned: it points into the answers vector, so adding an answer while a cursor is open
        // may leave it dangling.
        const Answer *m_answer;
        // Starts before the first row, so the first next() lands on row 0.
        qsizetype m_row = -1;
    };

    class Conn : public Connection {
    public:
        Engine engine() const override { return Engine::Server; }
        void open() override
        {
            m_open = true;
            ++current()->opened;
        }
        void close() override { m_open = false; }
        bool connected() const override { return m_open; }
        qint64 execute(const QString &sql) override
        {
            find(sql);
            return 0;
        }
        std::unique_ptr<RowCursor> query(const QString &sql) override { return std::make_unique<Cursor>(find(sql)); }
        // The parameter values are dropped; the log holds just the SQL text.
        qint64 executeWithParams(const QString &sql, const std::vector<DbParam> &) override { return execute(sql); }
        Variant lastInsertId() override { return Variant(0); }
        int beginTransaction(const QString &name) override
        {
            m_names << name;
            // The result is the new nesting depth, 1 for the outermost transaction.
            return int(m_names.size());
        }
        // Takes off the innermost name, so a transaction must be open.
        void commit() override { m_names.removeLast(); }
        void rollback() override { m_names.removeLast(); }
        int transactionLevel() const override { return int(m_names.size()); }
        QStringList transactionNames() const override { return m_names; }
        QList<TableEntry> tables() override { return {}; }
        QList<ColumnEntry> columns(const QString &) override { return {}; }

    private:
        const Answer *find(const QString &sql)
        {
            ScriptedServer &s = *current();
            // Logged before the search, so failing and unanswered statements are recorded too.
            s.statements << sql;
            for (const Answer &a : s.answers)
                if (sql.contains(a.contains, Qt::CaseInsensitive)) {
                    if (a.fail) fail(EDbError(QStringLiteral("scripted failure"), 50000));
                    return &a;
                }
            return nullptr;
        }
        bool m_open = false;
        QStringList m_names;
    };
};
