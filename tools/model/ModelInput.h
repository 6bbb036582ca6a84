#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kavelo_model {

// One diagnostic of the input or the run; line 0 means "not tied to a line".
struct Message {
    int Line = 0;
    std::string Keyword;
    std::string Text;
};

struct Diagnostics {
    std::vector<Message> Errors;
    std::vector<Message> Warnings;
    void Error(int aLine, std::string aKeyword, std::string aText)
    {
        Errors.push_back({aLine, std::move(aKeyword), std::move(aText)});
    }
    void Warning(int aLine, std::string aKeyword, std::string aText)
    {
        Warnings.push_back({aLine, std::move(aKeyword), std::move(aText)});
    }
};

// The largest run the model takes on: its length, the state it keeps and the
// work of its time loop (a typo in a date or a segment count must not tie up
// the machine for days).
inline constexpr int kMaxRunDays = 73050;            // 200 years
inline constexpr double kMaxStateCells = 1e7;        // segments x cells x substances, about 1 GB
inline constexpr double kMaxCellSteps = 1e11;        // state cells x hours

enum class FlowOption { Constant, Pond, WaterCourse };
enum class PrintStep { Hour, Day, Week, Decade, Month, Year, Automatic, Other };
enum class TimeFormat { DaysFromStart, DaysFrom1900, Years };

struct Horizon {
    double Thickness = 0;  // m
    int NumSeg = 1;
    double Rho = 0;     // dry bulk density, kg/m3
    double CntOm = 0;   // kg/kg
    double Theta = 0;   // m3/m3
    double Lambda = 0;  // relative diffusion coefficient (-)
};

// Properties of one substance in the units of the input file.
struct Compound {
    std::string Code;
    double MolMas = 0;        // g/mol
    double PreVapRef = 0;     // Pa
    double TemRefVap = 20;    // C
    double MolEntVap = 0;     // kJ/mol
    double SlbWatRef = 0;     // mg/L
    double TemRefSlb = 20;    // C
    double MolEntSlb = 0;     // kJ/mol
    double CofDifWatRef = 4.3e-5;  // m2/d
    double KomSed = 0;        // L/kg
    double ConLiqRefSed = 1;  // mg/L
    double ExpFreSed = 1;
    double KomSus = 0;        // L/kg
    double ConLiqRefSus = 1;  // mg/L
    double ExpFreSus = 1;
    double CofSorMph = 0;     // L/kg
    double DT50Wat = 0;       // d
    double TemRefTraWat = 20; // C
    double MolEntTraWat = 54.4;  // kJ/mol
    double DT50Sed = 0;
    double TemRefTraSed = 20;
    double MolEntTraSed = 54.4;
};

// Daughter gains Fraction * (MolMas daughter / MolMas parent) of the transformed parent mass.
struct Formation {
    int Parent = 0;
    int Daughter = 0;
    double Fraction = 0;  // mol/mol
    bool InWater = true;  // false: in sediment
    int Line = 0;
};

// A pulse entering the water layer; Minute counts from the start of the run.
struct Load {
    long long Minute = 0;
    double Drift = 0;       // mg/m2
    double Deposition = 0;  // mg/m2
    int Line = 0;
};

enum class EntryRoute { None, Drainage, RunOff };

// The hourly lateral entries of the run, read from the files of table Soil Substances. Hours
// without a row have no entries. Per m2 of the field (water, dissolved substance) or of the
// eroding field (soil, substance on the soil).
struct LateralEntries {
    std::vector<long long> Hour;    // hours from the start of the run, increasing
    std::vector<double> Water;      // m3/m2/h
    std::vector<double> Soil;       // kg/m2/h (run-off only)
    std::vector<double> Dissolved;  // g/m2/h, Hour.size() x substances
    std::vector<double> Eroded;     // g/m2/h, Hour.size() x substances (run-off only)
    std::vector<char> HasDissolved, HasEroded;  // per substance: a file has its column
    std::vector<std::string> Files;  // the files read, in table order
    int RowsOutside = 0;            // rows of the files before or after the run
};

// One line of table Soil Substances: a lateral-entry file.
struct EntryFileRef {
    std::string Path;
    int Line = 0;
};

struct ModelInput {
    std::string RunId;
    // Run identification and the texts only reported (keyword, value), in file order.
    std::vector<std::pair<std::string, std::string>> Info;

    int StartDay = 0;  // days since 30-Dec-1899 of TimStart (simulation starts at 00h00)
    int EndDay = 0;    // TimEnd: the run includes this whole day
    bool HydrologyOnly = false;

    // Water body
    double Len = 100;
    int NumSeg = 1;
    double WidWatSys = 1;
    double SloSidWatSys = 0;
    double DepWatDefPer = 0;
    double ConSus = 0;       // g/m3
    double CntOmSusSol = 0;  // g/g
    double AmaMphWatLay = 0; // g/m2

    // Hydrology
    FlowOption Flow = FlowOption::Constant;
    double DepWat = 0.3;       // m
    double VelWatFlwBas = 0;   // m/d
    double QBasPnd = 0;        // m3/d
    double HgtCrePnd = 0;      // m
    double WidCrePnd = 0;      // m
    double QBasWatCrs = 0;     // m3/d
    double SloBotRepCha = 0;
    double HgtCreRepCha = 0;   // m
    double WidCreRepCha = 0;   // m
    double WidBotRepCha = 0;   // m
    double CofRghRef = 0;      // Strickler coefficient, m^(1/3)/s

    // Sediment
    std::vector<Horizon> Horizons;
    double FlwWatSpg = 0;  // m/d, positive downward

    // Substances: [0] is the parent.
    std::vector<Compound> Compounds;
    std::vector<Formation> Formations;
    std::vector<Load> Loads;

    // Lateral entries and the upstream catchment
    EntryRoute Route = EntryRoute::None;
    int RouteLine = 0;                    // line of OptLoa
    std::vector<EntryFileRef> EntryFiles;
    LateralEntries Entries;
    double WidFldDra = 0, WidFldRnf = 0, WidFldErs = 0;  // m
    double ThiLayErs = 0;  // m of the sediment top that takes the eroded soil; 0: the top layer
    // fractions of the substance in the run-off water and on the eroded soil that a filter strip removes
    double FraRedRnf = 0, FraRedErs = 0;
    double AreaSurPnd = 0, AreaErsSurPnd = 0;           // m2 (input in ha)
    double AreaUps = 0;                                  // m2 (input in ha)
    bool UpstreamTreated = false;
    double RatAreaUpsApp = 0;
    std::vector<double> FraMetForUps;  // per substance, mol/mol of the parent's upstream entry

    // Initial and boundary conditions
    double ConSysWatIni = 0;  // g/m3, total
    std::vector<std::pair<double, double>> CntSysSedIni;  // depth m, content mg/kg
    double ConAir = 0;     // g/m3
    double ConWatSpg = 0;  // g/m3

    // Environment (the meteo file is not read)
    double TemMean = 10;       // C
    double TemAmplitude = 7;   // C
    double WindSpeed = 2;      // m/s at 10 m

    // Output control
    PrintStep Print = PrintStep::Day;
    int DelTimPrn = 1;  // days, for PrintStep::Other
    bool PrintCumulatives = true;
    TimeFormat TimeColumn = TimeFormat::DaysFromStart;
    double ThiLayTgt1 = 0.01;
    bool Tgt2 = false;
    double ThiLayTgt2 = 0;
    bool PercentileOnTgt2 = false;
    int InitYears = 0;
    double TargetPercentile = 0;
    int TgtStartMonth = 1, TgtStartDay = 1, TgtEndMonth = 12, TgtEndDay = 31;
    bool OutConcentrations = true;
    bool OutMassBalWater = true;
    bool OutMassBalSediment = true;
    bool OutDistribution = true;
    bool OutHydrology = true;
    bool OutLateralFluxes = true;
    // Internal steps per hour are multiplied by this (1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60): a
    // check of the time step's convergence, set from KAVELO_MODEL_STEP_DIVISOR.
    int StepDivisor = 1;
};

}  // namespace kavelo_model
