// Opening a collection of 10,000 rows of an 80-column table and saving 1,000
// edited rows, through the framework and through plain Qt SQL on the same file.
#include "TDACDatabaseClass.h"
#include "TDACFirebird.h"
#include "TDACRecordSet.h"
#include "TFileLock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <array>
#include <cstring>

namespace {
const QString kClientDir = QStringLiteral(KAVELO_FIREBIRD_ROOT);
// 1 + 20 + 30 + 20 + 9 = 80 columns.
constexpr int kInts = 20, kDoubles = 30, kStrings = 20, kStamps = 9;  // + the key: 80 columns
constexpr int kRows = 10000;

// A kind letter and a two-digit index, so Name('D', 0) is "D00", the column the plain Qt update
// writes.
QString Name(char aKind, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(aKind)).arg(i, 2, 10, QLatin1Char('0'));
}

struct TNames {
    std::array<QString, kInts> I;
    std::array<QString, kDoubles> D;
    std::array<QString, kStrings> S;
    std::array<QString, kStamps> T;
    TNames()
    {
        for (int i = 0; i < kInts; ++i) I[i] = Name('I', i);
        for (int i = 0; i < kDoubles; ++i) D[i] = Name('D', i);
        for (int i = 0; i < kStrings; ++i) S[i] = Name('S', i);
        for (int i = 0; i < kStamps; ++i) T[i] = Name('T', i);
    }
};
const TNames& Names()
{
    // Built once and shared by the schema, the record set definitions and the item, so all three
    // use the same names in the same order.
    static const TNames names;
    return names;
}

// Columns are created in the order ID, integers, doubles, strings, timestamps. The plain Qt reader
// takes SELECT * values by position in that order.
QStringList Schema()
{
    QString create = QStringLiteral("CREATE TABLE WIDE (ID BIGINT NOT NULL PRIMARY KEY");
    QString insertCols = QStringLiteral("ID"), insertVals = QStringLiteral(":N");
    // The comma operator grows the CREATE text, the column list and the value list in one
    // statement per column.
    for (const QString& n : Names().I) create += "," + n + " INTEGER", insertCols += "," + n, insertVals += ",:N";
    for (const QString& n : Names().D) create += "," + n + " DOUBLE PRECISION", insertCols += "," + n, insertVals += ",:N * 0.5";
    for (const QString& n : Names().S) create += "," + n + " VARCHAR(40)", insertCols += "," + n, insertVals += ",'text ' || :N";
    for (const QString& n : Names().T) create += "," + n + " TIMESTAMP", insertCols += "," + n, insertVals += ",CURRENT_TIMESTAMP";
    create += ")";
    // Inserts kRows rows with IDs 0 to 9,999. Integers hold N, doubles N × 0.5, strings 'text N'
    // and timestamps the current time.
    const QString fill = QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 0; BEGIN WHILE (N < %1) DO BEGIN "
                                        "INSERT INTO WIDE (%2) VALUES (%3); N = N + 1; END END")
                             .arg(kRows)
                             .arg(insertCols, insertVals);
    return {create, fill};
}

// Definitions of the WIDE record set, created as one object per database type through
// CreateSingleton. The constructor is private and the base is a friend, so only the base creates
// it.
class TrsdWIDE : public TDACRecordSetDefsOf<TrsdWIDE> {
    friend class TDACRecordSetDefsOf<TrsdWIDE>;

public:
    static constexpr const char* SingletonClassName = "TrsdWIDE";
    static TDACRecordSetDefs& Defs(TDACServerDBType aDBType) { return CreateSingleton(aDBType); }
    QString BrowseFrom() const override { return QStringLiteral("WIDE"); }
    QString SaveFrom() const override { return QStringLiteral("WIDE"); }
    QString Where() const override { return QString(); }
    QString GroupBy() const override { return QString(); }
    QString NameID() const override { return QStringLiteral("ID"); }

private:
    // One field per column, in table order, typed to match the schema.
    explicit TrsdWIDE(TDACServerDBType aDBType) : TDACRecordSetDefsOf<TrsdWIDE>(aDBType)
    {
        AddNormalField(QStringLiteral("ID"), ftLargeint);
        for (const QString& n : Names().I) AddNormalField(n, ftInteger);
        for (const QString& n : Names().D) AddNormalField(n, ftFloat);
        for (const QString& n : Names().S) AddNormalField(n, ftString);
        for (const QString& n : Names().T) AddNormalField(n, ftDateTime);
    }
};

// One row's values. The arrays of numbers and timestamps start at zero.
struct TWideValues {
    qint64 ID = 0;
    std::array<int, kInts> I{};
    std::array<double, kDoubles> D{};
    std::array<QString, kStrings> S;
    std::array<TDateTime, kStamps> T{};
};

class TdciWIDE : public TDACDatabaseClassItem {
public:
    explicit TdciWIDE(TDACDatabaseClass* aOwner) : TDACDatabaseClassItem(aOwner, QStringLiteral("WIDE"), QStringLiteral("ID"), ftLargeint, true)
    {
    }
    // Loads the row into Old and copies it to New, so the item starts out unchanged. It takes its
    // ID from the key and starts in browse state.
    void LoadFrom(const TDACRecordSet& rs)
    {
        const TNames& n = Names();
        Old.ID = rs.ValInt64(QStringLiteral("ID"));
        for (int i = 0; i < kInts; ++i) Old.I[i] = rs.ValInteger(n.I[i]);
        for (int i = 0; i < kDoubles; ++i) Old.D[i] = rs.ValDouble(n.D[i]);
        for (int i = 0; i < kStrings; ++i) Old.S[i] = rs.ValString(n.S[i]);
        for (int i = 0; i < kStamps; ++i) Old.T[i] = rs.ValDateTime(n.T[i]);
        New = Old;
        SetItemID(QString::number(Old.ID));
        ChangeItemState(isBrowse);
    }
    void SetD0(double aValue)
    {
        // The item is put into edit mode first. After the value changes, DetermineItemState sets
        // the state from the values.
        CanEdit(true);
        New.D[0] = aValue;
        DetermineItemState();
    }

protected:
    void _CopyValues(bool aRestore) override
    {
        // Restoring drops the edits. Otherwise the edited values become the saved ones.
        if (aRestore)
            New = Old;
        else
            Old = New;
    }
    bool _IsUnchanged() const override
    {
        // ID is not compared. Doubles and timestamps are compared bytewise, so 0.0 against -0.0
        // counts as a change while two identical NaN bit patterns do not.
        return Old.I == New.I && std::memcmp(Old.D.data(), New.D.data(), sizeof Old.D) == 0 && Old.S == New.S &&
               std::memcmp(Old.T.data(), New.T.data(), sizeof Old.T) == 0;
    }
    void _AddSaveValues(TDACSaver* aSaver) override
    {
        // The base class adds its values first. Then every column is passed with its old and its
        // new value.
        TDACDatabaseClassItem::_AddSaveValues(aSaver);
        const TNames& n = Names();
        for (int i = 0; i < kInts; ++i) aSaver->AddValueAsInteger(n.I[i], Old.I[i], New.I[i]);
        for (int i = 0; i < kDoubles; ++i) aSaver->AddValueAsDouble(n.D[i], Old.D[i], New.D[i]);
        // The length 40 matches the VARCHAR(40) columns.
        for (int i = 0; i < kStrings; ++i) aSaver->AddValueAsString(n.S[i], 40, Old.S[i], New.S[i]);
        for (int i = 0; i < kStamps; ++i) aSaver->AddValueAsDateTime(n.T[i], Old.T[i], New.T[i]);
    }

private:
    TWideValues Old;
    TWideValues New;
};

class TdcWIDE : public TDACDatabaseClass {
public:
    using TDACDatabaseClass::TDACDatabaseClass;
    void Open(TOpenMode aOpenMode) override
    {
        // The base opens first. Then every row is read ordered by ID and appended as one item, so
        // Row(i) holds the row with ID i.
        TDACDatabaseClass::Open(aOpenMode);
        TDACRecordSet rs(DBNotOwned(), false, {QStringLiteral("*")}, &TrsdWIDE::Defs, QStringLiteral("TrsWIDE"));
        rs.OrderByAdd(QStringLiteral("ID"));
        rs.Open();
        for (; !rs.Eof(); rs.Next()) {
            auto row = std::make_unique<TdciWIDE>(this);
            row->LoadFrom(rs);
            Append(std::move(row));
        }
        rs.Close();
    }
    // The cast holds because Open appends nothing but TdciWIDE items.
    TdciWIDE* Row(int i) const { return static_cast<TdciWIDE*>(Item(i)); }
};

// One database file opened both through the framework and as the Qt connection "plain", so both
// sides of each comparison read and write the same data.
struct TWideFile {
    TWideFile()
    {
        Path = Dir.filePath(QStringLiteral("wide.fdb"));
        TFirebirdCreateOptions options{DACDefaultUserName, DACDefaultPassword};
        CreateFirebirdDatabase(Path, kClientDir, options, Schema());
        DB.Connect(dtDBXFirebirdEmbedded, QString(), Path, DACDefaultUserName, DACDefaultPassword, false, kClientDir);
        // The client scope is held while the Qt connection is added and opened.
        TFirebirdClientScope scope(kClientDir);
        Qt = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("plain"));
        Qt.setDatabaseName(Path);
        Qt.setUserName(DACDefaultUserName);
        Qt.setPassword(DACDefaultPassword);
        Qt.open();
    }
    ~TWideFile()
    {
        // The handle is closed and replaced by an empty one before removeDatabase. Qt warns when a
        // connection is removed while a QSqlDatabase still refers to it.
        Qt.close();
        Qt = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    }
    QTemporaryDir Dir;
    QString Path;
    TDACDatabase DB;
    QSqlDatabase Qt;
};

TWideFile& File()
{
    // Created on first use, so the database and its 10,000 rows are built outside any timing and
    // shared by all four benchmarks.
    static TWideFile file;
    return file;
}

void BM_OpenCollection_Framework(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration builds, opens and closes a new collection, so the time covers the whole
        // load.
        TdcWIDE list(&File().DB);
        list.Open(omReplace);
        if (list.Count() != kRows) state.SkipWithError("wrong row count");
        list.Close();
    }
}
BENCHMARK(BM_OpenCollection_Framework)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_OpenCollection_PlainQtSql(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<TWideValues> rows;
        QSqlQuery q(File().Qt);
        // Forward-only, so the query does not keep rows it has already passed.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM WIDE ORDER BY ID"));
        while (q.next()) {
            TWideValues v;
            int c = 0;
            // Columns are taken by position in schema order: ID, then the integers, doubles,
            // strings and timestamps.
            v.ID = q.value(c++).toLongLong();
            for (int i = 0; i < kInts; ++i) v.I[i] = q.value(c++).toInt();
            for (int i = 0; i < kDoubles; ++i) v.D[i] = q.value(c++).toDouble();
            for (int i = 0; i < kStrings; ++i) v.S[i] = q.value(c++).toString();
            for (int i = 0; i < kStamps; ++i) v.T[i] = QDateTimeToDateTime(q.value(c++).toDateTime());
            rows.push_back(std::move(v));
        }
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_OpenCollection_PlainQtSql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Save1000EditedRows_Framework(benchmark::State& state)
{
    TdcWIDE list(&File().DB);
    // Opened once, outside the timing, so only editing and saving are measured.
    list.Open(omReplace);
    double value = 1.0;
    for (auto _ : state) {
        // The value grows each iteration, so every SetD0 really changes D00 and all 1,000 rows
        // count as edited. With the same value, later saves would find nothing changed.
        value += 1.0;
        // The first 1,000 items, which hold IDs 0 to 999 because Open orders by ID.
        for (int i = 0; i < 1000; ++i) list.Row(i)->SetD0(value + i);
        list.SaveAll();
    }
    list.Close();
}
BENCHMARK(BM_Save1000EditedRows_Framework)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Save1000EditedRows_PlainQtSql(benchmark::State& state)
{
    double value = 1.0;
    for (auto _ : state) {
        value += 1.0;
        // One transaction per iteration with one prepared statement, like the framework's single
        // SaveAll.
        File().Qt.transaction();
        QSqlQuery q(File().Qt);
        q.prepare(QStringLiteral("UPDATE WIDE SET D00 = ? WHERE ID = ?"));
        for (int i = 0; i < 1000; ++i) {
            q.bindValue(0, value + i);
            // Binding ID i updates the same rows the framework edits as Row(i).
            q.bindValue(1, i);
            // Every update must hit exactly one row, otherwise the benchmark is marked as failed.
            if (!q.exec() || q.numRowsAffected() != 1) state.SkipWithError("update failed");
        }
        // The statement is finished before the commit, so it holds no open result when the
        // transaction ends.
        q.finish();
        File().Qt.commit();
    }
}
BENCHMARK(BM_Save1000EditedRows_PlainQtSql)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // As in the database benchmarks, the file lock singleton outlives every benchmark run.
    TFileLock::CreateSingleton();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TFileLock::DestroySingleton();
    return 0;
}
