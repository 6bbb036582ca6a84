// The model's own number formatting against the standard library's.
#include "Writers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using kavelo_model::ScientificText;

namespace {

// ScientificText returns the end of what it wrote into buf, so the string is taken from buf up to
// that point.
std::string Ours(double v)
{
    char buf[32];
    return std::string(buf, ScientificText(buf, v));
}

// Precision 8 in scientific format gives nine significant digits, e.g. 1.0 becomes 1.00000000e+00.
// Adding 0.0 turns -0.0 into +0.0, so for negative zero the model's text is expected to carry no
// sign.
std::string Library(double v)
{
    char buf[40];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::scientific, 8).ptr);
}

TEST(ModelScientificText, WritesTheTextOfTheLibraryForEdgeValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 10.0, 1e8, 1e9, 1e22, 1e23, 1e100, 1e-100, 1e-5, 3.07905555e-16, 1.52003255e-37,
                             // ties of the ninth digit, exact in binary: to_chars rounds them half to even
                             123456789.5, 123456788.5, 1.5, 2.5e-1, 100000000.5, 999999999.5,
                             // the rounding carries into the exponent
                             9.9999999949999e5, 9.999999995e5, 9.9999999951e5, 9.99999999999e-7, 999999999.4999999,
                             // the ends of the range
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 2.2250738585072009e-308,
                             4.9406564584124654e-320, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    // On a failure the exact value is printed in hexadecimal floating point, since nine decimal
    // digits cannot tell neighbouring doubles apart.
    for (double v : values) EXPECT_EQ(Ours(v), Library(v)) << "bits of v: " << std::hexfloat << v;
}

TEST(ModelScientificText, WritesTheTextOfTheLibraryForRandomValues)
{
    // A fixed seed makes every run draw the same values, so a failure can be repeated.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    std::uniform_int_distribution<long long> halves(0, 2000000000LL);
    int checked = 0;
    for (int k = 0; k < 300000; ++k) {
        double v = 0;
        // The draws take turns: raw bit patterns, powers of ten with a random sign, and a whole
        // number plus one half scaled by 1e-4 to 1e4, which lands at or near rounding ties.
        switch (k % 3) {
        case 0: {  // any finite bit pattern
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) continue;
            break;
        }
        case 1: v = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1); break;
        default: v = (static_cast<double>(halves(random)) + 0.5) * std::pow(10.0, static_cast<int>(random() % 9) - 4); break;
        }
        const std::string ours = Ours(v), library = Library(v);
        if (ours != library) {
            ADD_FAILURE() << std::hexfloat << v << ": " << ours << " instead of " << library;
            break;
        }
        ++checked;
    }
    // Skipped non-finite bit patterns are rare, so a count at or below this bound means the loop
    // stopped early at a mismatch.
    EXPECT_GT(checked, 250000);
}

}  // namespace
