/*
 * Runs the weather generator program into a temporary root and checks the weather files it writes:
 * line format and line ends, an unbroken daily date sequence, physical ranges for each value,
 * yearly rain and seasonal temperature per station, and byte-identical output across runs.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {
// The same accumulator serves for the sums per year and for the sums per calendar month.
struct TYear {
    double Rain = 0;
    double MeanTemp = 0;
    int Days = 0;
};

// Succeeds only when the program finishes within 60 seconds, exits normally, and returns code 0.
bool RunMetgen(const QString& aRoot)
{
    QProcess p;
    p.start(QStringLiteral(KAVELO_METGEN), {aRoot});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray Read(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Every standard location's weather file, one line per day of 1969-1994, with
// values in physical ranges and yearly totals near the station's climate.
TEST(Metgen, WritesADailySeriesPerStandardStation)
{
    QTemporaryDir root;
    ASSERT_TRUE(RunMetgen(root.path()));
    const struct {
        const char* File;
        double MinRain;
        double MaxRain;
    } stations[] = {
        {"PELKA/DATA/D_MET/D1.met", 300, 900},  {"PELKA/DATA/D_MET/D2.met", 350, 1000}, {"PELKA/DATA/D_MET/D3.met", 400, 1100},
        {"PELKA/DATA/D_MET/D4.met", 350, 1000}, {"PELKA/DATA/D_MET/D5.met", 350, 1000}, {"PELKA/DATA/D_MET/D6.met", 350, 1100},
        {"PELKA/PRZM/MET/R1.met", 400, 1100},   {"PELKA/PRZM/MET/R2.met", 800, 2100},   {"PELKA/PRZM/MET/R3.met", 350, 1100},
        {"PELKA/PRZM/MET/R4.met", 400, 1100},
    };
    // Each station's file is checked on its own; SCOPED_TRACE names the file in any failure.
    for (const auto& s : stations) {
        SCOPED_TRACE(s.File);
        const QByteArray text = Read(QDir(root.path()).filePath(s.File));
        ASSERT_FALSE(text.isEmpty());
        const QList<QByteArray> lines = text.split('\n');
        QDate expected(1969, 1, 1);
        std::map<int, TYear> years;
        std::map<int, TYear> months;
        for (const QByteArray& raw : lines) {
            if (raw.isEmpty()) continue;
            // Splitting on '\n' leaves the '\r' on every line, so each line, header lines starting
            // with '*' included, must end with CR LF. The empty piece after the final newline is
            // skipped.
            ASSERT_TRUE(raw.endsWith('\r')) << "CR LF line ends";
            if (raw.startsWith('*')) continue;
            // Fields 1 to 3 are day, month and year; fields 4 to 9 are radiation, minimum and
            // maximum temperature, vapour pressure, wind and rain. Field 0 is not checked.
            const QList<QByteArray> f = raw.trimmed().simplified().split(' ');
            ASSERT_EQ(f.size(), 10) << raw.constData();
            // Each data line must carry the day after the previous one, starting at 1969-01-01, so
            // a gap or a repeated day fails here.
            EXPECT_EQ(QDate(f[3].toInt(), f[2].toInt(), f[1].toInt()), expected) << raw.constData();
            const double radiation = f[4].toDouble(), tmin = f[5].toDouble(), tmax = f[6].toDouble();
            const double vapour = f[7].toDouble(), wind = f[8].toDouble(), rain = f[9].toDouble();
            EXPECT_TRUE(radiation >= 0 && radiation < 40000) << raw.constData();
            EXPECT_TRUE(tmin <= tmax && tmin > -45 && tmax < 50) << raw.constData();
            EXPECT_TRUE(vapour > 0 && vapour < 7) << raw.constData();
            EXPECT_TRUE(wind > 0 && wind < 30) << raw.constData();
            EXPECT_GE(rain, 0) << raw.constData();
            TYear& y = years[expected.year()];
            y.Rain += rain;
            y.MeanTemp += (tmin + tmax) / 2;
            ++y.Days;
            TYear& m = months[expected.month()];
            m.MeanTemp += (tmin + tmax) / 2;
            ++m.Days;
            expected = expected.addDays(1);
        }
        // Ending at 1995-01-01 means the last line was 1994-12-31, which is 26 full years.
        EXPECT_EQ(expected, QDate(1995, 1, 1));
        double rain = 0;
        for (const auto& [year, y] : years) rain += y.Rain;
        // The mean yearly rain over all years must lie strictly inside the station's bounds; for
        // D1.met, for example, that is above 300 and below 900.
        rain /= double(years.size());
        EXPECT_GT(rain, s.MinRain);
        EXPECT_LT(rain, s.MaxRain);
        // The month sums cover every year, so these are the mean daily temperatures of all
        // Januaries and all Julies. July must be above 14 and more than 8 warmer than January.
        const double january = months[1].MeanTemp / months[1].Days, july = months[7].MeanTemp / months[7].Days;
        EXPECT_GT(july - january, 8.0);
        EXPECT_GT(july, 14.0);
    }
}

// Two runs into separate folders must give byte-identical files, checked for two of the stations.
TEST(Metgen, SameFilesEveryTime)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(RunMetgen(a.path()));
    ASSERT_TRUE(RunMetgen(b.path()));
    for (const char* file : {"PELKA/DATA/D_MET/D3.met", "PELKA/PRZM/MET/R4.met"})
        EXPECT_EQ(Read(QDir(a.path()).filePath(file)), Read(QDir(b.path()).filePath(file))) << file;
}
