// kavelo_entrygen: writes synthetic lateral-entry files (drainage for the stations D1 ... D6,
// run-off and erosion for R1 ... R4) for one crop of a project, from the synthetic weather files
// and the application dates of a scheme. Plausible, not the standard scenarios' files: see
// README.md for the format, the recipe and how a run is pointed at real files.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TDay {
    QDate Date;
    double Rain = 0;  // mm
    double Temp = 0;  // mean air temperature, C
};

struct TOptions {
    QString WeatherRoot, Project, Applications, Crop;
    int Scheme = 0;
    QStringList Substances;
};

int Usage(const char* aText)
{
    std::fprintf(stderr, "kavelo_entrygen: %s\n", aText);
    std::fprintf(stderr,
                 "usage: kavelo_entrygen --weather <root> --project <folder> --applications <PATAPPLICATIONS.csv> "
                 "--scheme <id> --crop <folder name> --substances <parent>[,<soil metabolite>...]\n");
    return 2;
}

// The daily series of a weather file of kavelo_metgen: station, day, month, year, radiation,
// Tmin, Tmax, vapour pressure, wind, rain.
bool ReadWeather(const QString& aFile, std::vector<TDay>& aDays)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kavelo_entrygen: cannot read %s\n", qPrintable(aFile));
        return false;
    }
    int lineNo = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith('*')) continue;
        const QList<QByteArray> w = line.simplified().split(' ');
        bool ok = w.size() == 10;
        TDay d;
        if (ok) d.Date = QDate(w[3].toInt(&ok), w[2].toInt(), w[1].toInt());
        bool okRain = false, okMin = false, okMax = false;
        if (ok) {
            d.Rain = w[9].toDouble(&okRain);
            d.Temp = 0.5 * (w[5].toDouble(&okMin) + w[6].toDouble(&okMax));
        }
        if (!ok || !d.Date.isValid() || !okRain || !okMin || !okMax) {
            std::fprintf(stderr, "kavelo_entrygen: %s line %d is not a weather day\n", qPrintable(aFile), lineNo);
            return false;
        }
        aDays.push_back(d);
    }
    return !aDays.empty();
}

// The DATEOFAPPLICATION of every row of aScheme in the timer's dates file (a CSV file of the
// example data: '#' comment lines, a header line).
bool ReadApplications(const QString& aFile, int aScheme, std::vector<QDate>& aDates)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kavelo_entrygen: cannot read %s\n", qPrintable(aFile));
        return false;
    }
    int schemeCol = -1, dateCol = -1;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> w = line.split(',');
        if (dateCol < 0) {
            schemeCol = static_cast<int>(w.indexOf("APPLICATIONSCHEMEID"));
            dateCol = static_cast<int>(w.indexOf("DATEOFAPPLICATION"));
            if (schemeCol < 0 || dateCol < 0) {
                std::fprintf(stderr, "kavelo_entrygen: %s has no APPLICATIONSCHEMEID and DATEOFAPPLICATION columns\n", qPrintable(aFile));
                return false;
            }
            continue;
        }
        if (w.size() <= std::max(schemeCol, dateCol) || w[schemeCol].toInt() != aScheme) continue;
        const QDate d = QDate::fromString(QString::fromLatin1(w[dateCol]), Qt::ISODate);
        if (!d.isValid()) {
            std::fprintf(stderr, "kavelo_entrygen: %s: \"%s\" is not a date\n", qPrintable(aFile), w[dateCol].constData());
            return false;
        }
        aDates.push_back(d);
    }
    std::sort(aDates.begin(), aDates.end());
    if (aDates.empty()) std::fprintf(stderr, "kavelo_entrygen: %s holds no date of scheme %d\n", qPrintable(aFile), aScheme);
    return !aDates.empty();
}

// Soil residues after the applications (fraction of a nominal 1 kg/ha): the parent decays with
// its half-life, each soil metabolite forms from the one before it and decays in turn.
std::vector<double> Residues(const std::vector<QDate>& aApplications, const QDate& aDay, int aSubstances)
{
    static const double kHalfLife[] = {20.0, 45.0, 90.0};  // d: parent, first and second metabolite
    static const double kFormed[] = {1.0, 0.35, 0.4};      // fraction formed from the one before
    std::vector<double> r(aSubstances, 0.0);
    for (const QDate& a : aApplications) {
        const double t = static_cast<double>(a.daysTo(aDay)) + 0.5;
        if (t < 0 || t > 730) continue;
        double k[3];
        for (int i = 0; i < 3; ++i) k[i] = std::log(2.0) / kHalfLife[i];
        const double p = std::exp(-k[0] * t);
        r[0] += p;
        if (aSubstances > 1) {
            const double m1 = kFormed[1] * k[0] / (k[1] - k[0]) * (std::exp(-k[0] * t) - std::exp(-k[1] * t));
            r[1] += m1;
            if (aSubstances > 2) {
                // Bateman chain of three
                const double a0 = k[0] * k[1] * kFormed[1] * kFormed[2];
                const double m2 =
                    a0 * (std::exp(-k[0] * t) / ((k[1] - k[0]) * (k[2] - k[0])) + std::exp(-k[1] * t) / ((k[0] - k[1]) * (k[2] - k[1])) +
                          std::exp(-k[2] * t) / ((k[0] - k[2]) * (k[1] - k[2])));
                r[2] += m2;
            }
        }
    }
    return r;
}

QByteArray Number(double v)
{
    if (v == 0) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// One hour's row. Substance comes only with water or soil: the dissolved flux is the concentration
// (mg/L) times the water as written (mm/h = L/m2/h), the eroded flux the content (mg/kg) times the
// soil as written, so the model reads exactly that concentration; an hour with neither has no row.
QByteArray EntryRow(const QByteArray& aTime, double aWater, const std::vector<double>& aConcentrations, bool aRunOff, double aSoil,
                    const std::vector<double>& aContents)
{
    const QByteArray water = Number(aWater), soil = Number(aSoil);
    const double writtenWater = water.toDouble(), writtenSoil = soil.toDouble();
    if (writtenWater == 0 && (!aRunOff || writtenSoil == 0)) return {};
    QByteArray row = aTime + " " + water;
    for (const double c : aConcentrations) row += " " + Number(c * writtenWater);
    if (aRunOff) {
        row += " " + soil;
        for (const double c : aContents) row += " " + Number(c * writtenSoil);
    }
    return row + "\r\n";
}

QByteArray TimeText(const QDate& aDay, int aHour)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d-%02dh00", aDay.day(), kMonths[aDay.month() - 1], aDay.year(), aHour);
    return buf;
}

bool Save(const QString& aFile, const QByteArray& aText)
{
    if (!QDir().mkpath(QFileInfo(aFile).absolutePath())) {
        std::fprintf(stderr, "kavelo_entrygen: cannot create the folder of %s\n", qPrintable(aFile));
        return false;
    }
    QSaveFile f(aFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(aText) != aText.size() || !f.commit()) {
        std::fprintf(stderr, "kavelo_entrygen: cannot write %s: %s\n", qPrintable(aFile), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

QByteArray Header(const char* aStation, bool aRunOff, const TOptions& o)
{
    QByteArray t;
    auto line = [&t](const QByteArray& s) { t += s + "\r\n"; };
    line(QByteArray("* Synthetic ") + (aRunOff ? "run-off and erosion" : "drainage") + " entries of station " + aStation + ", crop " +
         o.Crop.toLatin1() + ": generated from the synthetic weather, not a standard scenario's file.");
    line("* Per m2 of field: water in mm/h, dissolved substance in mg/m2/h" +
         QByteArray(aRunOff ? "; per m2 of eroding field: soil in kg/m2/h, substance on it in mg/m2/h." : "."));
    line("* Substance fluxes for a nominal 1 kg/ha on each application date of scheme " + QByteArray::number(o.Scheme) +
         "; hours without a row have no entries.");
    line("KAVELO lateral entries 1");
    line(aRunOff ? "Route RunOff" : "Route Drainage");
    QByteArray columns = "Time Water(mm/h)";
    for (const QString& s : o.Substances) columns += " " + s.toLatin1() + "(mg/m2/h)";
    if (aRunOff) {
        columns += " Soil(kg/m2/h)";
        for (const QString& s : o.Substances) columns += " Eroded:" + s.toLatin1() + "(mg/m2/h)";
    }
    line(columns);
    return t;
}

// Drainage: a soil bucket that fills with rain and empties by evapotranspiration; water above
// field capacity drains over the following days, spread over the hours of each day.
QByteArray Drainage(const char* aStation, const std::vector<TDay>& aDays, const std::vector<QDate>& aApps, const TOptions& o)
{
    QByteArray t = Header(aStation, false, o);
    const int n = static_cast<int>(o.Substances.size());
    const double capacity = 60.0;  // mm the soil holds against drainage
    double store = capacity, excess = 0;
    for (const TDay& d : aDays) {
        const int doy = d.Date.dayOfYear();
        // potential evapotranspiration, highest in early July, none below 0 C
        const double et = d.Temp <= 0 ? 0.0 : std::max(0.2, 2.2 - 2.0 * std::cos(2.0 * kPi * (doy - 10) / 365.25));
        store = std::max(store + d.Rain - et * std::min(1.0, store / capacity), 0.0);
        if (store > capacity) {
            excess += store - capacity;
            store = capacity;
        }
        const double drained = 0.35 * excess;  // mm this day
        excess -= drained;
        if (drained < 0.05) continue;
        const std::vector<double> res = Residues(aApps, d.Date, n);
        // concentration in drain water, mg/L per kg/ha left in the soil
        static const double kDrainConc[] = {0.012, 0.006, 0.004};
        std::vector<double> conc(n);
        for (int i = 0; i < n; ++i) conc[i] = kDrainConc[std::min(i, 2)] * res[i];
        for (int h = 0; h < 24; ++h) {
            const double shape = 1.0 + 0.5 * std::sin(2.0 * kPi * (h - 6) / 24.0);  // mean 1
            t += EntryRow(TimeText(d.Date, h), drained / 24.0 * shape, conc, false, 0, {});
        }
    }
    return t;
}

// Run-off on heavy rain days (curve-number form) in the afternoon; erosion grows with the
// run-off and is highest while the soil is bare in spring.
QByteArray RunOff(const char* aStation, const std::vector<TDay>& aDays, const std::vector<QDate>& aApps, const TOptions& o)
{
    QByteArray t = Header(aStation, true, o);
    const int n = static_cast<int>(o.Substances.size());
    const double retention = 70.0;  // mm, potential retention of the soil
    for (const TDay& d : aDays) {
        const double ia = 0.2 * retention;
        if (d.Rain <= ia + 2.0) continue;
        const double runoff = (d.Rain - ia) * (d.Rain - ia) / (d.Rain - ia + retention);  // mm
        const int doy = d.Date.dayOfYear();
        const double bare = 0.3 + 0.7 * std::exp(-std::pow((doy - 130) / 45.0, 2));  // cover factor
        const double soil = 0.02 * std::pow(runoff / 10.0, 1.3) * bare;              // kg/m2 this day
        const std::vector<double> res = Residues(aApps, d.Date, n);
        static const double kRunoffConc[] = {0.15, 0.05, 0.03};        // mg/L per kg/ha in the soil
        static const double kSoilContent[] = {3.0, 0.8, 0.3};          // mg/kg per kg/ha in the soil
        static const double kShare[] = {0.15, 0.35, 0.3, 0.15, 0.05};  // of the day, from 14h00
        std::vector<double> conc(n), content(n);
        for (int i = 0; i < n; ++i) {
            conc[i] = kRunoffConc[std::min(i, 2)] * res[i];
            content[i] = kSoilContent[std::min(i, 2)] * res[i];
        }
        for (int h = 0; h < 5; ++h) t += EntryRow(TimeText(d.Date, 14 + h), runoff * kShare[h], conc, true, soil * kShare[h], content);
    }
    return t;
}

}  // namespace

int main(int argc, char* argv[])
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc) return Usage("an option without its value");
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (arg == QLatin1String("--weather"))
            o.WeatherRoot = value;
        else if (arg == QLatin1String("--project"))
            o.Project = value;
        else if (arg == QLatin1String("--applications"))
            o.Applications = value;
        else if (arg == QLatin1String("--crop"))
            o.Crop = value;
        else if (arg == QLatin1String("--scheme"))
            o.Scheme = value.toInt();
        else if (arg == QLatin1String("--substances"))
            o.Substances = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            return Usage("unknown option");
    }
    if (o.WeatherRoot.isEmpty() || o.Project.isEmpty() || o.Applications.isEmpty() || o.Crop.isEmpty() || o.Scheme <= 0 ||
        o.Substances.isEmpty())
        return Usage("every option is needed");
    if (o.Substances.size() > 3) return Usage("at most a parent and two soil metabolites");
    for (const QString& s : o.Substances)
        if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('\t'))) return Usage("a substance code holds no blanks");
    std::vector<QDate> apps;
    if (!ReadApplications(o.Applications, o.Scheme, apps)) return 1;
    const QDir root(o.WeatherRoot), project(o.Project);
    for (const char* station : {"D1", "D2", "D3", "D4", "D5", "D6", "R1", "R2", "R3", "R4"}) {
        const bool runoff = station[0] == 'R';
        std::vector<TDay> days;
        const QString met =
            root.filePath(QStringLiteral("PELKA/%1/%2.met")
                              .arg(runoff ? QStringLiteral("PRZM/MET") : QStringLiteral("DATA/D_MET"), QString::fromLatin1(station)));
        if (!ReadWeather(met, days)) return 1;
        const QString file =
            project.filePath(QStringLiteral("%1/%2/%3_%2.%4")
                                 .arg(runoff ? QStringLiteral("PRZM") : QStringLiteral("MACRO"), o.Crop, QString::fromLatin1(station),
                                      runoff ? QStringLiteral("p2t") : QStringLiteral("m2t")));
        if (!Save(file, runoff ? RunOff(station, days, apps, o) : Drainage(station, days, apps, o))) return 1;
    }
    return 0;
}
