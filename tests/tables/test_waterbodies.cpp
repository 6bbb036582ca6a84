// Water layers, sediments, horizons and building blocks.
#include "TValueRange.h"
#include "TableTest.h"

class WaterBodies : public TableTest {
protected:
    // Reopens aList empty on each call and inserts a single layer carrying aCaption. The item is
    // reached through aList.
    TdciWATERLAYER* NewLayer(TdcWATERLAYER& aList, const QString& aCaption)
    {
        aList.Open(omEmpty);
        TdciWATERLAYER* layer = aList.Item(aList.Insert());
        layer->SetCAPTION(aCaption);
        return layer;
    }
};

TEST_F(WaterBodies, NewWaterCoursePassesOnceNamedAndAsPondNeedsOneSegment)
{
    TdcWATERLAYER layers(FDB.get());
    TdciWATERLAYER* layer = NewLayer(layers, "");
    // A new layer defaults to a water course, hydrology type 2, with 20 segments.
    EXPECT_EQ(layer->HYDROLOGYTYPEID(), 2);
    EXPECT_EQ(layer->NUMBEROFSEGMENTS(), 20);
    EXPECT_EQ(ErrorOf([&] { layer->Validate(true); }), "Name cannot be empty");
    layer->SetCAPTION("Brook");
    EXPECT_TRUE(layer->Validate(true));
    // Type 1, a pond, refuses the default 20 segments and needs exactly 1.
    layer->SetHYDROLOGYTYPEID(1);
    EXPECT_EQ(ErrorOf([&] { layer->Validate(true); }), "Number of segments for pond should be 1");
    layer->SetNUMBEROFSEGMENTS(1);
    // water-course parameters are not a pond's concern
    layer->SetHTWCALPHA(7);
    layer->SetHTWCLENGTHRC(1);
    EXPECT_TRUE(layer->Validate(true));
    EXPECT_TRUE(layer->Save());
    layer->SetHYDROLOGYTYPEID(2);
    // Back on type 2, both values are checked again. Of the two, the length is the one reported.
    EXPECT_EQ(ErrorOf([&] { layer->Validate(true); }), "WaterCourse: Representative channel length out of range [10 .. 2000]");
    layers.CancelChanges();
}

// The tips of the window come from the same table as the save: every range holds at both
// bounds and is refused, with its own message, just beyond either.
TEST_F(WaterBodies, EveryRangeOfTheTableIsTheOneTheSaveChecks)
{
    // For each range of WaterLayerValueRanges, both bounds must pass. One step below Low and one
    // step above High must each fail with that range's own message.
    for (const TWaterLayerValueRange& r : WaterLayerValueRanges()) {
        const TValueRange& range = r.Range;
        SCOPED_TRACE(range.Column.toStdString());
        // NUMBEROFSEGMENTS is whole, so its step is 1. Other columns step by 0.1% of |High|, at
        // least 1 × 0.001. A range [10 .. 2000] gives step 2, testing 8 and 2002; [1.1 .. 1.5]
        // gives step 0.0015, testing 1.0985 and 1.5015.
        const double step = range.Column == QLatin1String("NUMBEROFSEGMENTS") ? 1.0 : std::max(std::abs(range.High), 1.0) * 0.001;
        const struct {
            double Value;
            std::string Expected;
        } cases[] = {
            {range.Low, "no error"},
            {range.High, "no error"},
            {range.Low - step, range.Message},
            {range.High + step, range.Message},
        };
        for (const auto& c : cases) {
            // A fresh list and layer for each case, so a value left by an earlier case cannot
            // affect the next one.
            TdcWATERLAYER layers(FDB.get());
            TdciWATERLAYER* layer = NewLayer(layers, "Ranged");
            // the type that checks the range (every type: a water course), with what that type needs
            layer->SetHYDROLOGYTYPEID(r.HydrologyType == 0 ? 2 : r.HydrologyType);
            // A pond must have 1 segment, or the segment message would be raised instead of the
            // message under test.
            if (r.HydrologyType == 1) layer->SetNUMBEROFSEGMENTS(1);
            // With OPTDIS 1 the dispersion coefficient is checked, as the DispersionInput cases
            // show. Its value 1 lies inside [0 .. 1.00E09], so only the column under test can
            // fail.
            layer->SetOPTDIS(1);
            layer->SetCOFDISPHSINP(1);
            // Segments are stored as an integer, so the value is converted to int. The stepped
            // values, such as Low - 1, stay whole.
            if (range.Column == QLatin1String("NUMBEROFSEGMENTS"))
                layer->SetValue(range.Column, static_cast<int>(c.Value));
            else
                layer->SetValue(range.Column, c.Value);
            EXPECT_EQ(ErrorOf([&] { layer->Validate(true); }), c.Expected) << c.Value;
            layers.CancelChanges();
        }
    }
}

// One rule case. Name becomes the test name, and Change runs after the hydrology type is set and,
// for a pond, after segments are set to 1.
struct LayerCase {
    const char* Name;
    int HydrologyType;
    std::function<void(TdciWATERLAYER&)> Change;
    const char* Expected;  // "no error" when it passes
};

class WaterLayerRules : public WaterBodies, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(WaterLayerRules, RuleOfTheHydrologyType)
{
    TdcWATERLAYER layers(FDB.get());
    TdciWATERLAYER* layer = NewLayer(layers, "Case");
    layer->SetHYDROLOGYTYPEID(GetParam().HydrologyType);
    // The pond needs its single segment, so only the rule under test can be reported.
    if (GetParam().HydrologyType == 1) layer->SetNUMBEROFSEGMENTS(1);
    GetParam().Change(*layer);
    EXPECT_EQ(ErrorOf([&] { layer->Validate(true); }), GetParam().Expected);
    layers.CancelChanges();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaterLayerRules,
    ::testing::Values(
        LayerCase{"Segments1000", 2, [](TdciWATERLAYER& l) { l.SetNUMBEROFSEGMENTS(1000); }, "no error"},
        LayerCase{"Segments1001", 2, [](TdciWATERLAYER& l) { l.SetNUMBEROFSEGMENTS(1001); }, "Number of segments out of range [1 .. 1000]"},
        LayerCase{"Segments0", 3, [](TdciWATERLAYER& l) { l.SetNUMBEROFSEGMENTS(0); }, "Number of segments out of range [1 .. 1000]"},
        LayerCase{"NoDispersionInputNegative", 3, [](TdciWATERLAYER& l) { l.SetCOFDISPHSINP(-5); }, "no error"},
        LayerCase{"DispersionInputNegative", 3,
                  [](TdciWATERLAYER& l) {
                      // On type 3 the negative coefficient is refused only when OPTDIS is 1. The
                      // case without OPTDIS passes with the same -5.
                      l.SetOPTDIS(1);
                      l.SetCOFDISPHSINP(-5);
                  },
                  "Dispersion coefficient out of range [0 .. 1.00E09]"},
        LayerCase{"DispersionInputOfWaterCourseUntested", 2,
                  [](TdciWATERLAYER& l) {
                      // The same OPTDIS and negative coefficient on a water course, type 2, pass.
                      // That type does not range-check this input.
                      l.SetOPTDIS(1);
                      l.SetCOFDISPHSINP(-5);
                  },
                  "no error"},
        LayerCase{"AlphaLow", 2, [](TdciWATERLAYER& l) { l.SetHTWCALPHA(1.1); }, "no error"},
        LayerCase{"AlphaHigh", 2, [](TdciWATERLAYER& l) { l.SetHTWCALPHA(1.5); }, "no error"},
        LayerCase{"AlphaBelow", 2, [](TdciWATERLAYER& l) { l.SetHTWCALPHA(1.09); },
                  "WaterCourse: Representative channel Alpha out of range [1.1 .. 1.5]"},
        LayerCase{"LengthRC2000", 2, [](TdciWATERLAYER& l) { l.SetHTWCLENGTHRC(2000); }, "no error"},
        LayerCase{"LengthRC2001", 2, [](TdciWATERLAYER& l) { l.SetHTWCLENGTHRC(2001); },
                  "WaterCourse: Representative channel length out of range [10 .. 2000]"},
        LayerCase{"FlowVelocity", 3, [](TdciWATERLAYER& l) { l.SetHTCONSTFLOWVELOCITY(-100001); },
                  "Flow velocity out of range [-1.00E05 .. 1.00E05]"},
        LayerCase{"FlowVelocityOfPondUntested", 1, [](TdciWATERLAYER& l) { l.SetHTCONSTFLOWVELOCITY(-100001); }, "no error"},
        LayerCase{"PondWeir", 1, [](TdciWATERLAYER& l) { l.SetHTPONDWEIRHEIGHT(0.09); }, "Pond: Height weir out of range [0.1 .. 5]"},
        LayerCase{"Macrophytes", 1, [](TdciWATERLAYER& l) { l.SetDRYWEIGHTMACROPHYTES(1000.5); },
                  "Macrophytes dry weight out of range [0 .. 1000]"}),
    [](const ::testing::TestParamInfo<LayerCase>& aInfo) { return std::string(aInfo.param.Name); });

// A sediment needs a description, then a sediment property. Its horizons check, in order, the
// layer number, the building block and a thickness of at least 0.00001. The same layer number may
// not appear twice in one sediment.
TEST_F(WaterBodies, HorizonsNeedALayerAndAreUniquePerSediment)
{
    TdcSEDIMENT sediments(FDB.get());
    sediments.Open(omEmpty);
    TdciSEDIMENT* sediment = sediments.Item(sediments.Insert());
    sediment->SetCAPTION("Mud");
    EXPECT_EQ(ErrorOf([&] { sediment->Validate(true); }), "Description cannot be empty");
    sediment->SetDESCRIPTION("fine mud");
    EXPECT_EQ(ErrorOf([&] { sediment->Validate(true); }), "Please select an Sediment property");
    sediment->SetOPTSEDPROPERTIES(1);
    sediment->Save();

    // The horizons list belongs to the saved sediment. An inserted horizon takes that sediment's
    // id, 1 segment and thickness 0.001.
    TdcSEDIMENTXBUILDINGBLOCK* horizons = sediment->SEDIMENTXBUILDINGBLOCK();
    horizons->Open(omReplace);
    TdciSEDIMENTXBUILDINGBLOCK* horizon = horizons->Item(horizons->Insert());
    EXPECT_EQ(horizon->SEDIMENTID(), sediment->SEDIMENTID());
    EXPECT_EQ(horizon->NUMBEROFSEGMENTS(), 1);
    EXPECT_EQ(horizon->THICKNESS(), 0.001);
    EXPECT_EQ(ErrorOf([&] { horizon->Validate(true); }), "Sub layer no cannot be empty");
    horizon->SetLAYERID(1);
    EXPECT_EQ(ErrorOf([&] { horizon->Validate(true); }), "Please select a buildingblock");
    horizon->SetBUILDINGBLOCKID(1);
    // 0.000009 is just below the 0.00001 minimum.
    horizon->SetTHICKNESS(0.000009);
    EXPECT_EQ(ErrorOf([&] { horizon->Validate(true); }), "Thickness cannot be less than 0.00001");
    horizon->SetTHICKNESS(0.02);
    horizon->Save();
    TdciSEDIMENTXBUILDINGBLOCK* twin = horizons->Item(horizons->Insert());
    twin->SetLAYERID(1);
    twin->SetBUILDINGBLOCKID(1);
    // The twin repeats the saved horizon's sediment and layer 1, so it is refused with the message
    // naming both keys.
    EXPECT_EQ(ErrorOf([&] { twin->Validate(true); }),
              QString("The SEDIMENTXBUILDINGBLOCK item with SEDIMENTID=\"%1\" and LAYERID=\"1\" cannot be saved because\rsuch a "
                      "SEDIMENTXBUILDINGBLOCK item is already in the database.")
                  .arg(sediment->SEDIMENTID())
                  .toStdString());
    // Sediment 1 exists in the template, as the copy test below shows. Moving the twin there under
    // layer 99 lets it save.
    twin->SetSEDIMENTID(1);
    twin->SetLAYERID(99);
    EXPECT_TRUE(twin->Save()) << "the same layer number in another sediment is allowed";
    horizons->Close();
}

TEST_F(WaterBodies, SedimentCopyTakesItsHorizonsAndSorts)
{
    TdcSEDIMENT sediments(FDB.get());
    sediments.Open(omReplace);
    // The template must hold at least two sediments. Sorted descending, the first id must be
    // larger than the second.
    sediments.SortOnSEDIMENTID(false);
    ASSERT_GE(sediments.Count(), 2);
    EXPECT_GT(sediments.Item(0)->SEDIMENTID(), sediments.Item(1)->SEDIMENTID());
    sediments.SortOnSEDIMENTID(true);
    TdciSEDIMENT* standard = sediments.Item(0);
    // After the ascending sort, the first sediment must be id 1.
    ASSERT_EQ(standard->SEDIMENTID(), 1);
    int index = InvalidIndex;
    TdciSEDIMENT* copy = standard->CopyItem(&sediments, index);
    // The copy starts unlocked.
    EXPECT_FALSE(copy->LOCKED());
    copy->SetCAPTION("Copy of FOCUS");
    copy->Save();
    // The copy is saved before its details are copied, so it has its own SEDIMENTID. Its horizon
    // count must then equal sediment 1's.
    sediments.Item(0)->CopyDetails(copy);
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", QString("SEDIMENTID=%1").arg(copy->SEDIMENTID())), Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=1"));

    TdcSEDIMENTXBUILDINGBLOCK* horizons = copy->SEDIMENTXBUILDINGBLOCK();
    horizons->Open(omReplace);
    horizons->SortOnLAYERID(false);
    // Each layer number must be strictly greater than the next after the descending sort. This
    // also relies on layer numbers being unique within one sediment.
    for (int i = 1; i < horizons->Count(); ++i) EXPECT_GT(horizons->Item(i - 1)->LAYERID(), horizons->Item(i)->LAYERID());
    horizons->Close();
}

TEST_F(WaterBodies, NewBuildingBlockPassesItsRangesAndRefusesOthers)
{
    TdcBUILDINGBLOCKS blocks(FDB.get());
    blocks.Open(omEmpty);
    TdciBUILDINGBLOCKS* block = blocks.Item(blocks.Insert());
    block->SetCAPTION("Silt");
    // A new block with only a caption passes, so its defaults lie inside every range.
    EXPECT_TRUE(block->Validate(true));
    // 0.9991 is just above the porosity maximum of 0.999.
    block->SetPOROSITY(0.9991);
    EXPECT_EQ(ErrorOf([&] { block->Validate(true); }), "Porosity out of range [0.001 .. 0.999]");
    block->SetPOROSITY(0.5);
    // With porosity back in range, 0.009 is just below the dispersion length minimum of 0.01, so
    // that message is the one reported.
    block->SetLENDISSEDLIQ(0.009);
    EXPECT_EQ(ErrorOf([&] { block->Validate(true); }), "Dispersion length out of range [0.01 .. 1]");
    blocks.CancelChanges();
}
