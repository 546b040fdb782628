#include "ReportOutputFile.h"

#include "ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ReportCannotCreateMessage(const QString &fileName)
{
    return QStringLiteral("Nepodařilo se založit soubor %1.").arg(QDir::toNativeSeparators(fileName))
        + QLatin1Char('\n') + QStringLiteral("Ověřte, zda daný adresář existuje, a zda k němu máte přístup pro zápis.");
}

ReportOutputFile::ReportOutputFile(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    if (info.fileName().isEmpty() || info.isDir())
        throw EReportError(ReportCannotCreateMessage(fileName));
    // Created with 0666 so the umask gives the export the usual permissions.
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        m_tempPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(QFile::encodeName(m_tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw EReportError(ReportCannotCreateMessage(fileName));
    m_temp = std::make_unique<QFile>();
    if (!m_temp->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(m_tempPath);
        throw EReportError(ReportCannotCreateMessage(fileName));
    }
}

ReportOutputFile::~ReportOutputFile()
{
    if (!m_committed) {
        m_temp->close();
        QFile::remove(m_tempPath);
    }
}

QString ReportOutputFile::tempPath() const { return m_tempPath; }

QIODevice &ReportOutputFile::device() { return *m_temp; }

void ReportOutputFile::commit()
{
    const bool written = m_temp->flush() && m_temp->error() == QFileDevice::NoError;
    m_temp->close();
    const QByteArray temp = QFile::encodeName(m_tempPath);
    const QByteArray target = QFile::encodeName(m_fileName);
    // A file that replaces an earlier one keeps that file's permissions.
    struct stat old {};
    if (written && ::stat(target.constData(), &old) == 0)
        ::chmod(temp.constData(), old.st_mode & 07777);
    if (!written || std::rename(temp.constData(), target.constData()) != 0)
        throw EReportError(ReportCannotCreateMessage(m_fileName));
    m_committed = true;
}
