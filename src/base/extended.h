// An 80-bit extended real (64-bit mantissa, 15-bit exponent) carried in an
// IEEE binary128 value `Q`: every operation computes in binary128 and rounds
// the result to a 64-bit mantissa, to nearest with ties to even, exactly as
// the x87 does. Where the binary128 result lies on a midpoint of the 64-bit
// grid, the exact error of the operation decides the side, so that no
// result is rounded twice. The exponential is computed to about 110 bits
// and then rounded, which gives the correctly rounded 64-bit result.
//
// Both formats share the exponent range, so rounding away the lowest 49
// bits of a binary128 pattern is the x87 rounding for normal and subnormal
// values alike, and a carry out of the largest finite value gives infinity.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>
#include <type_traits>

namespace base {

template <class Q> class Extended;

namespace extended_detail {

using Bits = unsigned __int128;

constexpr int kDropped = 49; // binary128 fraction bits below a 64-bit mantissa
constexpr Bits kDroppedMask = (Bits(1) << kDropped) - 1;
constexpr Bits kHalf = Bits(1) << (kDropped - 1);
constexpr Bits kSignBit = Bits(1) << 127;
constexpr int kExponentShift = 112;
constexpr Bits kExponentMask = Bits(0x7fff) << kExponentShift;

template <class Q> constexpr Bits BitsOf(Q q) {
    return __builtin_bit_cast(Bits, q);
}
template <class Q> constexpr Q FromBits(Bits b) {
    return __builtin_bit_cast(Q, b);
}

// Whether the binary128 `q` lies exactly halfway between two 64-bit values.
template <class Q> constexpr bool OnMidpoint(Q q) {
    const Bits b = BitsOf(q);
    return (b & kExponentMask) != kExponentMask && (b & kDroppedMask) == kHalf;
}

constexpr int Sign(auto v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// `q` rounded to a 64-bit mantissa. `errorSign` is the sign of the exact
// value minus `q`; it only matters when `q` is on a midpoint (0: an exact
// tie, which goes to the even neighbour).
template <class Q> constexpr Q RoundTo64(Q q, int errorSign) {
    const Bits b = BitsOf(q);
    if ((b & kExponentMask) == kExponentMask)
        return q; // infinity or NaN
    const Bits dropped = b & kDroppedMask;
    const Bits kept = b - dropped;
    const bool negative = (b & kSignBit) != 0;
    const int magnitudeError = negative ? -errorSign : errorSign;
    bool up = dropped > kHalf;
    if (dropped == kHalf)
        up = magnitudeError > 0 || (magnitudeError == 0 && ((kept >> kDropped) & 1) != 0);
    return FromBits<Q>(up ? kept + (kDroppedMask + 1) : kept);
}

// The upper 32 significant bits of a value of at most 64 (its lower part is
// the value minus this, exactly).
template <class Q> constexpr Q Upper32(Q q) {
    const Bits b = BitsOf(q);
    if ((b & kExponentMask) == 0)
        return Q(0); // subnormal: no product of such values is ever on a midpoint
    return FromBits<Q>(b & ~((Bits(1) << (kExponentShift - 31)) - 1));
}

// Sign of (a * b - p) for a, b of at most 64 significant bits (or 65 for a)
// and p their binary128 product; every step below is exact.
template <class Q> constexpr int ProductErrorSign(Q a, Q b, Q p) {
    const Q ah = Upper32(a), al = a - ah;
    const Q bh = Upper32(b), bl = b - bh;
    const Q error = (((ah * bh - p) + ah * bl) + al * bh) + al * bl;
    return Sign(error);
}

// 2^k as a binary128 value, for k in the normal range.
template <class Q> constexpr Q PowerOfTwo(int k) {
    return FromBits<Q>(Bits(k + 16383) << kExponentShift);
}

// x * 2^k, for finite x; overflow gives infinity, underflow a subnormal or 0.
template <class Q> constexpr Q Scaled(Q x, int k) {
    while (k > 16000) {
        x *= PowerOfTwo<Q>(16000);
        k -= 16000;
    }
    while (k < -16000) {
        x *= PowerOfTwo<Q>(-16000);
        k += 16000;
    }
    return x * PowerOfTwo<Q>(k);
}

// ln 2 in two parts, each written as whole numbers times powers of two so
// that no literal of the host's long double is involved: the upper part has
// 97 significant bits, so that its product with any exponent of the
// reduction is exact; the lower part is the rest to 113 bits.
template <class Q>
constexpr Q kLn2Upper = Q(std::uint64_t(390207173010334)) * PowerOfTwo<Q>(48 - 97) +
                        Q(std::uint64_t(267557467023152)) * PowerOfTwo<Q>(-97);
template <class Q>
constexpr Q kLn2Lower = Q(std::uint64_t(142280479523578259)) * PowerOfTwo<Q>(56 - 215) +
                        Q(std::uint64_t(16128027780253324)) * PowerOfTwo<Q>(-215);

// e^r for |r| <= 0.35 by its series to the 27th power (error below 2^-140),
// in binary128.
template <class Q> constexpr Q ExpSeries(Q r) {
    constexpr int kTerms = 27;
    Q sum = 1;
    for (int n = kTerms; n >= 1; --n)
        sum = 1 + r * sum / Q(n);
    return sum;
}

// e^x in binary128 to about 110 bits, for finite x.
template <class Q> constexpr Q ExpQuad(Q x) {
    if (x > Q(11357))
        return Q(std::numeric_limits<double>::infinity());
    if (x < Q(-11400))
        return Q(0);
    const Q n = x / kLn2Upper<Q>;
    const int k = int(n + (n < 0 ? Q(-0.5) : Q(0.5)));
    const Q r = (x - Q(k) * kLn2Upper<Q>)-Q(k) * kLn2Lower<Q>;
    return Scaled(ExpSeries(r), k);
}

} // namespace extended_detail

template <class Q> class Extended {
public:
    using Quad = Q;

    constexpr Extended() = default;
    // Every arithmetic value converts implicitly, as to a built-in real.
    template <class T>
    requires std::is_arithmetic_v<T>
    constexpr Extended(T v) : q_(extended_detail::RoundTo64(Q(v), 0)) {}

    // The value `q` rounded to nearest, ties to even.
    static constexpr Extended FromQuad(Q q, int errorSign = 0) {
        Extended e;
        e.q_ = extended_detail::RoundTo64(q, errorSign);
        return e;
    }
    constexpr Q quad() const { return q_; }

    template <class T>
    requires std::is_arithmetic_v<T>
    constexpr explicit operator T() const { return T(q_); }

    friend constexpr Extended operator+(Extended a, Extended b) {
        const Q s = a.q_ + b.q_;
        if (!extended_detail::OnMidpoint(s))
            return FromQuad(s);
        const Q bb = s - a.q_;
        const Q error = (a.q_ - (s - bb)) + (b.q_ - bb);
        return FromQuad(s, extended_detail::Sign(error));
    }
    friend constexpr Extended operator-(Extended a, Extended b) { return a + -b; }
    friend constexpr Extended operator*(Extended a, Extended b) {
        const Q p = a.q_ * b.q_;
        if (!extended_detail::OnMidpoint(p))
            return FromQuad(p);
        return FromQuad(p, extended_detail::ProductErrorSign(a.q_, b.q_, p));
    }
    friend constexpr Extended operator/(Extended a, Extended b) {
        const Q q = a.q_ / b.q_;
        if (!extended_detail::OnMidpoint(q))
            return FromQuad(q);
        // a - q * b, exactly: its sign with b's is the side of the quotient.
        const int remainder = -extended_detail::ProductErrorSign(q, b.q_, a.q_);
        return FromQuad(q, remainder * extended_detail::Sign(b.q_));
    }
    constexpr Extended operator-() const {
        Extended e;
        e.q_ = -q_;
        return e;
    }
    constexpr Extended operator+() const { return *this; }

    constexpr Extended& operator+=(Extended b) { return *this = *this + b; }
    constexpr Extended& operator-=(Extended b) { return *this = *this - b; }
    constexpr Extended& operator*=(Extended b) { return *this = *this * b; }
    constexpr Extended& operator/=(Extended b) { return *this = *this / b; }

    friend constexpr bool operator==(Extended a, Extended b) { return a.q_ == b.q_; }
    friend constexpr bool operator!=(Extended a, Extended b) { return a.q_ != b.q_; }
    friend constexpr bool operator<(Extended a, Extended b) { return a.q_ < b.q_; }
    friend constexpr bool operator>(Extended a, Extended b) { return a.q_ > b.q_; }
    friend constexpr bool operator<=(Extended a, Extended b) { return a.q_ <= b.q_; }
    friend constexpr bool operator>=(Extended a, Extended b) { return a.q_ >= b.q_; }

private:
    Q q_ = 0;
};

// --- Functions of the extended real ------------------------------------------------

template <class Q> constexpr bool IsFinite(Extended<Q> x) {
    using namespace extended_detail;
    return (BitsOf(x.quad()) & kExponentMask) != kExponentMask;
}

template <class Q> constexpr bool IsNaN(Extended<Q> x) {
    return x != x;
}

// e^x, correctly rounded to a 64-bit mantissa.
template <class Q> constexpr Extended<Q> Exp(Extended<Q> x) {
    if (IsNaN(x))
        return x;
    if (!IsFinite(x))
        return x > 0 ? x : Extended<Q>(0);
    return Extended<Q>::FromQuad(extended_detail::ExpQuad(x.quad()));
}

// The natural logarithm, by two Newton steps on the exponential from a
// double-precision start.
template <class Q> Extended<Q> Log(Extended<Q> x) {
    using namespace extended_detail;
    const Q q = x.quad();
    if (IsNaN(x) || q < 0)
        return Extended<Q>(std::numeric_limits<double>::quiet_NaN());
    if (q == 0)
        return Extended<Q>(-std::numeric_limits<double>::infinity());
    if (!IsFinite(x))
        return x;
    // q = m * 2^e with m in [1, 2); subnormals are brought up first.
    Q normal = q;
    int bias = 0;
    if ((BitsOf(normal) & kExponentMask) == 0) {
        normal = Scaled(normal, 200);
        bias = -200;
    }
    const int e = int((BitsOf(normal) & kExponentMask) >> kExponentShift) - 16383;
    const Q m = FromBits<Q>((BitsOf(normal) & ~kExponentMask) | (Bits(16383) << kExponentShift));
    Q y = Q(e + bias) * kLn2Upper<Q> + Q(e + bias) * kLn2Lower<Q> + Q(__builtin_log(double(m)));
    for (int step = 0; step < 2; ++step)
        y += q * ExpQuad(-y) - 1;
    return Extended<Q>::FromQuad(y);
}

// The nearest integer, halves to even.
template <class Q> constexpr Extended<Q> NearbyInt(Extended<Q> x) {
    const Q q = x.quad();
    const Q magnitude = q < 0 ? -q : q;
    constexpr Q kIntegral = Q(9223372036854775808.0); // 2^63: every value beyond is whole
    if (!(magnitude < kIntegral) || q == 0)
        return x;
    constexpr Q kShift = extended_detail::PowerOfTwo<Q>(112);
    const Q rounded = (magnitude + kShift) - kShift;
    return Extended<Q>::FromQuad(q < 0 ? -rounded : rounded);
}

// The integer part, towards zero.
template <class Q> constexpr Extended<Q> Trunc(Extended<Q> x) {
    const Q q = x.quad();
    constexpr Q kIntegral = Q(9223372036854775808.0);
    if (!(q < kIntegral && q > -kIntegral))
        return x;
    return Extended<Q>(std::int64_t(q));
}

// x - n * y with n = x / y truncated, exactly (as std::fmod); NaN for y = 0
// or an infinite x.
template <class Q> constexpr Extended<Q> Fmod(Extended<Q> x, Extended<Q> y) {
    using namespace extended_detail;
    if (!IsFinite(x) || IsNaN(y) || y == 0)
        return Extended<Q>(std::numeric_limits<double>::quiet_NaN());
    Q rest = x.quad() < 0 ? -x.quad() : x.quad();
    const Q divisor = y.quad() < 0 ? -y.quad() : y.quad();
    // Long division from the highest power: each subtraction of
    // divisor * 2^k from a rest below twice that is exact.
    const auto exponent = [](Q q) { return int((BitsOf(q) & kExponentMask) >> kExponentShift); };
    for (int k = exponent(rest) - exponent(divisor) + 1; k >= 0 && rest >= divisor; --k) {
        const Q step = Scaled(divisor, k);
        if (rest >= step)
            rest -= step;
    }
    return Extended<Q>::FromQuad(x.quad() < 0 ? -rest : rest);
}

// `v` in fixed notation with `decimals` places, rounded exactly (as
// std::to_chars with std::chars_format::fixed).
template <class Q>
std::to_chars_result ToCharsFixed(char* first, char* last, Extended<Q> v, int decimals) {
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%.*Lf", decimals, (long double)v.quad());
    if (length < 0 || length >= int(sizeof text) || length > last - first)
        return {last, std::errc::value_too_large};
    for (int i = 0; i < length; ++i)
        first[i] = text[i];
    return {first + length, std::errc()};
}

} // namespace base

namespace std {

template <class Q> class numeric_limits<base::Extended<Q>> {
    using E = base::Extended<Q>;
    using Bits = base::extended_detail::Bits;
    static constexpr E FromPattern(Bits b) {
        return E::FromQuad(base::extended_detail::FromBits<Q>(b));
    }

public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool is_iec559 = false;
    static constexpr int radix = 2;
    static constexpr int digits = 64;
    static constexpr int digits10 = 18;
    static constexpr int max_digits10 = 21;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;
    static constexpr std::float_round_style round_style = std::round_to_nearest;

    static constexpr E max() {
        return FromPattern((Bits(0x7ffe) << 112) |
                           (((Bits(1) << 63) - 1) << base::extended_detail::kDropped));
    }
    static constexpr E lowest() { return -max(); }
    static constexpr E min() { return FromPattern(Bits(1) << 112); }
    static constexpr E denorm_min() {
        return FromPattern(Bits(1) << base::extended_detail::kDropped);
    }
    static constexpr E epsilon() { return FromPattern(Bits(16383 - 63) << 112); }
    static constexpr E infinity() { return FromPattern(Bits(0x7fff) << 112); }
    static constexpr E quiet_NaN() { return FromPattern((Bits(0x7fff) << 112) | (Bits(1) << 111)); }
};

} // namespace std
