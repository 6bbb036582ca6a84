#pragma once

#include <algorithm>
#include <bit>

namespace kavelo_model {

inline constexpr double GasConstant = 8.314;  // J/(mol K)
inline constexpr double KelvinOffset = 273.15;

// Trapezoid of bottom width b and side slope s (horizontal/vertical) at depth h.
double CrossSection(double b, double s, double h);
double WettedPerimeter(double b, double s, double h);
double SurfaceWidth(double b, double s, double h);

// Depth over a sharp-crested weir of width aWidth discharging aQ m3/d: Q = 1.84 L H^1.5 (m3/s).
double WeirHead(double aQ, double aWidth);
// Uniform-flow depth (Gauckler-Manning-Strickler, aStrickler in m^(1/3)/s) for aQ m3/d.
double NormalDepth(double aQ, double b, double s, double aSlope, double aStrickler);

// Rate (1/d) of first-order transformation at aTemC.
double TransformationRate(double aDT50, double aMolEnt_kJ, double aTemRefC, double aTemC);
// Van 't Hoff / Clausius-Clapeyron correction of a reference value.
double VantHoff(double aValueRef, double aMolEnt_kJ, double aTemRefC, double aTemC);
// Dimensionless air-water partition coefficient from vapour pressure (Pa), solubility (g/m3), molar mass.
double AirWaterPartition(double aPreVap, double aSolubility, double aMolMas, double aTemC);
// Overall liquid-phase volatilisation coefficient (m/d), two-film model.
double VolatilisationCoefficient(double aKaw, double aMolMas, double aWind, double aTemC);
// Daily water temperature (C) of the design year, day of year 1..366.
double WaterTemperature(double aMean, double aAmplitude, int aDayOfYear);
// Relative diffusion coefficient from porosity (Boudreau): 1 / (1 - 2 ln theta).
double BoudreauLambda(double aTheta);

// e^x for 0 <= x <= 709, to about one unit in the last place. Inline and without a table: the
// fitted rates of every segment and substance follow each hour of new hydrology.
inline double ExpPositive(double x)
{
    // x = k ln2 + r, |r| <= ln2 / 2; ln2 in two parts so that r is exact
    constexpr double kLog2e = 1.4426950408889634, kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    const double k = static_cast<double>(static_cast<long long>(x * kLog2e + 0.5));
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    // Taylor to r^13 (the first term left out is below 2e-16 of the sum), by Estrin's scheme:
    // a short chain of dependent operations
    const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const double q1 = 0.5 + r * (1.0 / 6), q2 = 1.0 / 24 + r * (1.0 / 120), q3 = 1.0 / 720 + r * (1.0 / 5040);
    const double q4 = 1.0 / 40320 + r * (1.0 / 362880), q5 = 1.0 / 3628800 + r * (1.0 / 39916800);
    const double q6 = 1.0 / 479001600 + r * (1.0 / 6227020800);
    // the small terms first, the 1 last: the sum then rounds once where it matters
    const double p = 1.0 + (r + (r2 * q1 + (r4 * (q2 + r2 * q3) + r8 * ((q4 + r2 * q5) + r4 * q6))));
    const unsigned long long bits = static_cast<unsigned long long>(static_cast<long long>(k) + 1023) << 52;
    return p * std::bit_cast<double>(bits);
}

// exp(k dt) - 1 over dt: the rate that makes one implicit Euler step decay exactly.
inline double FittedRate(double k, double dt)
{
    if (k <= 0) return 0;
    const double x = k * dt;
    // below 1e-3 the series is as exact as exp and free of its cancellation
    if (x < 1e-3) return k * (1.0 + x * (0.5 + x * (1.0 / 6 + x * (1.0 / 24 + x / 120))));
    return (ExpPositive(x < 700.0 ? x : 700.0) - 1.0) / dt;
}

// Freundlich solute holding: total = Alpha c + Beta cr (c/cr)^n per unit of the compartment,
// continued linearly below c = 1e-9 cr so that the capacity stays finite for n < 1.
struct Holding {
    double Alpha = 1;  // linear part (water volume, linear sorbents)
    double Beta = 0;   // Freundlich part
    double Cr = 1;     // reference concentration
    double N = 1;      // exponent
    bool Linear() const { return N == 1.0 || Beta == 0.0; }
    double Total(double c) const;
    // Secant capacity total(c)/c.
    double Capacity(double c) const;
    // (max(c, 1e-9 cr) / cr)^(n - 1)
    double Ratio(double c) const;
    // The concentration that holds aTotal (>= 0); aGuess (> 0) speeds up the nonlinear case.
    double Concentration(double aTotal, double aGuess = 0) const;
    // One Newton step from c towards Concentration(aTotal): from 1e-3 off to about 1e-6.
    // aCapacity, when given, must be Capacity(c); it saves the pow.
    double Refine(double aTotal, double c, double aCapacity = 0) const;
};

// inline: the printed phase split refines every cell
inline double Holding::Refine(double aTotal, double c, double aCapacity) const
{
    if (aTotal <= 0) return 0;
    if (Linear()) return aTotal / (Alpha + Beta);
    const double hi = aTotal / Alpha;
    const bool known = aCapacity > 0;
    // Without a usable start, the lagged capacity gives one (a cell whose mass grew from 0).
    if (!(c > 0 && c < hi)) c = known ? std::min(hi, aTotal / aCapacity) : std::min(hi, aTotal / Capacity(Cr));
    const double p = known ? (aCapacity - Alpha) / Beta : Ratio(c);
    const double slope = c > 1e-9 * Cr ? Alpha + Beta * N * p : Alpha + Beta * p;
    const double next = c - ((Alpha + Beta * p) * c - aTotal) / slope;
    return next > 0 && next <= hi ? next : c;
}

}  // namespace kavelo_model
