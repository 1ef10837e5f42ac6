#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "take_reader.h"

namespace vorlind::reader {

// One file on tape, from every take and pass that read it.
struct TapeFileRead {
    // Where its blocks begin on the first take that has them, in seconds.
    std::optional<double> headerAt, dataAt;
    double seconds() const { return headerAt ? *headerAt : dataAt.value_or(0); }
    std::optional<TapeHeader> header;  // where the header block was read right
    SectorRead headerRead;             // the header block's one sector, as read
    int sectors = -1;                  // the data block's sector count, where it is known
    std::vector<SectorRead> data;      // sectors 1 to n
    // The recording ended inside the data block, before this sector (from 1).
    std::optional<int> cutAt;
    // The sectors not read right (or right only on a retry's word), from 1.
    std::vector<int> wrongSectors() const;
    // Whole: its header block and every sector right, none on a retry's word alone, as many as
    // the program length needs.
    bool whole() const;
    // Every sector of the program right, whatever became of the header block.
    bool programWhole() const;
    // The program's bytes, unreadable sectors as zeros.
    std::vector<std::uint8_t> program() const;
};

// The files a recording holds (none where no TVC block was heard), merged over the passes that
// read it: first its one signal (the mean of a stereo recording's two channels), then, only where
// a file is not whole, each channel apart, a narrower band, square cycles, both; then all of these
// again following the speed quickly, then quickly in wider steps (Follow). Each sector is
// taken from any pass that read it right, one read plainly before one got by retries.
struct Recording {
    std::vector<TapeFileRead> files;
};
Recording readRecording(ByteSource& source, const WavFormat& format, const Progress& progress = {});

// Where two takes both read a sector right and differ: they are not of one tape.
struct TakesDiffer {
    std::size_t file = 0;  // in `into`, from 0
    int sector = 0;        // from 1
};
// Adds the files of `more`, another take of the same tape, to `into`: a file is matched with one
// of the same header (in order), or, where a header is missing, by its place. Where the takes
// are not of one tape, `into` is left as it was and the sector that tells them apart is named.
std::optional<TakesDiffer> mergeTakes(Recording& into, const Recording& more);

// The CAS file of a file read: the 128-byte header (type 0x11, the block count and the last
// block's bytes for its length), the program header as read, the program.
std::vector<std::uint8_t> casFile(const TapeFileRead& file);

}  // namespace vorlind::reader
