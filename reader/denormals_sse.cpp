// x86-64: the SSE unit's control word, whose flush-to-zero and denormals-are-zero bits do it.
#include <xmmintrin.h>

#include "denormals.h"

namespace vorlind::reader {

namespace {
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
}  // namespace

FlushDenormals::FlushDenormals() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
}

FlushDenormals::~FlushDenormals() {
    _mm_setcsr(saved_);
}

}  // namespace vorlind::reader
