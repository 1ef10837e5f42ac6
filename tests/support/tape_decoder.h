#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace vorlind::test {

// A recording read back as a TVC would, written apart from the code that records: it measures
// the length of each cycle of the WAV and rebuilds the blocks, sectors and checksums from them.
struct DecodedSector {
    int number = 0;
    Bytes bytes;
    int end = 0;  // the end byte: 0xFF on a block's last sector
    bool crcRight = false;
};

struct DecodedBlock {
    int leadCycles = 0;  // of the lead tone before it
    int type = 0;        // 0xFF the header block, 0x00 the data block
    int declaredSectors = 0;
    std::vector<DecodedSector> sectors;
    int trailCycles = 0;  // of the tone after it
};

struct DecodedTape {
    std::string error;  // empty when the recording read back whole
    int sampleRate = 0;
    int peak = 0;                  // the largest amplitude
    std::vector<double> silences;  // in seconds, in order
    std::vector<DecodedBlock> blocks;
};

DecodedTape decodeTape(const Bytes& wav);

}  // namespace vorlind::test
