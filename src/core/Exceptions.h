#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// Base of every error the system raises: a message plus the class name that
// callers (and the job runner's failure text) report.
class Exception : public std::exception {
public:
    explicit Exception(QString aMessage) : FMessage(std::move(aMessage)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FUtf8.constData(); }

protected:
    void SetMessage(const QString& aMessage) { FMessage = aMessage; FUtf8 = aMessage.toUtf8(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define KAVELO_DECLARE_EXCEPTION(Name, Base)                                    \
    class Name : public Base {                                                  \
    public:                                                                     \
        using Base::Base;                                                       \
        QString ClassName() const override { return QStringLiteral(#Name); }    \
    };

// Refusals the user can correct: locks, validation rules, duplicate keys.
KAVELO_DECLARE_EXCEPTION(EDACStateValueError, Exception)
// A Format string that does not fit its arguments.
KAVELO_DECLARE_EXCEPTION(EConvertError, Exception)
// Input/output failures of files (create, open, write).
KAVELO_DECLARE_EXCEPTION(EInOutError, Exception)
// An error reported by the substance plug-in library.
KAVELO_DECLARE_EXCEPTION(EKORAException, Exception)

// A file that could not be created or opened; keeps the operating system's text.
class EFCreateError : public EInOutError {
public:
    EFCreateError(const QString& aMessage, QString aSystemText, int aErrorCode)
        : EInOutError(aMessage), FSystemText(std::move(aSystemText)), FErrorCode(aErrorCode) {}
    QString ClassName() const override { return QStringLiteral("EFCreateError"); }
    const QString& SystemText() const { return FSystemText; }
    int ErrorCode() const { return FErrorCode; }

private:
    QString FSystemText;
    int FErrorCode;
};

// A programming error: the message plus where it was detected. Thrown, never
// aborting, so that tests can check it.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(const QString& aMessage, const char* aFile, int aLine);
    QString ClassName() const override { return QStringLiteral("EAssertionFailed"); }
    const QString& SourceFile() const { return FSourceFile; }
    int SourceLine() const { return FSourceLine; }
    // The message followed by " (file, line N)", as shown to a user.
    QString FullMessage() const;

private:
    QString FSourceFile;
    int FSourceLine;
};

[[noreturn]] void RaiseAssertion(const QString& aMessage, const char* aFile, int aLine);

// Checks a condition that only a programming error can break.
#define KAVELO_ASSERT(cond, msg)                                     \
    do {                                                             \
        if (!(cond)) RaiseAssertion((msg), __FILE__, __LINE__);      \
    } while (false)

// A state that should not occur; aCode is the fixed code of the place.
[[noreturn]] void RaiseInternalError(const char* aCode);
QString InternalErrorText(const char* aCode);
