#pragma once
// A real HTTP or FTP server for one test, on 127.0.0.1 with a free port:
// one of the Python scripts beside this header, serving a temporary folder.
// The server stops when the object dies (its standard input closes), and by
// itself after two minutes should the test process be killed.

#include "SynaUtilsMXFtp.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class LocalTestServer {
public:
    enum class Kind { Http, Ftp };

    explicit LocalTestServer(Kind kind, QStringList extraArgs = {}) : m_kind(kind)
    {
        const QString script = TestSupportDir() + QStringLiteral("/")
                               + (kind == Kind::Http ? QStringLiteral("http_test_server.py")
                                                     : QStringLiteral("ftp_test_server.py"));
        QStringList args{script, QStringLiteral("--root"), root()};
        args << (kind == Kind::Ftp ? QStringLiteral("--log") : QStringLiteral("--log-connect")) << logPath();
        args << extraArgs;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python(), args);
        if (!m_process.waitForStarted(5000)) {
            ADD_FAILURE() << "test server did not start: " << m_process.errorString().toStdString();
            return;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            ADD_FAILURE() << "test server did not report its port: " << line.toStdString();
            return;
        }
        m_port = line.mid(5).toInt();
    }

    ~LocalTestServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    LocalTestServer(const LocalTestServer &) = delete;
    LocalTestServer &operator=(const LocalTestServer &) = delete;

    int port() const { return m_port; }
    // The folder the server serves.
    QString root() const { return m_dir.path(); }
    QString url(const QString &path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

    // Writes a file below the served folder (folders created as needed).
    void put(const QString &relativePath, const QByteArray &content) const
    {
        const QString path = root() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString &relativePath) const
    {
        QFile f(root() + QLatin1Char('/') + relativePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &relativePath) const { return QFile::exists(root() + QLatin1Char('/') + relativePath); }

    // FTP: parameters that log in as the server's user.
    TFTPParametry ftpParametry(const QString &podadresar = QString(), bool passive = false) const
    {
        TFTPParametry p;
        DefaultFTPParametry(p);
        p.TargetHost = QStringLiteral("127.0.0.1");
        p.TargetPort = m_port;
        p.UserName = QStringLiteral("u");
        p.Password = QStringLiteral("p");
        p.Podadresar = podadresar;
        p.PassiveMode = passive;
        return p;
    }

    // FTP: the commands the server received; HTTP: the tunnels it opened as a
    // proxy ("CONNECT host:port user:password"); one a line, in order.
    QStringList commands() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString logPath() const { return m_logDir.filePath(QStringLiteral("commands.log")); }

    // Debian's interpreter carries python3-pyftpdlib; a private one on PATH may not.
    static QString python()
    {
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
    }

    Kind m_kind;
    QTemporaryDir m_dir;
    QTemporaryDir m_logDir;
    QProcess m_process;
    int m_port = 0;
};
