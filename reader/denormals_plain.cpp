// Other processors: their arithmetic is left as it is (slower after silence, never wrong).
#include "denormals.h"

namespace vorlind::reader {

FlushDenormals::FlushDenormals() = default;
FlushDenormals::~FlushDenormals() = default;

}  // namespace vorlind::reader
