// Locations: the pattern every generated table follows, on a real database.
#include "CaseName.h"
#include "TableTest.h"

#include <QDir>

#include <cstring>

using Locations = TableTest;

// Checks the generated static definitions without opening any data. A column name comes qualified
// with its table when asked with true and bare with false. The definitions object for the given
// driver type reports the browse source, the key column, the first field and a field's type.
TEST(GeneratedDefinitions, ColumnNamesWithAndWithoutTable)
{
    EXPECT_EQ(TrsdLOCATIONS::NameCAPTION(true), "LOCATIONS.CAPTION");
    EXPECT_EQ(TrsdLOCATIONS::NameCAPTION(false), "CAPTION");
    EXPECT_EQ(TrsdRunStatus::NameIncomplete(false), "INCOMPLETE");
    const TDACRecordSetDefs& defs = TrsdLOCATIONS::Defs(dtDBXFirebirdEmbedded);
    EXPECT_EQ(defs.BrowseFrom(), "LOCATIONS");
    EXPECT_EQ(defs.NameID(), "LOCATIONID");
    EXPECT_EQ(defs.GetFieldName(0), "LOCATIONID");
    EXPECT_EQ(defs.GetFieldType("LOCKED"), ftString);
}

// Opening with omEmpty loads no rows, so Insert builds a fresh row in memory. The test expects
// integer and latitude/altitude values to start null, SEEPAGE and SEEPAGECONC to start at zero,
// and the row's text ID to be its numeric key.
TEST_F(Locations, NewRowTakesCollectionDefaultsElseItsOwnValues)
{
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* plain = locations.Item(locations.Insert());
    EXPECT_EQ(plain->ItemState(), isInserted);
    EXPECT_EQ(plain->SEDIMENTID(), NullInteger);
    EXPECT_TRUE(IsNullDouble(plain->LATITUDE()));
    EXPECT_TRUE(IsNullDouble(plain->ALTITUDE()));
    EXPECT_EQ(plain->SEEPAGE(), 0.0);
    EXPECT_EQ(plain->SEEPAGECONC(), 0.0);
    EXPECT_EQ(plain->ItemID(), QString::number(plain->LOCATIONID()));

    // A value set on the collection becomes the default for later inserts. Setting NullInteger
    // clears it again, and reading a cleared default throws EAssertionFailed instead of returning
    // null.
    locations.SetSEDIMENTID(2);
    EXPECT_TRUE(locations.SEDIMENTIDSet());
    EXPECT_EQ(locations.Item(locations.Insert())->SEDIMENTID(), 2);
    locations.SetSEDIMENTID(NullInteger);
    EXPECT_FALSE(locations.SEDIMENTIDSet());
    EXPECT_THROW(locations.SEDIMENTID(), EAssertionFailed);
    // CancelChanges drops the inserted rows, so nothing from this test reaches the database.
    locations.CancelChanges();
}

TEST_F(Locations, OpenEmptyLearnsWidthsAndCloseForgetsThem)
{
    TdcLOCATIONS locations(FDB.get());
    // A column width reads -1 until the collection is opened. Open learns it from the database, 50
    // for CAPTION and 255 for METEOFILENAME here, and Close forgets it again.
    EXPECT_EQ(locations.CAPTIONSize(), -1);
    locations.Open(omEmpty);
    EXPECT_EQ(locations.Count(), 0);
    EXPECT_EQ(locations.CAPTIONSize(), 50);
    EXPECT_EQ(locations.METEOFILENAMESize(), 255);
    locations.Close();
    EXPECT_EQ(locations.CAPTIONSize(), -1);
}

TEST_F(Locations, SettingAValueBackMakesTheRowUnchangedAgain)
{
    TdcLOCATIONS locations(FDB.get());
    // The filter is a format string plus its arguments, here LOCATIONID=1, which selects the one
    // stored row.
    locations.SetFilter(TrsdLOCATIONS::NameLOCATIONID(false) + "=%d", {1});
    locations.Open(omReplace);
    ASSERT_EQ(locations.Count(), 1);
    TdciLOCATIONS* row = locations.Item(0);
    // standard rows are locked; unlock in memory to edit
    row->SetSkipIsLockedCheck(true);
    // Only with the lock check skipped can LOCKED itself be changed. Setting it back to true makes
    // the row isBrowse again, because every value now equals the stored one.
    row->SetLOCKED(false);
    const QString caption = row->CAPTION();
    row->SetLOCKED(true);
    EXPECT_EQ(row->ItemState(), isBrowse);
    // With the row locked again, an edit to another column is refused with EDACStateValueError,
    // and the caption keeps its value.
    EXPECT_THROW(row->SetCAPTION("other"), EDACStateValueError);
    EXPECT_EQ(row->CAPTION(), caption);
}

TEST_F(Locations, ValidationInOrderAndStoredCaseInsensitivelyUnique)
{
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* row = locations.Item(locations.Insert());
    // Validate(true) throws on the first failing rule only, so each fix below exposes the next one
    // in order. The order is empty name, seepage, seepage concentration, latitude, then a meteo
    // file that does not exist.
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "Location name cannot be empty");
    row->SetCAPTION("Mine");
    // 0.0100001 fails while 0.01 passes below, so the upper bound is inclusive.
    row->SetSEEPAGE(0.0100001);
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "Seepage out of range [0 .. 0.01]");
    row->SetSEEPAGE(0.01);
    row->SetSEEPAGECONC(1000.5);
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "Seepage concentration out of range [0 .. 1000]");
    row->SetSEEPAGECONC(1000);
    // -180 is refused with the latitude message too, so the range checked is [-90 .. 90] whatever
    // the sign.
    for (const double latitude : {-90.0001, 90.5, -180.0})
        EXPECT_EQ(ErrorOf([&] { row->SetLATITUDE(latitude), row->Validate(true); }), "Latitude out of range [-90 .. 90]") << latitude;
    row->SetLATITUDE(-90);
    row->SetMETEOFILENAME(FFile->FilePath("missing.met"));
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "Meteofile not found: " + FFile->FilePath("missing.met").toStdString());
    // The setter trims the surrounding spaces, so the stored name equals MeteoFile() exactly and
    // passes the existence check.
    row->SetMETEOFILENAME("  " + MeteoFile() + " ");
    EXPECT_EQ(row->METEOFILENAME(), MeteoFile());
    EXPECT_TRUE(row->Save());
    EXPECT_EQ(Fetch("SEEPAGE", "LOCATIONS", "CAPTION='Mine'").toDouble(), 0.01);
    // Both the bound 90 and a null latitude save without error, so an empty latitude is allowed.
    for (const double latitude : {90.0, NullDouble}) {
        row->SetLATITUDE(latitude);
        EXPECT_EQ(ErrorOf([&] { row->Save(); }), "no error") << latitude;
    }

    TdciLOCATIONS* second = locations.Item(locations.Insert());
    second->SetCAPTION("MINE");
    second->SetMETEOFILENAME(MeteoFile());
    // The CAPTION uniqueness check ignores letter case, so "MINE" collides with the stored "Mine"
    // and Save throws. Validate(false) reports the same refusal by returning false instead of
    // throwing.
    EXPECT_EQ(ErrorOf([&] { second->Save(); }),
              "The Location with CAPTION=\"MINE\" cannot be saved because\rsuch a Location is already in the database.");
    EXPECT_FALSE(second->Validate(false));
    locations.CancelChanges();
}

// The name goes into the model's input file as a value: what that file would
// read as a comment or a table is refused when the name is saved.
TEST_F(Locations, ANameTheInputFileCannotCarryIsRefusedAtSave)
{
    // Each case pairs a name with the start of the expected error. An empty Message means the save
    // must succeed.
    struct Case {
        const char* Name;
        const char* Message;  // empty: saved
    };
    // "!" is refused anywhere in a name, but the other rules look only at the start. The same
    // words later in a name, as in "D1 TimEnd" or "D1 table*", are accepted. A leading space
    // before "table" does not hide the word.
    const Case cases[] = {
        {"D1 ! wet", "Location name cannot hold \"!\": the model's input file reads the rest of its line as a comment"},
        {"*D1", "Location name cannot start with \"*\": the model's input file reads its line as a comment"},
        {" table D1", "Location name cannot start with the word \"table\": the model's input file reads it as the start or end of a table"},
        {"END_TABLE", "Location name cannot start with the word \"END_TABLE\": the model's input file reads it"},
        {"Location A", "Location name cannot start with \"Location\", a keyword of the model's input file"},
        {"timend 1990", "Location name cannot start with \"timend\", a keyword of the model's input file"},
        {"MolMas_D1", "Location name cannot start with \"MolMas_D1\", a keyword of the model's input file"},
        {"D1 TimEnd", ""},
        {"D1 table*", ""},
        {"D1-wet (new)", ""},
    };
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    for (const Case& c : cases) {
        TdciLOCATIONS* row = locations.Item(locations.Insert());
        row->SetCAPTION(QString::fromLatin1(c.Name));
        row->SetMETEOFILENAME(MeteoFile());
        if (*c.Message) {
            // Only the first strlen(Message) characters of the error are compared, so text the
            // message carries after the expected part does not matter.
            EXPECT_EQ(ErrorOf([&] { row->Save(); }).substr(0, std::strlen(c.Message)), c.Message) << c.Name;
        } else {
            EXPECT_TRUE(row->Save()) << c.Name;
        }
        // Cancelling after each case drops the unsaved rows, while rows that saved stay stored.
        // That is how "D1 table*" is still found below.
        locations.CancelChanges();
    }
    // a name stored before the rule still takes other changes
    FDB->ExecuteDirect("UPDATE LOCATIONS SET CAPTION='Old ! name' WHERE CAPTION='D1 table*'");
    TdcLOCATIONS stored(FDB.get());
    stored.SetFilter("CAPTION='Old ! name'", {});
    stored.Open(omReplace);
    ASSERT_EQ(stored.Count(), 1);
    stored.Item(0)->SetSEEPAGE(0.001);
    EXPECT_TRUE(stored.Item(0)->Save());
}

TEST_F(Locations, TextAsLongAsItsColumnPassesOneMoreFails)
{
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* row = locations.Item(locations.Insert());
    row->SetMETEOFILENAME(MeteoFile());
    // 50 characters, the column width learned at Open, pass for both CAPTION and COUNTRY; 51 fail.
    row->SetCAPTION(QString(50, 'x'));
    row->SetCOUNTRY(QString(50, 'y'));
    EXPECT_TRUE(row->Validate(true));
    row->SetCOUNTRY(QString(51, 'y'));
    // a width error is no correctable refusal: it passes through Validate(false)
    EXPECT_EQ(ErrorOf([&] { row->Validate(false); }), "COUNTRY cannot exceed 50 characters");
    row->SetCOUNTRY("NL");
    row->SetCAPTION(QString(51, 'x'));
    EXPECT_EQ(ErrorOf([&] { row->Save(); }), "CAPTION cannot exceed 50 characters");
    // A refused Save leaves the row inserted and unsaved.
    EXPECT_EQ(row->ItemState(), isInserted);
    locations.CancelChanges();
}

// One parameter: a meteo file name given to a locked source, and the folder its copy is expected
// to point into under the drive root.
struct MeteoCopyCase {
    const char* Source;
    const char* Folder;
};

class LockedLocationCopy : public TableTest, public ::testing::WithParamInterface<MeteoCopyCase> {};

TEST_P(LockedLocationCopy, CopyIsUnlockedAndNamesTheStandardWeatherFolder)
{
    // The drive root is the test's temporary folder. The copy's expected path is therefore that
    // folder, then the parameter's folder, then the trimmed file name.
    TTableEnvironment::SetDriveRoot(FFile->Folder());
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* source = locations.Item(locations.Insert());
    source->SetCAPTION("Standard");
    source->SetMETEOFILENAME(GetParam().Source);
    source->SetLOCKED(true);
    // CopyItem reports the new row's position through this out parameter.
    int index = InvalidIndex;
    TdciLOCATIONS* copy = source->CopyItem(&locations, index);
    EXPECT_EQ(locations.Item(index), copy);
    EXPECT_FALSE(copy->LOCKED());
    EXPECT_EQ(copy->CAPTION(), "Standard");
    // For a locked source, the copy's meteo file gains the folder chosen by the file name, and the
    // name is trimmed. For example, " D4_met.met " becomes the D_MET folder path plus
    // "D4_met.met".
    EXPECT_EQ(copy->METEOFILENAME(), QDir(FFile->Folder()).filePath(GetParam().Folder) + QString(GetParam().Source).trimmed());

    TdciLOCATIONS* unlocked = locations.Item(locations.Insert());
    unlocked->SetMETEOFILENAME(GetParam().Source);
    // An unlocked source's copy keeps only the trimmed name, with no folder added.
    EXPECT_EQ(unlocked->CopyItem(&locations, index)->METEOFILENAME(), QString(GetParam().Source).trimmed());
    locations.CancelChanges();
}

// Each instance is named from its case index and source file name through CaseName.
INSTANTIATE_TEST_SUITE_P(MeteoNames, LockedLocationCopy,
                         ::testing::Values(MeteoCopyCase{"R1_meteo.txt", "PELKA/PRZM/MET/"}, MeteoCopyCase{" D4_met.met ", "PELKA/DATA/D_MET/"},
                                           MeteoCopyCase{"d6_r.met", "PELKA/DATA/D_MET/"}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Source); });

TEST_F(Locations, DetailAccessorFiltersAndFillsTheForeignKey)
{
    TdcLOCATIONS locations(FDB.get());
    locations.SetFilter(TrsdLOCATIONS::NameLOCATIONID(false) + "=%d", {1});
    locations.Open(omReplace);
    TdciLOCATIONS* location = locations.Item(0);
    // The detail accessor hands back a collection that is not yet open. It is limited to this
    // location's key, and asking again returns the same object.
    TdcFOCUSSCENARIOS* scenarios = location->FOCUSSCENARIOS();
    EXPECT_FALSE(scenarios->IsOpen());
    EXPECT_TRUE(scenarios->ObjectListLocked()) << "a locked location locks its detail lists";
    EXPECT_EQ(location->FOCUSSCENARIOS(), scenarios);
    scenarios->Open(omReplace);
    // The row count is compared with a direct count of FOCUSSCENARIOS rows where LOCATIONID=1.
    EXPECT_EQ(scenarios->Count(), Count("FOCUSSCENARIOS", "LOCATIONID=1"));
    ASSERT_GT(scenarios->Count(), 0);
    for (int i = 0; i < scenarios->Count(); ++i) {
        EXPECT_EQ(scenarios->Item(i)->LOCATIONID(), 1);
        // Each scenario row carries the location's key, and its ItemID is empty, unlike a
        // location's.
        EXPECT_TRUE(scenarios->Item(i)->ItemID().isEmpty());
    }
    // The RUNS detail also gets the location's key as its LOCATIONID.
    EXPECT_EQ(location->RUNS()->LOCATIONID(), 1);
}

TEST_F(Locations, ReReadRefillsTheRowFromTheDatabase)
{
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omReplace);
    // Looks up the index of the row whose key is 3 in the opened collection.
    const int index = locations.LocateByItemID(0, qint64{3}, true);
    FDB->ExecuteDirect("UPDATE LOCATIONS SET COUNTRY='Elsewhere' WHERE LOCATIONID=3");
    // ReRead replaces the cached values with the changed stored ones and leaves the row in
    // isBrowse.
    locations.ReRead(index);
    ASSERT_NE(locations.Item(index), nullptr);
    EXPECT_EQ(locations.Item(index)->COUNTRY(), "Elsewhere");
    EXPECT_EQ(locations.Item(index)->ItemState(), isBrowse);
    FDB->ExecuteDirect("DELETE FROM FOCUSSCENARIOS WHERE LOCATIONID=3");
    FDB->ExecuteDirect("DELETE FROM LOCATIONS WHERE LOCATIONID=3");
    // Once the stored row is gone, ReRead throws with the key in its message, but the stale item
    // stays in the collection.
    EXPECT_EQ(ErrorOf([&] { locations.ReRead(index); }), "TdcLOCATIONS.ReRead : Record with ID=3 is no longer in the database");
    EXPECT_NE(locations.Item(index), nullptr);
}

TEST_F(Locations, AFailingDetailCopyIsRemovedAndItsErrorPassesOn)
{
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* source = locations.Item(locations.Insert());
    source->SetCAPTION("Source");
    source->SetMETEOFILENAME(MeteoFile());
    // The source is a stored location with one run called "Same name" in project P. Copying that
    // run is what fails below.
    source->Save();
    TdcRUNS* runs = source->RUNS();
    runs->Open(omReplace);
    TdciRUNS* run = runs->Item(runs->Insert());
    MakeValid(*run, NewScheme("S"));
    // The key getters return 64-bit values, while these setters take int.
    run->SetLOCATIONID(static_cast<int>(source->LOCATIONID()));
    run->SetCAPTION("Same name");
    TdcPROJECTS projects(FDB.get());
    projects.Open(omEmpty);
    TdciPROJECTS* project = projects.Item(projects.Insert());
    project->SetCAPTION("P");
    project->Save();
    run->SetPROJECTID(static_cast<int>(project->PROJECTID()));
    run->Save();
    // Closing the runs list leaves the source's run stored but not loaded.
    runs->Close();

    int index = InvalidIndex;
    TdciLOCATIONS* copy = source->CopyItem(&locations, index);
    copy->SetCAPTION("Target");
    copy->Save();
    // the copied run keeps its name and project: the run key refuses it
    EXPECT_NE(ErrorOf([&] { locations.Item(0)->CopyDetails(copy); }).find("The Run with CAPTION=\"Same name\""), std::string::npos);
    EXPECT_EQ(Count("RUNS", QString("LOCATIONID=%1").arg(copy->LOCATIONID())), 0);
    EXPECT_EQ(Count("RUNS", QString("LOCATIONID=%1").arg(source->LOCATIONID())), 1);
    EXPECT_FALSE(copy->RUNS()->IsOpen());
}

TEST_F(Locations, SystemTableTextsHaveTheirWidths)
{
    // Counter rows in SYSTABLES start with a null HIGHESTID. Their ItemID is the TABLENAME, and
    // both texts are limited to 31 characters.
    TdcSYSTABLES counters(FDB.get());
    counters.Open(omEmpty);
    TdciSYSTABLES* row = counters.Item(counters.Insert());
    EXPECT_EQ(row->HIGHESTID(), NullInt64);
    row->SetTABLENAME(QString(32, 'T'));
    EXPECT_EQ(row->ItemID(), QString(32, 'T'));
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "TABLENAME cannot exceed 31 characters");
    row->SetTABLENAME("NEWTABLE");
    row->SetTABLEID(QString(32, 'I'));
    EXPECT_EQ(ErrorOf([&] { row->Validate(true); }), "TABLEID cannot exceed 31 characters");
    row->SetTABLEID("NEWID");
    row->SetHIGHESTID(5);
    EXPECT_TRUE(row->Save());
    EXPECT_EQ(Fetch("HIGHESTID", "SYSTABLES", "TABLENAME='NEWTABLE'").toLongLong(), 5);
    // Once the row is saved, changing TABLENAME, which is also its ItemID, throws.
    EXPECT_THROW(row->SetTABLENAME("RENAMED"), Exception);
}
