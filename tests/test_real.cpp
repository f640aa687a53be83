// The extended real of the WebAssembly build, here instantiated on the
// compiler's binary128 type and compared with the x87 long double, which it
// has to match bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "base/extended.h"

namespace {

using Quad = __float128;
using Ext = base::Extended<Quad>;

// On a platform whose long double has 53 or 113 mantissa bits, each comparison below would measure
// against the wrong reference, so the build stops there.
static_assert(std::numeric_limits<long double>::digits == 64, "the reference is the x87 format");

// Brings a result back to the reference type. The cast is exact as long as the Ext holds a value
// of the 64-bit grid.
long double L(Ext e) {
    return (long double)e.quad();
}

// The same number or both NaN, zeros told apart by their sign.
bool Same(long double a, long double b) {
    // NaN compares unequal even to itself, so it has to be settled before the == below.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Distance in units of the last place of the 64-bit mantissa.
long double Ulps(long double got, long double want) {
    // Catches equal infinities as well, whose difference would be NaN. A NaN on one side only runs
    // through to a NaN distance, which fails a check of the form <= 1.
    if (got == want)
        return 0;
    // The unit is the gap above |want|. Just below a power of two the grid is twice as fine, so
    // one step down from there counts as 0.5.
    const long double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
    return std::fabs(got - want) / ulp;
}

// Random operands with a full 64-bit mantissa, an exponent in [-40, 40] and
// either sign; every few a neighbour of a power of two or a short mantissa.
class Operands {
public:
    long double next() {
        // With bit 63 set the mantissa is normalised: an integer in [2^63, 2^64) that uses all 64
        // bits.
        std::uint64_t mantissa = bits_() | (std::uint64_t(1) << 63);
        // Kind 0 lies at most 255 units above 2^63, kind 1 at most 255 below the largest mantissa,
        // and kind 2 keeps just the upper 24 bits. The other five kinds in eight stay fully
        // random.
        const int kind = int(bits_() % 8);
        if (kind == 0)
            mantissa = std::uint64_t(1) << 63 | (bits_() & 0xff);
        else if (kind == 1)
            mantissa = ~std::uint64_t(0) - (bits_() & 0xff);
        else if (kind == 2)
            mantissa &= ~((std::uint64_t(1) << 40) - 1);
        // The draw of 0..80 becomes -40..40. The further -63 scales the integer mantissa into [1,
        // 2), so an exponent e gives a magnitude in [2^e, 2^(e+1)).
        const int exponent = int(bits_() % 81) - 40 - 63;
        const long double v = std::ldexp((long double)mantissa, exponent);
        return (bits_() & 1) != 0 ? -v : v;
    }

private:
    // The fixed seed makes a failure repeatable, and each new Operands object replays the same
    // sequence, so all four operators see the same pairs.
    std::mt19937_64 bits_{20240617};
};

// Op has to be a generic callable: it runs once on long double for the reference and once on Ext.
// The ASSERT leaves just this function at the first mismatch, so the caller still goes on to its
// next operator.
template <class Op> void ExpectLikeX87(Op op, const char* name) {
    Operands operands;
    for (int i = 0; i < 200000; ++i) {
        const long double a = operands.next(), b = operands.next();
        const long double want = op(a, b);
        const long double got = L(op(Ext(a), Ext(b)));
        ASSERT_TRUE(Same(got, want))
            << name << " of " << std::to_string(double(a)) << " and " << std::to_string(double(b));
    }
}

// With exponents limited to [-40, 40] no result here overflows or becomes subnormal; this is about
// rounding of normal values alone.
TEST(ExtendedReal, ArithmeticRoundsLikeTheX87) {
    ExpectLikeX87([](auto a, auto b) { return a + b; }, "sum");
    ExpectLikeX87([](auto a, auto b) { return a - b; }, "difference");
    ExpectLikeX87([](auto a, auto b) { return a * b; }, "product");
    ExpectLikeX87([](auto a, auto b) { return a / b; }, "quotient");
}

// Operands whose binary128 result lies exactly on a midpoint of the 64-bit
// grid while the exact result does not: rounding that result again, ties to
// even, goes the wrong way.
struct DoubleRounding {
    char op;
    long double a, b;
};

// The bare binary128 operation, with no correction for its own rounding error. Any op other than
// '+' and '*' divides.
Quad Plain(char op, Quad a, Quad b) {
    switch (op) {
    case '+':
        return a + b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

TEST(ExtendedReal, AMidpointOfTheBinary128ResultIsDecidedByTheExactError) {
    // The first case is 1 + 2^-64 + 2^-120. Binary128 steps by 2^-112 at 1, so it drops the 2^-120
    // and keeps 1 + 2^-64, the midpoint between 1 and 1 + 2^-63. Ties to even then gives 1, but
    // the exact sum lies above the midpoint and must give 1 + 2^-63. The third case errs the other
    // way, from just below a midpoint.
    const DoubleRounding cases[] = {
        {'+', 1.0L, std::ldexp(1.0L, -64) + std::ldexp(1.0L, -120)},
        {'+', -1.0L, -(std::ldexp(1.0L, -64) + std::ldexp(1.0L, -120))},
        {'+', 1.0L + std::ldexp(1.0L, -63), std::ldexp(1.0L, -64) - std::ldexp(1.0L, -118)},
        {'*', 18446744073709551615.0L, 9223372036854775810.0L},
        {'*', -18446744073709551615.0L, 9223372036854775814.0L},
        {'/', 18446744073709551614.0L, 18446744073709551613.0L},
        {'/', 18446744073709551612.0L, -18446744073709551611.0L},
    };
    for (const DoubleRounding& c : cases) {
        SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(double(c.a)));
        const long double want = c.op == '+' ? c.a + c.b : c.op == '*' ? c.a * c.b : c.a / c.b;
        const Ext a(c.a), b(c.b);
        const Ext got = c.op == '+' ? a + b : c.op == '*' ? a * b : a / b;
        EXPECT_TRUE(Same(L(got), want));
        // Rounds to binary128 and then to 64 bits without the error term. This must miss the x87
        // value, or the case would also pass for an implementation that rounds twice.
        const long double twice = L(Ext::FromQuad(Plain(c.op, c.a, c.b)));
        EXPECT_FALSE(Same(twice, want)) << "the case no longer rounds twice";
    }
}

TEST(ExtendedReal, ExactTiesGoToTheEvenNeighbour) {
    const long double one = 1.0L, half = std::ldexp(1.0L, -64);
    const long double odd = 1.0L + std::ldexp(1.0L, -63);
    // 1 + 2^-64 is exact in binary128, so no error term may break the tie: it goes down to 1,
    // whose mantissa is even. From the odd 1 + 2^-63 the same half step goes up to 1 + 2^-62, and
    // the negative case mirrors that.
    EXPECT_TRUE(Same(L(Ext(one) + Ext(half)), one + half));
    EXPECT_TRUE(Same(L(Ext(odd) + Ext(half)), odd + half));
    EXPECT_TRUE(Same(L(Ext(-odd) - Ext(half)), -odd - half));
}

TEST(ExtendedReal, ConversionsRoundOnceToTheX87Value) {
    // A double's 53 bits fit into 64, so these conversions are exact; 5e-324, the smallest
    // subnormal double, is a normal number in the x87 format.
    const double doubles[] = {0.1, -6.6260755, 1e300, 5e-324, 2.99792458};
    for (double d : doubles)
        EXPECT_TRUE(Same(L(Ext(d)), (long double)d));
    // A binary128 value rounds to nearest, ties to even; an overflow of the
    // largest x87 value gives infinity.
    const Quad third = Quad(1) / Quad(3);
    EXPECT_TRUE(Same(L(Ext::FromQuad(third)), 1.0L / 3.0L));
    const Quad beyond = Quad(std::numeric_limits<long double>::max()) * Quad(1.0000000001);
    EXPECT_TRUE(std::isinf(L(Ext::FromQuad(beyond))));
    // Conversion to an integer cuts towards zero: -3.75 gives -3, not -4, and 32000.9 does not
    // round up.
    EXPECT_EQ(int(Ext(-3.75L)), -3);
    EXPECT_EQ(std::int16_t(Ext(32000.9L)), 32000);
}

TEST(ExtendedReal, LimitsAreThoseOfTheX87) {
    using Lim = std::numeric_limits<Ext>;
    using Ref = std::numeric_limits<long double>;
    // The limits of binary128 itself would not do: its epsilon is 2^-112 instead of 2^-63 and its
    // smallest subnormal 2^-16494 instead of 2^-16445.
    EXPECT_EQ(Lim::digits, Ref::digits);
    EXPECT_TRUE(Same(L(Lim::max()), Ref::max()));
    EXPECT_TRUE(Same(L(Lim::lowest()), Ref::lowest()));
    EXPECT_TRUE(Same(L(Lim::min()), Ref::min()));
    EXPECT_TRUE(Same(L(Lim::denorm_min()), Ref::denorm_min()));
    EXPECT_TRUE(Same(L(Lim::epsilon()), Ref::epsilon()));
    EXPECT_TRUE(Same(L(Lim::infinity()), Ref::infinity()));
    EXPECT_TRUE(std::isnan(L(Lim::quiet_NaN())));
    // The x87 subnormals are the binary128 ones with 49 bits fewer.
    const long double tiny = Ref::denorm_min() * 3;
    // Half of three smallest units is 1.5 units, which binary128 holds exactly. The product must
    // still be rounded on the coarser subnormal grid, where the tie goes to the even 2.
    EXPECT_TRUE(Same(L(Ext(tiny) * Ext(0.5L)), tiny * 0.5L));
}

TEST(ExtendedReal, ExponentialIsCorrectlyRoundedAndWithinOneUlpOfTheX87) {
    std::mt19937_64 bits(7);
    // The wide range stops just short of where e^x overflows or leaves the normal numbers; the
    // narrow one covers moderate exponents. Odd i draws from the wide range, even i from the
    // narrow one.
    std::uniform_real_distribution<double> wide(-11350, 11356), narrow(-40, 40);
    for (int i = 0; i < 100000; ++i) {
        // A double fills just 53 mantissa bits. The factor, between 1 and 1 + 2^-47, puts random
        // bits into the lower end too.
        const long double x = (long double)(i % 2 ? wide(bits) : narrow(bits)) *
                              (1.0L + std::ldexp((long double)(bits() >> 11), -100));
        ASSERT_LE(Ulps(L(base::Exp(Ext(x))), std::exp(x)), 1.0L) << std::to_string(double(x));
    }
    // Where the library's expl is one unit off, the correctly rounded value
    // (from a decimal computation to 80 digits).
    struct Rounded {
        long double x, library, correct;
    };
    // In each row the last two columns are neighbours on the 64-bit grid, such as ...447c and
    // ...447d, so the bound of one unit above could not tell them apart.
    const Rounded offByOne[] = {
        {-0xa.923f2c2565e304ep-1L, 0xa.5ee3a4db29b447cp-11L, 0xa.5ee3a4db29b447dp-11L},
        {-0xc.2e6c6610c769e14p+1L, 0xe.70d7bdc789c8231p-39L, 0xe.70d7bdc789c823p-39L},
        {0xd.a4de4ca73cf975ep+0L, 0xc.daa5b632b721d19p+16L, 0xc.daa5b632b721d18p+16L},
        {0xf.7e1dd4c155b3b06p+0L, 0xa.3465c936edda029p+19L, 0xa.3465c936edda02ap+19L},
        {0xd.674128040e480efp+1L, 0xc.c33e6a811c26862p+35L, 0xc.c33e6a811c26863p+35L},
    };
    for (const Rounded& c : offByOne) {
        EXPECT_TRUE(Same(L(base::Exp(Ext(c.x))), c.correct)) << std::to_string(double(c.x));
        if (!Same(std::exp(c.x), c.library))
            ADD_FAILURE() << "the library's expl changed; the case shows nothing any more";
    }

    struct Case {
        long double x, want;
    };
    // The largest finite value has a logarithm of about 11356.5, so 11357 must overflow. -12000
    // lies below the logarithm of the smallest subnormal, about -11399, and must give a positive
    // zero.
    const Case exact[] = {
        {0.0L, 1.0L},      {-0.0L, 1.0L},        {INFINITY, INFINITY},
        {-INFINITY, 0.0L}, {11357.0L, INFINITY}, {-12000.0L, 0.0L},
    };
    for (const Case& c : exact)
        EXPECT_TRUE(Same(L(base::Exp(Ext(c.x))), c.want)) << double(c.x);
    EXPECT_TRUE(std::isnan(L(base::Exp(Ext(NAN)))));
    // The samples of a curve: e^(C2 / l) over the program's grids.
    for (long double l = 0.05L; l < 12; l += 0.0125L)
        ASSERT_LE(Ulps(L(base::Exp(Ext(1.4387687L) / Ext(l))), std::exp(1.4387687L / l)), 1.0L);
}

TEST(ExtendedReal, LogarithmIsWithinOneUlpOfTheX87) {
    // 1e-4000 and 1e4000 lie outside the range of double, so a logarithm taken by way of double
    // would fail on them.
    const long double values[] = {1e-4000L, 1e-300L, 0.5L, 1.0L, 2.0L, 3.0L, 1e10L, 1e4000L};
    for (long double v : values)
        EXPECT_LE(Ulps(L(base::Log(Ext(v))), std::log(v)), 1.0L) << double(v);
    // The program's bound on exponents.
    EXPECT_TRUE(Same(L(base::Log(std::numeric_limits<Ext>::max())),
                     std::log(std::numeric_limits<long double>::max())));
    EXPECT_TRUE(Same(L(base::Log(Ext(1.0L))), 0.0L));
    EXPECT_TRUE(Same(L(base::Log(Ext(0.0L))), -INFINITY));
    EXPECT_TRUE(std::isnan(L(base::Log(Ext(-1.0L)))));
}

TEST(ExtendedReal, IntegerRoundingAndRemainderMatchTheLibrary) {
    // Ties of both signs stand beside values too large for a 64-bit integer (1e19, 1e30) and 2^62
    // + 0.5, which uses the mantissa down to its last bit.
    const long double values[] = {0.5L,     1.5L,      2.5L,     -0.5L,
                                  -1.5L,    -2.5L,     0.49999L, 1e19L,
                                  -1e19L,   7.0L,      -0.0L,    4611686018427387904.5L,
                                  32766.5L, -32767.5L, 1e30L,    123456.789L};
    for (long double v : values) {
        SCOPED_TRACE(std::to_string(double(v)));
        EXPECT_TRUE(Same(L(base::NearbyInt(Ext(v))), std::nearbyint(v)));
        // Adding +0 turns a -0 into +0 on both sides, so the sign of a zero is not compared here:
        // trunc(-0.5) is -0.
        EXPECT_TRUE(Same(L(base::Trunc(Ext(v))) + 0.0L, std::trunc(v) + 0.0L));
        EXPECT_TRUE(Same(L(base::Fmod(Ext(v), Ext(65536.0L))), std::fmod(v, 65536.0L)));
        // The remainder takes the sign of the dividend, whatever the divisor's: 2.5 by -0.75
        // leaves 0.25, and -2.5 leaves -0.25.
        EXPECT_TRUE(Same(L(base::Fmod(Ext(v), Ext(-0.75L))), std::fmod(v, -0.75L)));
    }
    // The quotient has about 4000 decimal digits, far more than a mantissa holds, so one division
    // and a multiplication back cannot give the remainder.
    EXPECT_TRUE(Same(L(base::Fmod(Ext(1e4000L), Ext(3.0L))), std::fmod(1e4000L, 3.0L)));
    EXPECT_TRUE(std::isnan(L(base::Fmod(Ext(1.0L), Ext(0.0L)))));
    EXPECT_TRUE(std::isnan(L(base::Fmod(Ext(INFINITY), Ext(2.0L)))));
}

TEST(ExtendedReal, FixedNotationMatchesToChars) {
    struct Case {
        long double v;
        int decimals;
    };
    // Exact ties go to the even digit: 0.5 prints as "0", 2.5 as "2" and 0.125 with two decimals
    // as "0.12". Zeros are kept, so 6 with one decimal is "6.0".
    const Case cases[] = {{0.5L, 0}, {1.5L, 0},  {2.5L, 0},    {-0.25L, 1}, {0.125L, 2},
                          {6.0L, 1}, {1e-3L, 2}, {-150.0L, 0}, {0.35L, 1},  {1.0L / 3, 5}};
    for (const Case& c : cases) {
        char want[64], got[64];
        const auto w = std::to_chars(want, want + 64, c.v, std::chars_format::fixed, c.decimals);
        const auto g = base::ToCharsFixed(got, got + 64, Ext(c.v), c.decimals);
        ASSERT_EQ(g.ec, std::errc());
        EXPECT_EQ(std::string(got, g.ptr), std::string(want, w.ptr));
    }
    // "12345.0" needs seven characters, so a buffer of three must be reported as an error.
    char small[3];
    EXPECT_NE(base::ToCharsFixed(small, small + 3, Ext(12345.0L), 1).ec, std::errc());
}

// Positions on a diagram as the mapping computes them: factor = extent /
// span, offset = margin - lower * factor, position = factor * value +
// offset; computed in T.
template <class T>
T Mapped(int extent, long double lower, long double upper, int margin, long double value) {
    // Each step is rounded in T, so the order of the operations is part of the result. For an
    // extent of 200, the range -10..150, margin 30 and value 0, the factor is 1.25 and the offset
    // 30 + 12.5, which puts the position on the tie 42.5.
    const T factor = T(extent) / (T(upper) - T(lower));
    const T offset = T(margin) - T(lower) * factor;
    return factor * T(value) + offset;
}

// A binary128 value rounded to an integer, halves to even.
Quad NearestEven(Quad q) {
    // From 2^112 on, binary128 steps by 1, so the addition rounds the fraction away and the
    // subtraction leaves the integer: 42.5 becomes 42. The magnitude is used because a negative q
    // would pull the sum below 2^112, where the step is 0.5. It must itself stay below 2^112.
    const Quad shift = Quad(5192296858534827628530496329220096.0L); // 2^112
    const Quad magnitude = q < 0 ? -q : q;
    const Quad rounded = (magnitude + shift) - shift;
    return q < 0 ? -rounded : rounded;
}

TEST(ExtendedReal, MappedPixelPositionsEqualTheX87OnesAtTies) {
    struct Range {
        long double lower, upper, step;
    };
    const Range ranges[] = {{-0.5L, 6, 0.5L},    {-0.2L, 2, 0.2L}, {-0.6L, 6, 0.5L},
                            {-1.2L, 12, 1},      {-0.1L, 1, 0.1L}, {-0.05L, 0.5L, 0.05L},
                            {-0.4L, 4, 0.5L},    {-10, 150, 10},   {-1.5L, 15, 1},
                            {-1500, 15000, 1000}};
    int binary128Differs = 0;
    for (const Range& r : ranges)
        for (int extent = 100; extent <= 1200; ++extent)
            for (int k = -3; k <= 30; ++k) {
                // Computed once in long double and given to all three mappings, so they differ
                // only in the arithmetic under test.
                const long double value = k * r.step;
                const long double x87 =
                    std::nearbyint(Mapped<long double>(extent, r.lower, r.upper, 30, value));
                const long double ours =
                    L(base::NearbyInt(Mapped<Ext>(extent, r.lower, r.upper, 30, value)));
                ASSERT_EQ(ours, x87) << extent << " " << double(value);
                const Quad plain = NearestEven(Mapped<Quad>(extent, r.lower, r.upper, 30, value));
                // Counts the positions where binary128 without rounding to 64 bits at each step
                // lands on another pixel.
                binary128Differs += (long double)plain != x87;
            }
    // The sweep holds ties that binary128 alone rounds to the other side.
    EXPECT_GT(binary128Differs, 0);
}

} // namespace
