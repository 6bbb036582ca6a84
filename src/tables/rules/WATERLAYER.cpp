// The rules of a water layer: each hydrology type tests only its own
// parameters; the shape of the water body is tested for every type.
#include "WATERLAYER.gen.h"

namespace {
constexpr int HydrologyPond = 1;
constexpr int HydrologyWaterCourse = 2;
constexpr int HydrologyConstant = 3;
}  // namespace

void TdciWATERLAYER::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Name cannot be empty");
    CheckInputFileName("Name", FCAPTIONOld, FCAPTIONNew);
    if (FHYDROLOGYTYPEIDNew == HydrologyConstant) {
        CheckRange(FHTCONSTFLOWVELOCITYNew, -100000.0, 100000.0, "Flow velocity out of range [-1.00E05 .. 1.00E05]");
        CheckRange(FHTCONSTWATERHEIGHTNew, 0.001, 10.0, "Water depth out of range [0.001 .. 10]");
        // dispersion option 0 computes the coefficient; any other makes it an input
        if (FOPTDISNew != 0) CheckRange(FCOFDISPHSINPNew, 0.0, 1000000000.0, "Dispersion coefficient out of range [0 .. 1.00E09]");
    }
    if (FHYDROLOGYTYPEIDNew == HydrologyPond) {
        Refuse(FNUMBEROFSEGMENTSNew != 1, "Number of segments for pond should be 1");
        CheckRange(FHTPONDAREANew, 0.0, 100.0, "Pond: Contributing area out of range [0 .. 100]");
        CheckRange(FHTPONDBASEFLOWNew, 0.0, 50.0, "Pond: Base flow out of range [0 .. 50]");
        CheckRange(FHTPONDWEIRHEIGHTNew, 0.1, 5.0, "Pond: Height weir out of range [0.1 .. 5]");
        CheckRange(FHTPONDWEIRWIDTHNew, 0.01, 10.0, "Pond: Width weir out of range [0.01 .. 10]");
        CheckRange(FHTPONDAREAEROSIONNew, 0.0, 100.0, "Pond: Area erosion out of range [0 .. 100]");
    }
    if (FHYDROLOGYTYPEIDNew == HydrologyWaterCourse) {
        // the model takes lengths up to 2000 m, so the message names that bound
        CheckRange(FHTWCLENGTHRCNew, 10.0, 2000.0, "WaterCourse: Representative channel length out of range [10 .. 2000]");
        CheckRange(FHTWCBOTTOMSLOPERCNew, 0.0, 0.01, "WaterCourse: Representative channel bottom slope out of range [0 .. 0.01]");
        CheckRange(FHTWCBOTTOMWIDTHRCNew, 0.1, 10.0, "WaterCourse: Representative channel bottom width out of range [0.1 .. 10]");
        CheckRange(FHTWCSIDESLOPERCNew, 0.0, 10.0, "WaterCourse: Representative channel side slope out of range [0 .. 10]");
        CheckRange(FHTWCBASEFLOWRCNew, 0.0, 10000.0, "WaterCourse: Representative channel baseflow out of range [0 .. 10000]");
        CheckRange(FHTWCUPSTREAMAREARCNew, 0.0, 10000.0, "WaterCourse: Representative channel upstream area out of range [0 .. 10000]");
        CheckRange(FHTWCWEIRHEIGHTRCNew, 0.01, 5.0, "WaterCourse: Representative channel weir height out of range [0.01 .. 5]");
        CheckRange(FHTWCWEIRWIDTHRCNew, 0.01, 10.0, "WaterCourse: Representative channel weir width out of range [0.01 .. 10]");
        CheckRange(FHTWCKMANNINGNew, 1.0, 100.0, "WaterCourse: Representative channel K-Manning out of range [1 .. 100]");
        CheckRange(FHTWCALPHANew, 1.1, 1.5, "WaterCourse: Representative channel Alpha out of range [1.1 .. 1.5]");
        CheckRange(FHTWCBASEFLOWWCNew, 0.0, 10000.0, "WaterCourse: Base flow out of range [0 .. 10000]");
        CheckRange(FHTWCUPSTREAMAREAWCNew, 0.0, 10000.0, "WaterCourse: Upstream area out of range [0 .. 10000]");
        CheckRange(FHTWCPLOTWIDTHNew, 0.0, 1000.0, "WaterCourse: Width plot out of range [0 .. 1000]");
        CheckRange(FHTWCMARGINEROSIONNew, 0.0, 1000.0, "WaterCourse: Margin erosion out of range [0 .. 1000]");
    }
    CheckRange(FBOTTOMWIDTHNew, 0.05, 100.0, "Bottom width out of range [0.05 .. 100]");
    CheckRange(FNUMBEROFSEGMENTSNew, 1, 1000, "Number of segments out of range [1 .. 1000]");
    CheckRange(FTOTALLENGTHNew, 0.05, 10000.0, "Length water layer out of range [0.05 .. 10000]");
    CheckRange(FSIDESLOPENew, 0.0, 10.0, "Side slope out of range [0 .. 10]");
    CheckRange(FHEIGHTEXCHPERIMNew, 0.0, 10.0, "Depth defining perimeter out of range [0 .. 10]");
    CheckRange(FCONCSUSPSOLIDNew, 0.0, 100000.0, "Concentration suspended solids out of range [0 .. 100000]");
    CheckRange(FRATIOORGANICMATSUSPSOLIDNew, 0.0, 1.0, "Mass ratio organic matter out of range [0 .. 1]");
    CheckRange(FDRYWEIGHTMACROPHYTESNew, 0.0, 1000.0, "Macrophytes dry weight out of range [0 .. 1000]");
}
