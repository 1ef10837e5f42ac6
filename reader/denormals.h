#pragma once

namespace vorlind::reader {

// While one lives, float numbers too small for their normal form count as zero on this thread.
// Arithmetic on such numbers is some hundred times slower on common processors, and every filter
// whose state fades through digital silence after a signal passes through them: a side of tape
// followed by minutes of zeros read ten times slower without this. Nothing the reader decides
// rests on numbers that small.
class FlushDenormals {
public:
    FlushDenormals();
    ~FlushDenormals();
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned saved_ = 0;
};

}  // namespace vorlind::reader
