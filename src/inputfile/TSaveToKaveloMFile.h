#pragma once

#include "Exceptions.h"
#include "KaveloTables.gen.h"
#include "TExecuteOptions.h"
#include "TKORAInterface.h"
#include "TMitigation.h"

#include <QString>
#include <QStringList>

#include <memory>

// The writer's refusal of a value that is not set. The message says what is
// missing in the words of the windows; UserText adds the column for the status files.
class EInputValueNotSet : public Exception {
public:
    EInputValueNotSet(const QString& aMessage, QString aColumn, QString aUserText)
        : Exception(aMessage), FColumn(std::move(aColumn)), FUserText(std::move(aUserText))
    {
    }
    QString ClassName() const override { return QStringLiteral("EInputValueNotSet"); }
    // "RUNS.LATENTRYFILE"
    const QString& Column() const { return FColumn; }
    // "Run 14: the drainage file name is empty (tab Entries, Drainage or Runoff, File name) [RUNS.LATENTRYFILE]"
    const QString& UserText() const { return FUserText; }

private:
    QString FColumn;
    QString FUserText;
};

// Writes the model's keyword input file "<run id>.txw" of one run: builds every
// line in memory from the run's rows and the substance plug-in, and saves the
// lines only when all of them could be made.
class TSaveToKaveloMFile {
public:
    TSaveToKaveloMFile();
    ~TSaveToKaveloMFile();
    TSaveToKaveloMFile(const TSaveToKaveloMFile&) = delete;
    TSaveToKaveloMFile& operator=(const TSaveToKaveloMFile&) = delete;

    // aLatEntryType is the run's LATERALENTRYTYPEID.
    void CreateInputFile(int aRunID, bool aSaveToFile, int aLatEntryType);
    const QStringList& getInputList() const;
    // With recording on, the next files written keep the table columns each line's values were read from
    // (LineColumns()[i] of line i, empty for a line of none), so a difference of two files can be told in the windows' words.
    void SetRecordColumns(bool aRecord) { FRecordColumns = aRecord; }
    QList<QStringList> LineColumns() const;
    const QString& OutputPath() const { return FOutputPath; }
    // The SHA-256 of the file the lines make, as saved (hexadecimal).
    QString InputSha256() const;
    // The files the lines name for the model to read (the weather file, the lateral-entry files), as named.
    const QStringList& ModelReadFiles() const { return FModelReadFiles; }

    // Run ids (decimal text) whose substance sorbs so strongly that the run uses sediment 2; not owned, may be null.
    void SetHighKOCList(const QStringList* aList) { HighKOCList = aList; }
    // Which comma-separated outputs to ask for; without a call the user's setting, else one per run.
    void SetOutputOption(TOutputOption aOption) { FOutputOption = aOption, FOutputOptionSet = true; }
    // The choice the lines are written with.
    TOutputOption OutputOption() const;

    // The text padded to aWidth, or its first aWidth - 1 characters when it is longer.
    static QString FixWidth(const QString& aText, int aWidth);
    // General format with ".", a "." appended to whole numbers; a number whose
    // text does not fit the field keeps as many significant digits as fit.
    static QString FloatField(double aValue, int aWidth = 12);
    // The whole number, never cut: one that fills its field is followed by a blank.
    static QString IntField(int aValue, int aWidth = 12);
    static QString YesNo(bool aValue) { return aValue ? QStringLiteral("Yes") : QStringLiteral("No"); }
    // The number in at most aMaxLength characters, rounded to the most significant digits that fit.
    static QString FitNumber(double aValue, int aMaxLength, bool aAppendPoint);
    // A number text of the substance plug-in in a field of aWidth: as given when a blank
    // stays after it, else rounded like FloatField; null when it neither fits nor is a number.
    static QString NumberTextField(const QString& aText, int aWidth = 12);
    // The drift column: "%10.5e".
    static QString DriftText(double aValue);

    struct TSubstance {
        QString GUID;
        QStringList Info;
    };
    // The compounds an input file of substance aGUID lists: the parent first, then each
    // metabolite once (by its code), as lateral entry type aLatEntryType brings them in;
    // the parent-daughter pairs in water and sediment go to the lists given. None
    // when the plug-in does not know the substance.
    static QList<TSubstance> Compounds(const QString& aGUID, int aLatEntryType, QStringList* aWaterPairs = nullptr,
                                       QStringList* aSedimentPairs = nullptr);

private:

    void FillCollections();
    void CheckSubstance();
    void SaveLines() const;
    bool IsHighKocRun() const;
    // aValue, or an error naming the column when it is null.
    double Checked(double aValue, const char* aColumn) const;
    int Checked(int aValue, const char* aColumn) const;
    bool CheckedFlag(bool aValue, bool aIsNull, const char* aColumn) const;
    // The field of a plug-in number text; raises naming the keyword when the text is no number that fits.
    QString PlugInNumber(const QString& aText, const QString& aKeyword) const;
    // aWhat names the value when the column alone does not say enough.
    [[noreturn]] void RaiseNotSet(const char* aColumn, const QString& aWhat = QString()) const;

    void AddLine(const QString& aText)
    {
        FOutputList << aText;
        if (FRecordColumns) NoteLineColumns();
    }
    void AddStarLine() { AddLine(QStringLiteral("*")); }
    void NoteLineColumns();
    void AddDashLine();
    void AddValueLine(const QString& aValue, const QString& aComment);
    void AddIndentedLine(int aIndent, const QString& aValue, const QString& aComment = QString());
    void AddIndentedWidthLine(int aIndent, int aWidth, const QString& aValue, const QString& aComment);
    void WriteSectionBanner(const QString& aNumber, const QString& aTitle);

    void WriteHeader();
    void WriteSection0();
    void WriteSection1();
    void WriteSection2();
    void WriteSection3();
    void WriteSection4();
    void WriteSection5();
    void WriteSection6();
    void WriteSection7(int aLatEntryType);
    void WriteSection8();
    void WriteSection9();
    void WriteSection10();
    void WriteClosingLines();

    static void CollectMetabolites(const QString& aGUID, const QString& aCode, int aLevel, int aLatEntryType, QList<TSubstance>& aAll,
                                   QStringList& aWaterPairs, QStringList& aSedimentPairs);
    void WriteSubstanceProperties(const QString& aCode, const QStringList& aInfo, bool aParent);
    void WriteApplicationRows();
    void CollectSoilMetabolites(const QString& aGUID, int aRemaining, QList<TSubstance>& aList);
    void WriteLateralEntryFiles(int aModel);
    void WriteUpstreamCatchment();
    void WriteUpstreamCorrectionFactors();
    void WriteMitigation();
    void WriteFilterStrip();

    TdciRUNS* Run() const { return FdcRunIdx; }
    const TdciLATERALENTRYMODEL* LateralEntryModel();

    int FRunID;
    QStringList FOutputList;
    bool FRecordColumns = false;
    // the columns read since the last line, and those of each line so far
    mutable QStringList FPendingColumns;
    QList<QStringList> FLineColumns;
    QString FOutputPath;
    QStringList FModelReadFiles;
    std::unique_ptr<TdcRUNS> FdcRun;
    TdciRUNS* FdcRunIdx = nullptr;
    std::unique_ptr<TdcPROJECTS> FdcProject;
    TdciPROJECTS* FdcProjectIdx = nullptr;
    std::unique_ptr<TdcLOCATIONS> FdcLocation;
    TdciLOCATIONS* FdcLocationIdx = nullptr;
    std::unique_ptr<TdcSEDIMENTXBUILDINGBLOCK> FdcSedimentBuildingBlocks;
    std::unique_ptr<TdcSEDIMENT> FdcSediment;
    TdciSEDIMENT* FdcSedimentIdx = nullptr;
    std::unique_ptr<TdcWATERLAYER> FdcWaterLayer;
    TdciWATERLAYER* FdcWaterLayerIdx = nullptr;
    std::unique_ptr<TdcFOCUSCROPS> FdcCrop;
    TdciFOCUSCROPS* FdcCropIdx = nullptr;
    std::unique_ptr<TdcAPPLICATIONSCHEMES> FdcApplicationScheme;
    TdciAPPLICATIONSCHEMES* FdcApplicationSchemeIdx = nullptr;
    std::unique_ptr<TdcLATERALENTRYTYPE> FdcLateralEntryType;
    std::unique_ptr<TdcLATERALENTRYMODEL> FdcLateralEntryModel;
    int NumSeg = 0;
    // the run's buffer, nozzle and filter strip; none for most runs
    TRunMitigation FMitigation;
    TKORAInterface* iKora;
    const QStringList* HighKOCList = nullptr;
    TOutputOption FOutputOption = TOutputOption::SelectedPerRun;
    bool FOutputOptionSet = false;
};
