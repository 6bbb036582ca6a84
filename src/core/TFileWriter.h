#pragma once

#include <QFile>
#include <QString>
#include <memory>

// Buffered writer of an 8-bit (Windows-1252) text file with CR LF line ends.
// The file is created on the first write (or Flush), truncated, and held
// exclusively: no other process can open it for writing while this writer lives.
class TFileWriter {
public:
    explicit TFileWriter(QString aFilePath);
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    void Write(const QString& aText);
    void Write(const char* aText) { Write(QString::fromUtf8(aText)); }
    void Write(long long aValue);
    void Write(int aValue) { Write(static_cast<long long>(aValue)); }
    void Write(double aValue);
    void WriteLn();
    template <class T>
    void WriteLn(const T& aValue)
    {
        Write(aValue);
        WriteLn();
    }

    // Writes what is pending; creates the file if nothing was written yet.
    void Flush();
    // Flushes and closes; unlike the destructor it reports a failure.
    void Close();

    bool FileOpen() const { return FS != nullptr; }
    int LineCount() const { return FLineCount; }
    const QString& FilePath() const { return FFilePath; }

private:
    void CreateStream();
    void WritePending();

    QString FFilePath;
    std::unique_ptr<QFile> FS;
    bool FSCreateTried = false;
    QString FString;
    int FNonFlushedCharCnt = 0;
    int FLineCount = 0;
};
