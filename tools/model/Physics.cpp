/*
 * Hydraulic, transformation, volatilisation and temperature formulas, plus the inverse of the
 * Freundlich Holding. Flows arrive in m3/d and are turned into m3/s by the 86400 inside each
 * hydraulic formula; temperatures arrive in degrees C and are turned into kelvin where needed.
 * Holding::Concentration inverts Total by a bracketed Newton iteration built on Ratio and
 * Capacity.
 */
#include "Physics.h"

#include <algorithm>
#include <cmath>

namespace kavelo_model {

double CrossSection(double b, double s, double h) { return (b + s * h) * h; }
double WettedPerimeter(double b, double s, double h) { return b + 2.0 * h * std::sqrt(1.0 + s * s); }
double SurfaceWidth(double b, double s, double h) { return b + 2.0 * s * h; }

double WeirHead(double aQ, double aWidth)
{
    if (aQ <= 0) return 0;
    // Inverts Q = 1.84 L H^1.5 with Q in m3/s: 1.84*86400 m3/d over a 1 m width gives a 1 m head;
    // no flow gives 0.
    return std::pow(aQ / (1.84 * 86400.0 * aWidth), 2.0 / 3.0);
}

double NormalDepth(double aQ, double b, double s, double aSlope, double aStrickler)
{
    if (aQ <= 0) return 0;
    const double target = aQ / 86400.0;
    auto discharge = [&](double h) {
        const double a = CrossSection(b, s, h);
        const double r = a / WettedPerimeter(b, s, h);
        return aStrickler * a * std::pow(r, 2.0 / 3.0) * std::sqrt(aSlope);
    };
    double lo = 0, hi = 1;
    while (discharge(hi) < target && hi < 1e4) hi *= 2;
    // Stops at a bracket width of 1e-12 of hi or after 200 halvings.
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (discharge(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double TransformationRate(double aDT50, double aMolEnt_kJ, double aTemRefC, double aTemC)
{
    // ln2/DT50 scaled by the Van 't Hoff factor: a DT50 of 10 d gives 0.0693 1/d at the reference
    // temperature.
    return std::log(2.0) / aDT50 * VantHoff(1.0, aMolEnt_kJ, aTemRefC, aTemC);
}

double VantHoff(double aValueRef, double aMolEnt_kJ, double aTemRefC, double aTemC)
{
    const double t = aTemC + KelvinOffset, tRef = aTemRefC + KelvinOffset;
    // With a positive enthalpy the value grows above the reference temperature, since 1/t < 1/tRef
    // there.
    return aValueRef * std::exp(-aMolEnt_kJ * 1e3 / GasConstant * (1.0 / t - 1.0 / tRef));
}

double AirWaterPartition(double aPreVap, double aSolubility, double aMolMas, double aTemC)
{
    if (aPreVap <= 0 || aSolubility <= 0) return 0;
    const double henry = aPreVap * aMolMas / aSolubility;  // Pa m3/mol
    return henry / (GasConstant * (aTemC + KelvinOffset));
}

double VolatilisationCoefficient(double aKaw, double aMolMas, double aWind, double aTemC)
{
    if (aKaw <= 0 || aTemC <= 0) return 0;
    // O2 transfer velocity from the wind, one formula below 5.5 m/s and another from it, corrected
    // by a factor of 1.024 per degree from 20 C.
    const double kO2 = (aWind < 5.5 ? 4.19e-6 * std::sqrt(aWind) : 3.2e-7 * aWind * aWind) *
                       std::pow(1.024, aTemC - 20.0);  // m/s
    const double kl = kO2 * std::sqrt(32.0 / aMolMas) * 86400.0;            // m/d
    const double kg = (0.1857 + 5.68 * aWind) * std::sqrt(18.0 / aMolMas) * 24.0;  // m/d
    if (kl <= 0 || kg <= 0) return 0;
    // Liquid and gas film resistances in series, the gas side scaled by Kaw.
    return 1.0 / (1.0 / kl + 1.0 / (kg * aKaw));
}

double WaterTemperature(double aMean, double aAmplitude, int aDayOfYear)
{
    const double pi = 3.14159265358979323846;
    // A cosine with its minimum on day 15, clamped at 0 C.
    return std::max(0.0, aMean - aAmplitude * std::cos(2.0 * pi * (aDayOfYear - 15) / 365.25));
}

double BoudreauLambda(double aTheta) { return 1.0 / (1.0 - 2.0 * std::log(aTheta)); }

double Holding::Total(double c) const
{
    if (c <= 0) return 0;
    if (Linear()) return (Alpha + Beta) * c;
    return (Alpha + Beta * Ratio(c)) * c;
}

// The floor at 1e-9 Cr keeps the pow finite for N < 1 as c approaches 0.
double Holding::Ratio(double c) const { return std::pow(std::max(c, 1e-9 * Cr) / Cr, N - 1.0); }

double Holding::Capacity(double c) const
{
    if (Linear()) return Alpha + Beta;
    return Alpha + Beta * Ratio(c);
}

double Holding::Concentration(double aTotal, double aGuess) const
{
    if (aTotal <= 0) return 0;
    if (Linear()) return aTotal / (Alpha + Beta);
    // total(c) = (Alpha + Beta p(c)) c increases with c: Newton inside the bracket [lo, hi],
    // bisection when a Newton step leaves it.
    double lo = 0, hi = aTotal / Alpha;
    // Starts from the guess if it lies in (0, hi), else from the concentration the capacity at Cr
    // implies, capped at hi = aTotal/Alpha, the concentration if the Freundlich part held nothing.
    double c = aGuess > 0 && aGuess < hi ? aGuess : std::min(hi, aTotal / Capacity(Cr));
    for (int i = 0; i < 200; ++i) {
        const double p = Ratio(c);
        const double f = (Alpha + Beta * p) * c - aTotal;
        if (std::fabs(f) <= 1e-14 * aTotal) return c;
        if (f > 0) hi = c; else lo = c;
        // Below the floor the isotherm is linear, so the slope drops the factor N.
        const double slope = c > 1e-9 * Cr ? Alpha + Beta * N * p : Alpha + Beta * p;
        double next = c - f / slope;
        // The negated test also sends a NaN step to bisection.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (hi - lo <= 1e-15 * hi) return next;
        c = next;
    }
    return c;
}

}  // namespace kavelo_model
