#pragma once

// The loops of a step over every segment at once: cells lie layer by layer (cell i of segment
// seg at i s + seg), so one instruction takes a layer of two or four segments. Kept in a header
// so that the step inlines them as before.
#include "Physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAVELO_HAVE_MXCSR 1
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define KAVELO_HAVE_AVX 1
#endif

namespace kavelo_model {

// (a / b)^e without a pow for a / b in (0.8, 1.25) and |e| <= 0.5; false outside. Called at
// every step and refresh: one division and short chains of dependent operations.
inline bool NearPow(double a, double b, double e, double& aOut)
{
    if (!(a > 0.8 * b && a < 1.25 * b && b > 0) || std::fabs(e) > 0.5) return false;
    // ln(a / b) = 2 atanh z, |z| < 1/9; exp(t) with |t| < 0.12: both to about 1e-12
    const double z = (a - b) / (a + b), z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double t = e * 2 * z * ((1 + z2 * (1.0 / 3)) + z4 * (1.0 / 5 + z2 * (1.0 / 7)) + z8 * (1.0 / 9 + z2 * (1.0 / 11)));
    const double t2 = t * t, t4 = t2 * t2;
    aOut = 1 + (t + (t2 * (0.5 + t * (1.0 / 6)) + t4 * ((1.0 / 24 + t * (1.0 / 120)) + t2 * (1.0 / 720 + t * (1.0 / 5040)))));
    return true;
}

// The capacity at cNew from the one at cOld without a pow: (cNew / cOld)^(n - 1) by series
// when the concentrations are close (the common refresh), else directly.
inline double NextCapacity(const Holding& h, double cOld, double capOld, double cNew)
{
    if (h.Linear()) return h.Alpha + h.Beta;
    // the isotherm is linear below the floor: the ratio of the clamped concentrations is exact
    // there too (a substance far below anything printed is no reason for a pow)
    const double floor = 1e-9 * h.Cr;
    double factor = 0;
    if (!NearPow(std::max(cNew, floor), std::max(cOld, floor), h.N - 1, factor)) return h.Capacity(cNew);
    return h.Alpha + (capOld - h.Alpha) * factor;
}

// 1 when a segment has a cell whose mass left its band by more than the segment's negligible
// mass (the least margin below the bands, the largest above), else 0: only those segments are
// looked at cell by cell. A NaN margin never counts, as in a plain comparison.
inline double Look(double aBelow, double aAbove, double aLayers, double aWater)
{
    const double negligible = 1e-8 * (aLayers + aWater);
    return aBelow < -0.5 * negligible || aAbove > 0.5 * negligible ? 1.0 : 0.0;
}

#ifdef KAVELO_HAVE_AVX
// The steps below take four segments per instruction where the processor can (the same
// operations in the same order as two at a time: the same results).
inline const bool kAvx = [] {
    __builtin_cpu_init();  // a static initialiser may run before the library's own
    return __builtin_cpu_supports("avx") != 0;
}();

__attribute__((target("avx"))) inline int EliminateAvx(double* r, const double* f, int s, int nl)
{
    int j = 0;
    for (; j + 3 < s; j += 4) {
        __m256d prev = _mm256_loadu_pd(r + static_cast<size_t>(nl) * s + j);
        for (int i = nl - 1; i >= 1; --i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            prev = _mm256_sub_pd(_mm256_loadu_pd(r + k), _mm256_mul_pd(_mm256_loadu_pd(f + k), prev));
            _mm256_storeu_pd(r + k, prev);
        }
    }
    return j;
}

template <bool kBands, bool kTransformed>
__attribute__((target("avx"))) int BackSubstituteAvx(double* x, const double* e, const double* le, int s, int nl, double* sum,
                                                     const double* lo, const double* hi, double* look, double* tr, double rate)
{
    int j = 0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    const __m256d zero = _mm256_setzero_pd(), vk = _mm256_set1_pd(rate);
    for (; j + 3 < s; j += 4) {
        __m256d prev = _mm256_loadu_pd(x + j), total = zero, least = _mm256_set1_pd(inf), most = _mm256_set1_pd(-inf);
        if constexpr (kBands) {
            least = _mm256_min_pd(_mm256_sub_pd(prev, _mm256_loadu_pd(lo + j)), least);
            most = _mm256_max_pd(_mm256_sub_pd(prev, _mm256_loadu_pd(hi + j)), most);
        }
        for (int i = 1; i <= nl; ++i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            const __m256d t =
                _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(x + k), _mm256_loadu_pd(e + k)), _mm256_mul_pd(_mm256_loadu_pd(le + k), prev));
            prev = _mm256_max_pd(zero, t);  // as _mm_max_pd below
            _mm256_storeu_pd(x + k, prev);
            if constexpr (kTransformed) _mm256_storeu_pd(tr + k, _mm256_mul_pd(vk, prev));
            total = _mm256_add_pd(total, prev);
            if constexpr (kBands) {
                least = _mm256_min_pd(_mm256_sub_pd(prev, _mm256_loadu_pd(lo + k)), least);
                most = _mm256_max_pd(_mm256_sub_pd(prev, _mm256_loadu_pd(hi + k)), most);
            }
        }
        _mm256_storeu_pd(sum + j, total);
        if constexpr (kBands) {
            // as Look below
            const __m256d negligible = _mm256_mul_pd(_mm256_set1_pd(1e-8), _mm256_add_pd(total, _mm256_loadu_pd(x + j)));
            const __m256d out = _mm256_or_pd(_mm256_cmp_pd(least, _mm256_mul_pd(_mm256_set1_pd(-0.5), negligible), _CMP_LT_OQ),
                                             _mm256_cmp_pd(most, _mm256_mul_pd(_mm256_set1_pd(0.5), negligible), _CMP_GT_OQ));
            _mm256_storeu_pd(look + j, _mm256_and_pd(out, _mm256_set1_pd(1.0)));
        }
    }
    return j;
}
#endif

// The right-hand sides of rows nl-1 .. 1 eliminated from the bottom up, r_i -= f_i r_(i+1), in
// every segment: cell i of segment seg at i s + seg, four or two segments at a time down their
// layers.
inline void Eliminate(double* r, const double* f, int s, int nl)
{
    int j = 0;
#ifdef KAVELO_HAVE_AVX
    if (kAvx && s >= 4) j = EliminateAvx(r, f, s, nl);
#endif
#ifdef KAVELO_HAVE_MXCSR
    for (; j + 1 < s; j += 2) {
        __m128d prev = _mm_loadu_pd(r + static_cast<size_t>(nl) * s + j);
        for (int i = nl - 1; i >= 1; --i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            prev = _mm_sub_pd(_mm_loadu_pd(r + k), _mm_mul_pd(_mm_loadu_pd(f + k), prev));
            _mm_storeu_pd(r + k, prev);
        }
    }
#endif
    for (; j < s; ++j) {
        double prev = r[static_cast<size_t>(nl) * s + j];
        for (int i = nl - 1; i >= 1; --i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            prev = r[k] - f[k] * prev;
            r[k] = prev;
        }
    }
}

// The layers' solution from the water's down, x_i = max(x_i e_i - le_i x_(i-1), 0), in place in
// every segment, with the sum of the layers' masses per segment; with bands, whether a segment
// has a cell to look at (Look).
template <bool kBands, bool kTransformed>
void BackSubstitute(double* x, const double* e, const double* le, int s, int nl, double* sum, const double* lo, const double* hi,
                    double* look, double* tr, double rate)
{
    int j = 0;
    constexpr double inf = std::numeric_limits<double>::infinity();
#ifdef KAVELO_HAVE_AVX
    if (kAvx && s >= 4) j = BackSubstituteAvx<kBands, kTransformed>(x, e, le, s, nl, sum, lo, hi, look, tr, rate);
#endif
#ifdef KAVELO_HAVE_MXCSR
    const __m128d zero = _mm_setzero_pd(), vk = _mm_set1_pd(rate);
    for (; j + 1 < s; j += 2) {
        __m128d prev = _mm_loadu_pd(x + j), total = zero, least = _mm_set1_pd(inf), most = _mm_set1_pd(-inf);
        if constexpr (kBands) {
            least = _mm_min_pd(_mm_sub_pd(prev, _mm_loadu_pd(lo + j)), least);
            most = _mm_max_pd(_mm_sub_pd(prev, _mm_loadu_pd(hi + j)), most);
        }
        for (int i = 1; i <= nl; ++i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            const __m128d t = _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(x + k), _mm_loadu_pd(e + k)), _mm_mul_pd(_mm_loadu_pd(le + k), prev));
            // max(0, t) keeps a NaN and -0 as std::max(t, 0.0) does
            prev = _mm_max_pd(zero, t);
            _mm_storeu_pd(x + k, prev);
            if constexpr (kTransformed) _mm_storeu_pd(tr + k, _mm_mul_pd(vk, prev));
            total = _mm_add_pd(total, prev);
            if constexpr (kBands) {
                least = _mm_min_pd(_mm_sub_pd(prev, _mm_loadu_pd(lo + k)), least);
                most = _mm_max_pd(_mm_sub_pd(prev, _mm_loadu_pd(hi + k)), most);
            }
        }
        _mm_storeu_pd(sum + j, total);
        if constexpr (kBands) {
            // as Look below
            const __m128d negligible = _mm_mul_pd(_mm_set1_pd(1e-8), _mm_add_pd(total, _mm_loadu_pd(x + j)));
            const __m128d out = _mm_or_pd(_mm_cmplt_pd(least, _mm_mul_pd(_mm_set1_pd(-0.5), negligible)),
                                          _mm_cmpgt_pd(most, _mm_mul_pd(_mm_set1_pd(0.5), negligible)));
            _mm_storeu_pd(look + j, _mm_and_pd(out, _mm_set1_pd(1.0)));
        }
    }
#endif
    for (; j < s; ++j) {
        double prev = x[j], total = 0, least = inf, most = -inf;
        if constexpr (kBands) {
            least = std::min(least, prev - lo[j]);
            most = std::max(most, prev - hi[j]);
        }
        for (int i = 1; i <= nl; ++i) {
            const size_t k = static_cast<size_t>(i) * s + j;
            prev = std::max(x[k] * e[k] - le[k] * prev, 0.0);
            x[k] = prev;
            if constexpr (kTransformed) tr[k] = rate * prev;
            total += prev;
            if constexpr (kBands) {
                least = std::min(least, prev - lo[k]);
                most = std::max(most, prev - hi[k]);
            }
        }
        sum[j] = total;
        if constexpr (kBands) look[j] = Look(least, most, total, x[j]);
    }
}

// Holding::Refine from the lagged concentrations and capacities of a row of cells that share
// one holding (a layer of every segment): the same operations, the holding's constants taken once
// for the row.
inline void RefineRow(const Holding& h, const double* m, const double* c, const double* cap, int aCount, double* aOut)
{
    if (h.Linear()) {
        for (int j = 0; j < aCount; ++j) aOut[j] = m[j] > 0 ? m[j] / (h.Alpha + h.Beta) : 0.0;
        return;
    }
    const double alpha = h.Alpha, beta = h.Beta, betaN = h.Beta * h.N, floor = 1e-9 * h.Cr;
    for (int j = 0; j < aCount; ++j) {
        const double total = m[j], capacity = cap[j], hi = total / alpha;
        const double start = c[j] > 0 && c[j] < hi ? c[j] : std::min(hi, total / capacity);
        const double p = (capacity - alpha) / beta;
        const double slope = start > floor ? alpha + betaN * p : alpha + beta * p;
        const double next = start - ((alpha + beta * p) * start - total) / slope;
        const double refined = next > 0 && next <= hi ? next : start;
        aOut[j] = total > 0 ? refined : 0.0;
    }
}

// A daughter formed in the layers of every segment: the parent's transformed mass of each
// layer cell times aCoef, scaled by aPhi, onto the right-hand side r; the mass formed summed per
// segment into aFormed, the scaled surplus per cell into aExtra. (The arrays never overlap: the
// loops go a layer of all segments per instruction.)
inline void AddFormed(double* __restrict r, double* __restrict aFormed, double* __restrict aExtra, const double* __restrict tr,
                      double aCoef, double aPhi, int s, int n)
{
    for (int k = 1; k < n; ++k) {
        const size_t j = static_cast<size_t>(k) * s;
        for (int seg = 0; seg < s; ++seg) {
            const double add = aCoef * tr[j + seg];
            r[j + seg] += aPhi * add;
            aExtra[j + seg] += (aPhi - 1) * add;
            aFormed[seg] += add;
        }
    }
}

}  // namespace kavelo_model
