#pragma once
// The one way every layer fails with a user-facing message (EErrorMX and its
// raise helpers), the look-up of command-line switches, the program version
// and version comparison, and the diagnostic report attached to errors.

#include "Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QObject;

// Message-box icon codes.
constexpr int MB_ICONERROR = 16;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONWARNING = 48;
constexpr int MB_ICONINFORMATION = 64;

class EErrorMX : public Exception {
public:
    EErrorMX(const QString &message, int ikona = MB_ICONWARNING) : Exception(message), m_ikona(ikona) {}
    QString className() const override { return QStringLiteral("EErrorMX"); }
    int Ikona() const { return m_ikona; }
    // Whether the exception handler also logs the message as a warning when it shows it.
    virtual bool ZapsatWarning() const { return false; }

private:
    int m_ikona;
};

// What the visual layer does before an error is raised (the core's services):
// hide the autocomplete pop-ups and drop the typed-ahead keys.
void PrepareRaiseError();

// Raises an error of class E (EErrorMX or a descendant taking message and icon).
template <class E = EErrorMX>
[[noreturn]] void RaiseErrorClass(const QString &msg, int icon = MB_ICONWARNING)
{
    PrepareRaiseError();
    throw E(msg, icon);
}
[[noreturn]] void RaiseError(const QString &msg, int icon = MB_ICONWARNING);
[[noreturn]] void RaiseErrorFmt(const QString &fmt, const QStringList &args, int icon = MB_ICONWARNING);
// For branches a valid program state never reaches; a plain Exception, so the
// exception dialog with its stack trace shows it.
[[noreturn]] void RaiseUnexpected(const QString &detail = QString());
extern const QString UnexpectedExceptionText;

// Command line: the arguments after the program path. Taken from the
// application object unless set explicitly (start-up, tests).
void SetProgramArguments(const QStringList &args);
QStringList ProgramArguments();
bool ParamExists(const QString &name);
bool IsAdminParam();
QString GetParamValue(const QString &name);

// A four-part version held as two 32-bit halves.
struct TLongVersion {
    uint32_t MS = 0; // major << 16 | minor
    uint32_t LS = 0; // release << 16 | build
    uint16_t major() const { return MS >> 16; }
    uint16_t minor() const { return MS & 0xFFFF; }
    uint16_t release() const { return LS >> 16; }
    uint16_t build() const { return LS & 0xFFFF; }
    static TLongVersion make(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);
    friend bool operator==(const TLongVersion &, const TLongVersion &) = default;
};

// The program's version, set once at start-up from the build.
void SetAppVersion(const QString &fileVersion);
QString GetAppVersion();
TLongVersion GetAppLongVersion();
TLongVersion StrToVersion(const QString &text); // EConvertError on a part that is not a number
// -1 when a is the newer, 1 when b is, 0 when equal.
int CompareVersions(const TLongVersion &a, const TLongVersion &b);

// Diagnostic report.
enum TSystemReportPart { srStack = 1, srSystem = 2, srModules = 4, srControls = 8 };
using TSystemReportParts = int;
constexpr TSystemReportParts DefaultSystemReportParts = srStack | srSystem | srControls;

// The facts only the visual layer knows come through the core's services;
// without them the report writes zeros.
void GetSystemReport(TSystemReportParts parts, uint64_t threadId, QStringList *strings,
                     const QObject *activeControl = nullptr);

int GetPrinterIndexByName(const QString &name);
int ScreenColorDepth();
// Replaces every character that is not an ASCII letter or "_" (nor, after the
// first, an ASCII digit) by "_".
QString MakeIdent(const QString &text);
