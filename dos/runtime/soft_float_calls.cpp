// The floating-point operations g++ leaves to libgcc when there is no
// coprocessor (-msoft-float), done by the integer routines. Single values
// come and go in EAX, doubles in EDX:EAX; nothing here may do arithmetic
// on a float itself, or it would call itself.
#include <cstdint>

#include "dos/runtime/soft_float.h"

namespace {

using soft_float::Double;
using soft_float::Order;
using soft_float::Single;

Single in(float a) { return __builtin_bit_cast(Single, a); }
Double in(double a) { return __builtin_bit_cast(Double, a); }
float out(Single a) { return __builtin_bit_cast(float, a); }
double out(Double a) { return __builtin_bit_cast(double, a); }

// libgcc's comparison results: below, at or above zero as a is below, at
// or above b; an unordered pair gives the answer that makes the asked
// relation false.
int ordered(Order o, int unordered) {
    switch (o) {
    case Order::less:
        return -1;
    case Order::equal:
        return 0;
    case Order::greater:
        return 1;
    case Order::unordered:
        break;
    }
    return unordered;
}

}  // namespace

extern "C" {

float __addsf3(float a, float b) { return out(soft_float::add(in(a), in(b))); }
float __subsf3(float a, float b) { return out(soft_float::subtract(in(a), in(b))); }
float __mulsf3(float a, float b) { return out(soft_float::multiply(in(a), in(b))); }
float __divsf3(float a, float b) { return out(soft_float::divide(in(a), in(b))); }
float __negsf2(float a) { return out(Single{in(a).bits ^ 0x80000000u}); }

double __adddf3(double a, double b) { return out(soft_float::add(in(a), in(b))); }
double __subdf3(double a, double b) { return out(soft_float::subtract(in(a), in(b))); }
double __muldf3(double a, double b) { return out(soft_float::multiply(in(a), in(b))); }
double __divdf3(double a, double b) { return out(soft_float::divide(in(a), in(b))); }
double __negdf2(double a) { return out(Double{in(a).bits ^ (std::uint64_t{1} << 63)}); }

int __eqsf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __nesf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __ltsf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __lesf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __gtsf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), -1); }
int __gesf2(float a, float b) { return ordered(soft_float::compare(in(a), in(b)), -1); }
int __unordsf2(float a, float b) { return soft_float::compare(in(a), in(b)) == Order::unordered; }

int __eqdf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __nedf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __ltdf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __ledf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), 1); }
int __gtdf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), -1); }
int __gedf2(double a, double b) { return ordered(soft_float::compare(in(a), in(b)), -1); }
int __unorddf2(double a, double b) { return soft_float::compare(in(a), in(b)) == Order::unordered; }

float __floatsisf(std::int32_t n) { return out(soft_float::single_from(n)); }
double __floatsidf(std::int32_t n) { return out(soft_float::double_from(n)); }
float __floatunsisf(std::uint32_t n) { return out(soft_float::single_from(n)); }
double __floatunsidf(std::uint32_t n) { return out(soft_float::double_from(n)); }
std::int32_t __fixsfsi(float a) { return soft_float::truncate(in(a)); }
std::int32_t __fixdfsi(double a) { return soft_float::truncate(in(a)); }

double __extendsfdf2(float a) { return out(soft_float::widen(in(a))); }
float __truncdfsf2(double a) { return out(soft_float::narrow(in(a))); }

}  // extern "C"
