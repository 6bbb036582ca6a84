#pragma once

#include <QSet>
#include <QString>

#include <functional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A workbook being written, with the formats every sheet of ours uses. Write() makes it beside
// the target under another name and renames it at the end, so a failure leaves no half a workbook.
class TXlsxBook {
public:
    // Raises EInOutError naming the file when it cannot be written (aWhat: "the workbook").
    static void Write(const QString& aPath, const std::function<void(TXlsxBook&)>& aFill);

    lxw_workbook* Book() const { return FBook; }
    // A new sheet; raises EInOutError when the workbook refuses it.
    lxw_worksheet* AddSheet(const QString& aName);
    // A sheet name Excel accepts: at most 31 characters, none of []:*?/\, unique regardless of case.
    QString SheetName(const QString& aWanted);
    // Raises EInOutError with the library's text when aError is one.
    void Check(int aError) const;

    lxw_format* Header() const { return FHeader; }
    lxw_format* Date() const { return FDate; }
    lxw_format* Number() const { return FNumber; }
    // values of a run that is not "Available", in grey as on screen
    lxw_format* DateMarked() const { return FDateMarked; }
    lxw_format* NumberMarked() const { return FNumberMarked; }
    // a ratio that passes or fails, filled green or red
    lxw_format* Pass() const { return FPass; }
    lxw_format* Fail() const { return FFail; }

    TXlsxBook(const TXlsxBook&) = delete;
    TXlsxBook& operator=(const TXlsxBook&) = delete;

private:
    explicit TXlsxBook(const QString& aPath);
    ~TXlsxBook();
    void Close();

    QString FPath;
    QSet<QString> FTaken;
    lxw_workbook* FBook = nullptr;
    lxw_format* FHeader = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FNumber = nullptr;
    lxw_format* FDateMarked = nullptr;
    lxw_format* FNumberMarked = nullptr;
    lxw_format* FPass = nullptr;
    lxw_format* FFail = nullptr;
};
