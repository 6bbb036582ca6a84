#include "FileUtils.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TFileReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <filesystem>

namespace {
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}
TDateTime gLastYield = 0;
}  // namespace

void FileAppend(const QString& aSourcePath, const QString& aTargetPath, bool aMustExist)
{
    if (!QFile::exists(aSourcePath)) {
        if (aMustExist) throw EInOutError(Format("%s.%s : File \"%s\" does not exist", {"FileUtils", "FileAppend", aSourcePath}));
        return;
    }
    const QStringList lines = TFileReader::ReadFileAsArray(aSourcePath, true);
    QFile target(aTargetPath);
    const QByteArray bytes = AnsiLinesCRLF(lines);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append) || target.write(bytes) != bytes.size()) {
        throw EInOutError(Format("Cannot access file \"%s\" from %s.%s.\r\r(SystemText=\"%s\", ErrorCode=%d)",
                                 {aTargetPath, "FileUtils", "FileAppend", target.errorString(), static_cast<int>(target.error())}));
    }
}

QString IncludeTrailingPathDelimiter(const QString& aPath)
{
#ifdef Q_OS_WIN
    if (aPath.endsWith(QLatin1Char('\\'))) return aPath;
#endif
    return aPath.endsWith(QLatin1Char('/')) ? aPath : aPath + QLatin1Char('/');
}

void WriteFileAtomically(const QString& aPath, const QByteArray& aBytes, bool aSyncToDisk)
{
    if (!aSyncToDisk) {
        const QString temporary = aPath + QStringLiteral(".tmp");
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            QFile::remove(temporary);
            throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, reason}));
        }
        file.close();
        std::error_code error;
        std::filesystem::rename(temporary.toStdU16String(), aPath.toStdU16String(), error);
        if (error) {
            QFile::remove(temporary);
            throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, QString::fromStdString(error.message())}));
        }
        return;
    }
    QSaveFile file(aPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
        throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, file.errorString()}));
}

void Yield()
{
    gLastYield = Now();
    if (Hook()) Hook()();
}

void SetYieldHook(std::function<void()> aHook)
{
    Hook() = std::move(aHook);
}

TDateTime LastYieldTime()
{
    return gLastYield;
}

QString Sha256OfFile(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}
