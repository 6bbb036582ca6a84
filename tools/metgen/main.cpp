// kavelo_metgen <root-folder>: writes the synthetic daily weather files of the
// ten standard scenario stations under <root-folder>: the drainage stations as
// PELKA/DATA/D_MET/D1.met ... D6.met, the run-off stations as
// PELKA/PRZM/MET/R1.met ... R4.met. The format is described in README.md.
// The series are plausible, not measured: a seasonal cycle per station with
// day-to-day noise, wet and dry spells from a two-state chain. The same
// station always gets the same series.
#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

namespace {
struct TStation {
    const char* Code;
    double Latitude;     // degrees north
    double MeanTemp;     // annual mean air temperature, C
    double TempAmp;      // half the difference between July and January, C
    double DailyRange;   // mean difference between maximum and minimum, C
    double AnnualRain;   // mm
    double WetAfterDry;  // chance of a wet day after a dry one
    double WetAfterWet;  // chance of a wet day after a wet one
    double Wind;         // mean wind speed at 2 m, m/s
};

constexpr TStation kStations[] = {
    {"D1", 58.35, 6.1, 9.0, 8.0, 556, 0.30, 0.62, 3.6},  {"D2", 51.65, 9.7, 6.5, 8.0, 642, 0.33, 0.65, 4.1},
    {"D3", 51.53, 10.0, 7.0, 8.5, 747, 0.35, 0.66, 3.4}, {"D4", 55.63, 8.2, 8.0, 7.5, 659, 0.33, 0.64, 4.3},
    {"D5", 47.45, 12.0, 7.0, 10.0, 651, 0.30, 0.62, 3.0}, {"D6", 38.32, 16.7, 9.5, 11.5, 683, 0.18, 0.58, 2.6},
    {"R1", 49.15, 10.0, 8.5, 9.5, 744, 0.33, 0.62, 2.8}, {"R2", 41.23, 14.8, 5.0, 9.0, 1402, 0.28, 0.70, 3.1},
    {"R3", 44.50, 13.6, 10.5, 10.0, 682, 0.22, 0.58, 2.4}, {"R4", 43.50, 14.7, 8.5, 11.0, 756, 0.18, 0.56, 3.5},
};

constexpr int kFirstYear = 1969;
constexpr int kLastYear = 1994;
constexpr double kPi = 3.14159265358979323846;

// A small generator with the same sequence on every platform (the standard
// library's distributions differ between implementations).
class TRandom {
public:
    explicit TRandom(std::uint64_t aSeed) : FState(aSeed ? aSeed : 0x9E3779B97F4A7C15ull) {}
    double Uniform()  // (0, 1)
    {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return (double(FState >> 11) + 0.5) / 9007199254740992.0;
    }
    double Normal() { return std::sqrt(-2.0 * std::log(Uniform())) * std::cos(2.0 * kPi * Uniform()); }

private:
    std::uint64_t FState;
};

std::uint64_t Seed(const char* aCode)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const char* c = aCode; *c; ++c) h = (h ^ std::uint8_t(*c)) * 1099511628211ull;
    return h;
}

// Radiation at the top of the atmosphere, kJ/m2/d.
double ExtraterrestrialRadiation(double aLatitude, int aDayOfYear)
{
    const double phi = aLatitude * kPi / 180.0;
    const double dr = 1.0 + 0.033 * std::cos(2.0 * kPi * aDayOfYear / 365.0);
    const double delta = 0.409 * std::sin(2.0 * kPi * aDayOfYear / 365.0 - 1.39);
    const double ws = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    return 24.0 * 60.0 / kPi * 0.0820 * dr * (ws * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(ws)) *
           1000.0;
}

// Saturated vapour pressure, kPa.
double SaturatedVapourPressure(double aTemp)
{
    return 0.6108 * std::exp(17.27 * aTemp / (aTemp + 237.3));
}

bool WriteStation(const TStation& aStation, const QString& aFile)
{
    TRandom rnd(Seed(aStation.Code));
    const double wetFraction = aStation.WetAfterDry / (1.0 + aStation.WetAfterDry - aStation.WetAfterWet);
    const double meanWetDay = aStation.AnnualRain / (365.25 * wetFraction);
    QByteArray out;
    out.reserve(600000);
    auto line = [&out](const QByteArray& aText) { out += aText + "\r\n"; };
    line(QByteArray("* Synthetic daily weather of station ") + aStation.Code + " (latitude " +
         QByteArray::number(aStation.Latitude, 'f', 2) + " N), " + QByteArray::number(kFirstYear) + "-01-01 to " +
         QByteArray::number(kLastYear) + "-12-31. Generated, not measured.");
    line("* Station  Day  Month  Year  Radiation (kJ/m2/d)  Tmin (C)  Tmax (C)  Vapour pressure (kPa)  Wind (m/s)  Rain (mm/d)");
    bool wet = false;
    double anomaly = 0.0;  // slowly varying temperature departure, C
    char buf[160];
    for (QDate d(kFirstYear, 1, 1); d.year() <= kLastYear; d = d.addDays(1)) {
        const int doy = d.dayOfYear();
        wet = rnd.Uniform() < (wet ? aStation.WetAfterWet : aStation.WetAfterDry);
        const double rain = wet ? -meanWetDay * std::log(rnd.Uniform()) : 0.0;
        anomaly = 0.7 * anomaly + 1.6 * rnd.Normal();
        // Coldest around 15 January in the north.
        const double mean = aStation.MeanTemp - aStation.TempAmp * std::cos(2.0 * kPi * (doy - 15) / 365.25) + anomaly;
        const double range = std::max(1.0, aStation.DailyRange * (wet ? 0.6 : 1.1) + 1.0 * rnd.Normal());
        const double tmin = mean - range / 2.0;
        const double tmax = mean + range / 2.0;
        const double clearness = std::clamp((wet ? 0.30 : 0.60) + 0.08 * rnd.Normal(), 0.08, 0.75);
        const double radiation = ExtraterrestrialRadiation(aStation.Latitude, doy) * clearness;
        const double vapour = SaturatedVapourPressure(tmin) * std::clamp(0.95 + 0.04 * rnd.Normal(), 0.7, 1.0);
        const double wind = std::max(0.3, aStation.Wind * std::exp(0.35 * rnd.Normal() - 0.06));
        std::snprintf(buf, sizeof buf, "%-6s %3d %3d %5d %9.0f %7.1f %7.1f %7.3f %6.1f %7.1f", aStation.Code, d.day(), d.month(),
                      d.year(), radiation, tmin, tmax, vapour, wind, rain);
        line(buf);
    }
    QSaveFile file(aFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "kavelo_metgen: cannot write %s: %s\n", qPrintable(aFile), qPrintable(file.errorString()));
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavelo_metgen <root-folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const TStation& s : kStations) {
        const bool runoff = s.Code[0] == 'R';
        const QString folder = root.filePath(runoff ? QStringLiteral("PELKA/PRZM/MET") : QStringLiteral("PELKA/DATA/D_MET"));
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "kavelo_metgen: cannot create %s\n", qPrintable(folder));
            return 1;
        }
        if (!WriteStation(s, QDir(folder).filePath(QString::fromLatin1(s.Code) + QStringLiteral(".met")))) return 1;
    }
    return 0;
}
