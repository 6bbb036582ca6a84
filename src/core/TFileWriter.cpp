/*
 * Collects text in FString and writes it out as Windows-1252 once more than kFlushAbove characters
 * are pending, or on Flush or Close. The file is opened only at the first actual write, through
 * CreateStream. On Unix, CreateStream takes an exclusive non-blocking flock before truncating, so
 * a file held by another writer keeps its content.
 */
#include "TFileWriter.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace {
const char* const kClass = "TFileWriter";
constexpr int kFlushAbove = 10000;
}

TFileWriter::TFileWriter(QString aFilePath) : FFilePath(std::move(aFilePath)) {}

TFileWriter::~TFileWriter()
{
    try {
        Close();
    } catch (...) {
        // a destructor cannot report; Close() is there for callers who need to know
    }
}

void TFileWriter::CreateStream()
{
    if (FFilePath.isEmpty()) throw EInOutError(Format("%s.%s : empty file name.", {kClass, "CreateStream"}));
    FSCreateTried = true;
    auto file = std::make_unique<QFile>(FFilePath);
    // ReadWrite does not truncate: the lock must be ours before the content goes
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFilePath, file->errorString()}), file->errorString(),
                            static_cast<int>(file->error()));
#ifdef Q_OS_UNIX
    // LOCK_NB makes an already held lock fail at once. The local QFile is then destroyed and
    // closed, and FS stays empty.
    if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        const QString systemText = QString::fromLocal8Bit(std::strerror(code));
        throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFilePath, systemText}), systemText, code);
    }
#endif
    if (!file->resize(0))
        throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFilePath, file->errorString()}), file->errorString(),
                            static_cast<int>(file->error()));
    FS = std::move(file);
}

void TFileWriter::WritePending()
{
    if (!FS) CreateStream();
    // Called with nothing pending, this still opens the file, which is how Flush creates it. A
    // failed write throws before the clear, so the text stays pending.
    if (!FString.isEmpty()) {
        const QByteArray bytes = ToAnsi(FString);
        if (FS->write(bytes) != bytes.size())
            throw EInOutError(Format("%s.%s : Cannot write file \"%s\" (SystemText=\"%s\")",
                                     {kClass, "Flush", FFilePath, FS->errorString()}));
        FString.clear();
    }
    FNonFlushedCharCnt = 0;
}

void TFileWriter::Write(const QString& aText)
{
    FString += aText;
    FNonFlushedCharCnt += static_cast<int>(aText.size());
    // The count is in QChars since the last write-out. The call that pushes it past 10000 writes
    // out everything pending.
    if (FNonFlushedCharCnt > kFlushAbove) WritePending();
}

void TFileWriter::Write(long long aValue)
{
    Write(QString::number(aValue));
}

void TFileWriter::Write(double aValue)
{
    Write(FloatToStrGeneral(aValue));
}

void TFileWriter::WriteLn()
{
    Write(QStringLiteral("\r\n"));
    ++FLineCount;
}

void TFileWriter::Flush()
{
    WritePending();
}

void TFileWriter::Close()
{
    // A writer that never wrote anything out and has nothing pending closes without creating a
    // file.
    if (!FS && FString.isEmpty()) return;
    WritePending();
    FS->close();  // also drops the advisory lock
    FS.reset();
}
