// Generic column access: every column of every table class written through
// SetValue, saved, and read back through Value from a fresh collection.
#include "TSchema.h"
#include "TableTest.h"

#include <QSet>

namespace {

const TSchema& Schema()
{
    static const TSchema schema = TSchema::ReadFolder(KAVELO_SCHEMA_DIR);
    return schema;
}

// The example database (reference rows and the example project) the build made.
QString ExampleTemplate()
{
    return TestExampleDatabasePath();
}

std::vector<std::string> TableNames()
{
    std::vector<std::string> names;
    for (const TTableClassEntry& e : TableClasses()) names.emplace_back(e.Table);
    return names;
}

bool IsForeignKey(const QString& aTable, const QString& aColumn)
{
    for (const TSchemaForeignKey& fk : Schema().ForeignKeys())
        if (fk.DetailTable == aTable && fk.Column == aColumn) return true;
    return false;
}

// A value of aColumn that differs from aCurrent where that is safe without
// knowing the table: flags flip, free texts change; numbers and keys of other
// rows stay as they are.
QVariant Varied(const TSchemaTable& aTable, const TDACClassColumn& aColumn, const QVariant& aCurrent)
{
    const TSchemaColumn* c = aTable.Column(aColumn.Name);
    // texts that a table's rules take from a list of words
    static const QSet<QString> words{QStringLiteral("RACS.KIND"), QStringLiteral("RACS.UNIT"), QStringLiteral("MITIGATIONTABLES.KIND")};
    if (words.contains(aTable.Name + QLatin1Char('.') + aColumn.Name)) return aCurrent;
    if (aColumn.Kind == ftBoolean) return !aCurrent.toBool();
    if ((aColumn.Kind == ftString || aColumn.Kind == ftMemo) && c->Reference.isEmpty() && !IsForeignKey(aTable.Name, aColumn.Name)) {
        QString text = aCurrent.toString() + QStringLiteral("~");
        if (aColumn.Width > 0 && text.size() > aColumn.Width) text = text.right(aColumn.Width);
        return text;
    }
    return aCurrent;
}

bool Same(const TDACClassColumn& aColumn, const QVariant& aA, const QVariant& aB)
{
    if (!aA.isValid() || !aB.isValid()) return aA.isValid() == aB.isValid();
    if (aColumn.Kind == ftFloat) return aA.toDouble() == aB.toDouble();
    // the server keeps tenths of milliseconds; the round trip must not move a value by more
    if (aColumn.Kind == ftDateTime) return qAbs(aA.toDateTime().msecsTo(aB.toDateTime())) <= 1;
    return aA == aB;
}

QString Row(const TDACColumnList& aColumns, const QList<QVariant>& aValues)
{
    QStringList parts;
    for (int i = 0; i < aColumns.size(); ++i) parts << aColumns[i].Name + "=" + aValues[i].toString();
    return parts.join(", ");
}

class GenericColumns : public TableTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        FDB.reset();
        ASSERT_TRUE(QFile::remove(FFile->Path()));
        ASSERT_TRUE(QFile::copy(ExampleTemplate(), FFile->Path()));
        QFile(FFile->Path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        FDB = std::make_unique<TDACDatabase>();
        ConnectTestDatabase(*FDB, FFile->Path());
        SeedEmptyTables();
    }
    // The tables the example leaves empty get two rows, so each has a row to
    // change and one to take values from.
    void SeedEmptyTables()
    {
        TdcRunStatus status(FDB.get());
        status.Open(omReplace);
        TdcRUNS runs(FDB.get());
        runs.Open(omReplace);
        for (int i = 0; i < 2 && status.Count() < 2; ++i) {
            if (status.LocateByItemID(InvalidIndex, runs.Item(i)->ItemID(), false) != InvalidIndex) continue;
            status.SetRUNID(runs.Item(i)->RUNID());
            status.Item(status.Insert())->SetChanged(i == 0);
        }
        status.SaveAll();
        TdcFOCUSSUBSTANCEXCROPXLOCATION defaults(FDB.get());
        defaults.Open(omReplace);
        for (int i = defaults.Count(); i < 2; ++i) {
            TdciFOCUSSUBSTANCEXCROPXLOCATION* row = defaults.Item(defaults.Insert());
            row->SetSUBSTANCECODE(QStringLiteral("SUB%1").arg(i));
            row->SetCROPID(static_cast<int>(Fetch("MIN(CROPID)", "FOCUSCROPS").toLongLong()));
            row->SetLOCATIONID(static_cast<int>(Fetch("MIN(LOCATIONID)", "LOCATIONS").toLongLong()));
            row->SetCROPNR(QString::number(i + 1));
            row->SetDEFRATE(0.5 + i);
        }
        defaults.SaveAll();
        TdcRUNMITIGATION mitigations(FDB.get());
        mitigations.Open(omReplace);
        for (int i = mitigations.Count(); i < 2; ++i) {
            TdciRUNMITIGATION* row = mitigations.Item(mitigations.Insert());
            row->SetRUNID(static_cast<int>(runs.Item(i)->RUNID()));
            row->SetCROPGROUP(QStringLiteral("Field crops"));
            row->SetBUFFERWIDTH(5.0 * (i + 1));
            row->SetDRIFTTABLEID(1);
        }
        mitigations.SaveAll();
    }
};

// Rows with a key are changed in place into a copy of another row (so the
// table's rules hold), unique and free columns varied; rows without a key
// cannot be updated and are inserted as a varied copy instead.
TEST_P(GenericColumns, EveryColumnRoundTripsThroughSetValueSaveAndValue)
{
    const QString tableName = QString::fromStdString(GetParam());
    const TSchemaTable& table = *Schema().Table(tableName);
    const TTableClassEntry* entry = nullptr;
    for (const TTableClassEntry& e : TableClasses())
        if (tableName == QLatin1String(e.Table)) entry = &e;
    ASSERT_NE(entry, nullptr);

    std::unique_ptr<TDACDatabaseClass> dc = entry->Create(FDB.get());
    dc->Open(omReplace);
    const TDACColumnList& columns = dc->ColumnList();
    ASSERT_EQ(columns.size(), table.Columns.size());
    ASSERT_GE(dc->Count(), 1) << "the round trip needs a row of " << GetParam();
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].Name, table.Columns[i].Name);
        EXPECT_EQ(dc->ColumnIndex(columns[i].Name.toLower()), i);
    }

    const bool keyed = table.KeyKind != TKeyKind::None;
    const TDACDatabaseClassItem* source = dc->Item(dc->Count() > 1 ? 1 : 0);
    const int target = keyed ? 0 : dc->Insert();
    TDACDatabaseClassItem* row = dc->Item(target);
    QList<int> order;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Name != QLatin1String("LOCKED")) order << i;
    if (table.HasLocked()) order << table.IndexOf("LOCKED");  // a locked row takes no more changes

    // First a copy of another row; when a rule of the table refuses that
    // (a value unique per master), the row's own values, varied.
    QList<QVariant> expected(columns.size());
    const auto fill = [&](bool aFromOther) {
        if (table.HasLocked() && row->Value("LOCKED").toBool()) {
            row->SetSkipIsLockedCheck(true);
            row->SetValue("LOCKED", false);
        }
        for (int i : order) {
            const TDACClassColumn& c = columns[i];
            const bool isKey = keyed && c.Name == table.KeyColumn;
            if (c.ReadOnly || isKey) {
                // a generated key is read-only; the key of a stored row stays
                if (c.ReadOnly) {
                    EXPECT_THROW(row->SetValue(i, QVariant(1)), Exception) << c.Name.toStdString();
                }
                expected[i] = row->Value(i);
                continue;
            }
            // a row stays under its own masters, and a unique key keeps its own values
            const bool unique = table.UniqueColumns.contains(c.Name);
            const bool master = IsForeignKey(table.Name, c.Name) || !table.Column(c.Name)->Reference.isEmpty();
            const bool own = (keyed && (unique || master)) || !aFromOther;
            QVariant value = own ? row->Value(i) : source->Value(i);
            if (own || !keyed || (c.Kind == ftBoolean && Same(c, value, row->Value(i)))) value = Varied(table, c, value);
            if (c.Name == QLatin1String("LOCKED")) value = true;
            // a location's weather file must exist
            if (c.Name == QLatin1String("METEOFILENAME")) value = MeteoFile();
            row->SetValue(c.Name, value);
            expected[i] = value;
            EXPECT_TRUE(Same(c, row->Value(i), value)) << c.Name.toStdString() << " right after SetValue";
        }
        EXPECT_NE(row->ItemState(), isBrowse);
    };
    fill(true);
    try {
        dc->Save(target);
    } catch (const EDACStateValueError&) {
        row->CancelChanges();
        fill(false);
        ASSERT_EQ(ErrorOf([&] { dc->Save(target); }), "no error");
    }
    if (dc->IsModified()) dc->CancelChanges();
    dc->Close();

    std::unique_ptr<TDACDatabaseClass> fresh = entry->Create(FDB.get());
    fresh->Open(omReplace);
    bool found = false;
    for (int r = 0; r < fresh->Count() && !found; ++r) {
        found = true;
        for (int i = 0; i < columns.size() && found; ++i) found = Same(columns[i], fresh->Item(r)->Value(columns[i].Name), expected[i]);
    }
    EXPECT_TRUE(found) << "no row of " << GetParam() << " reads back as " << Row(columns, expected).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, GenericColumns, ::testing::ValuesIn(TableNames()),
                         [](const ::testing::TestParamInfo<std::string>& aInfo) { return aInfo.param; });

TEST_F(TableTest, GenericAccessKeepsNullsRulesAndLocks)
{
    TdcBUILDINGBLOCKS blocks(FDB.get());
    blocks.Open(omEmpty);
    blocks.Item(blocks.Insert())->SetCAPTION("Loam");
    blocks.Item(0)->Save();
    TDACDatabaseClass& dc = blocks;
    TDACDatabaseClassItem* row = dc.Item(0);
    const int density = dc.ColumnIndex("BULKDENSITY");
    EXPECT_EQ(dc.ColumnList()[density].Kind, ftFloat);
    EXPECT_EQ(dc.ColumnList()[dc.ColumnIndex("CAPTION")].Width, 50);

    // a value that is no number is refused naming the column, the row unchanged
    const QVariant before = row->Value(density);
    const std::string error = ErrorOf([&] { row->SetValue("BULKDENSITY", QStringLiteral("abc")); });
    EXPECT_NE(error.find("BULKDENSITY"), std::string::npos) << error;
    EXPECT_EQ(row->Value(density), before);
    EXPECT_EQ(row->ItemState(), isBrowse);

    // a fraction is no whole number
    TdcSEDIMENTXBUILDINGBLOCK horizons(FDB.get());
    horizons.Open(omReplace);
    ASSERT_GT(horizons.Count(), 0);
    EXPECT_THROW(horizons.Item(0)->SetValue("LAYERID", 2.5), EDACStateValueError);
    EXPECT_EQ(horizons.Item(0)->ItemState(), isBrowse);

    // a null goes in as the null marker of the kind and comes out as an invalid QVariant
    row->SetValue(density, QVariant());
    EXPECT_TRUE(IsNullDouble(blocks.Item(0)->BULKDENSITY()));
    EXPECT_FALSE(row->Value(density).isValid());
    EXPECT_EQ(row->ItemState(), isEdited);
    row->SetValue(density, before);
    EXPECT_EQ(row->ItemState(), isBrowse);

    // the typed setter's lock check holds
    row->SetValue("LOCKED", true);
    row->Save();
    EXPECT_THROW(row->SetValue("CAPTION", QStringLiteral("Other")), EDACStateValueError);
    EXPECT_THROW(row->Value("NOSUCHCOLUMN"), Exception);
}

}  // namespace
