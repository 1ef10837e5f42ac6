// --cas: the checker reads recordings of tapes back into CAS files, and writes nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "case_name.h"
#include "checker_run.h"
#include "command.h"
#include "degrade.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::Bytes;
using test::Output;
using test::readFile;
using test::writeFile;

// std::get throws if the bytes did not parse as a tape, so a broken fixture fails the test at this
// point.
TapeProgram programOf(const Bytes& cas) {
    return std::get<TapeProgram>(tapeProgram(cas));
}

// A tape whose program is 856 bytes (four sectors), and the one of 3DIM (21 sectors).
const Bytes kTape = test::soundCas(1000);
// The file is read again at each call, so each test gets its own copy that it may change.
Bytes longerTape() {
    return readFile(std::string(VORLIND_TEST_DATA) + "/padded-to-blocks-3DIM.CAS");
}

// Records at half of full scale (loud is false), the same level withDropouts records at.
Bytes recordingOf(const Bytes& cas) {
    return tapeRecording(programOf(cas), false);
}

// The recording with the signal gone around the middle of each of `sectors`.
Bytes withDropouts(const Bytes& cas, const std::vector<int>& sectors) {
    // Each dropout is 0.015 long and centred on the middle of one listed sector. The degraded
    // samples are then written back as a single-channel WAV at 44100 Hz.
    const TapeProgram p = programOf(cas);
    test::Degradation d;
    for (const int s : sectors) d.dropouts.emplace_back(test::sectorMiddle(p, s), 0.015);
    return test::wavFile(
        {test::degrade(test::wavSamples(tapeRecording(p, false)), 44100, d, 44100)},
        test::WavLayout{});
}

// joinPath puts in the platform's separator, so the expected output matches on any system.
std::string in(const std::string& folder, const std::string& name) {
    return joinPath(folder, name);
}

class Cas : public test::CheckerWithJournal {};

// The status is 2 because two of the three recordings are not read. The .cas file in the folder is
// left out of the count. The file that is read keeps its recording's letter case and takes ".cas",
// so "A.WAV" becomes "A.cas".
TEST_F(Cas, ReadsEachRecordingOfAFolderIntoAFolderItMakes) {
    std::filesystem::create_directory("recs");
    writeFile(in("recs", "A.WAV"), recordingOf(kTape));
    writeFile(in("recs", "b.wav"), test::wavFile({std::vector<double>(44100, 0.0)}, {}));
    writeFile(in("recs", "c.wav"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    writeFile(in("recs", "d.cas"), kTape);  // not a recording: not taken from a folder
    const std::string out = in("out", "cas");
    const Output o = run({"--cas", out, "recs"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "read " + in("recs", "A.WAV") + " -> " + in(out, "A.cas") +
                         " (1000 bytes, tape name \" \")\n" + "not read " + in("recs", "b.wav") +
                         ": no tape signal\n" + "not read " + in("recs", "c.wav") +
                         ": not a WAV recording\n" + "3 recordings: 1 file read, 2 not read\n");
    EXPECT_EQ(readFile(in(out, "A.cas")), test::casOf(programOf(kTape)));
    // Nothing else is written: no file for what was not read, no temporary file left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);
    EXPECT_EQ(o.err, "");
}

// A recording in a sound format not read here is told by its format, and what to do; one in a
// format read here that cannot be decoded says so.
TEST_F(Cas, ARecordingInAnotherFormatSaysWhichAndWhatToDo) {
    // Each file holds only the start of its format's header. That is enough to tell the format
    // apart, so FLAC, MP3 and Ogg are reported as damaged recordings of their kind, and AIFF as a
    // format not read.
    writeFile("a.aiff", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'});
    writeFile("b.flac", Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 34});
    writeFile("c.mp3", Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    writeFile("d.ogg", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0,
                             0,   0,   0,   0,   0, 0, 1, 30, 1, 'v', 'o', 'r', 'b', 'i', 's'});
    const Output o = run({"--cas", "out", "a.aiff", "b.flac", "c.mp3", "d.ogg"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "not read a.aiff: not a recording Vorlind reads (AIFF): convert it to WAV or FLAC\n"
              "not read b.flac: damaged FLAC recording (cut short)\n"
              "not read c.mp3: damaged MP3 recording (no MPEG audio frames)\n"
              "not read d.ogg: damaged Ogg Vorbis recording (its headers cannot be read)\n"
              "4 recordings: 0 files read, 4 not read\n");
}

// The output path is "." joined with the name, since "." is the OUTDIR given.
TEST_F(Cas, EveryRecordingGivingItsFilesWholeIsStatusZero) {
    writeFile("one.wav", recordingOf(kTape));
    const Output o = run({"--cas", ".", "one.wav"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out, "read one.wav -> " + in(".", "one.cas") +
                         " (1000 bytes, tape name \" \")\n1 recording: 1 file read\n");
}

// The first run refuses to overwrite: the old three bytes stay, the status is 2 and the summary
// counts "1 not written". The --force run then replaces them with the tape that was read.
TEST_F(Cas, KeepsACasThereUnlessForced) {
    writeFile("x.wav", recordingOf(kTape));
    writeFile("x.cas", Bytes{'o', 'l', 'd'});
    Output o = run({"--cas", ".", "x.wav"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "error x.wav -> " + in(".", "x.cas") +
                         ": error 58: file already exists (--force replaces it)\n"
                         "1 recording: 0 files read, 1 not written\n");
    EXPECT_EQ(readFile("x.cas"), (Bytes{'o', 'l', 'd'}));
    o = run({"--cas", ".", "--force", "x.wav"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(readFile("x.cas"), test::casOf(programOf(kTape)));
}

TEST_F(Cas, NamesTheSecondAndLaterFilesOfARecordingInOrder) {
    // Builds one WAV out of two recordings by appending the second's samples after its own 44-byte
    // header.
    Bytes both = recordingOf(kTape);
    const Bytes second = recordingOf(longerTape());
    both.insert(both.end(), second.begin() + 44, second.end());  // its samples after the first's
    // Then patches the little-endian sizes of the canonical header: bytes 40 to 43 hold the data
    // size, and bytes 4 to 7 hold the RIFF size, which is the data size plus 36.
    const auto dataBytes = static_cast<std::uint32_t>(both.size() - 44);
    // Each size is written least significant byte first, as WAV stores it.
    for (int i = 0; i < 4; ++i) {
        both[40 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dataBytes >> (8 * i));
        both[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((dataBytes + 36) >> (8 * i));
    }
    writeFile("side A.wav", both);
    const Output o = run({"--cas", "out", "side A.wav"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(readFile(in("out", "side A.cas")), test::casOf(programOf(kTape)));
    // Both tapes carry the name " ", which fileNameOf refuses. The files are therefore named after
    // the recording, the second with "-2".
    EXPECT_EQ(readFile(in("out", "side A-2.cas")), test::casOf(programOf(longerTape())));
    EXPECT_EQ(o.out, "read side A.wav -> " + in("out", "side A.cas") +
                         " (1000 bytes, tape name \" \")\n"
                         "read side A.wav -> " +
                         in("out", "side A-2.cas") +
                         " (5322 bytes, tape name \" \")\n"
                         "1 recording: 2 files read\n");
}

// --wav puts each file's name on its tape; a recording of several programs read back names each
// file after its tape, and after the recording where a tape has no usable name or shares one.
TEST_F(Cas, NamesTheFilesOfARecordingOfSeveralAfterTheirTapes) {
    // Five tapes: a plain name, an accented one, one with no TVC letters, one longer than ten
    // characters, and a repeat of the first.
    const std::vector<std::string> names{"TANK", "Bőrönd", "日本", "Gyümölcsfa-kert", "TANK"};
    std::vector<double> side;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string folder = "tapes" + std::to_string(i);
        std::filesystem::create_directory(folder);
        // Lengths of 600, 610, 620 and so on let each file read back be matched to its tape.
        writeFile(in(folder, names[i] + ".cas"), test::soundCas(600 + 10 * static_cast<int>(i)));
        // Each tape is recorded with --wav into a folder of its own. The five recordings' samples
        // are then joined into one side.
        ASSERT_EQ(run({"--wav", "wavs" + std::to_string(i), folder}).status, 0);
        const auto samples =
            test::wavSamples(readFile(in("wavs" + std::to_string(i), names[i] + ".wav")));
        side.insert(side.end(), samples.begin(), samples.end());
    }
    writeFile("side.wav", test::wavFile({side}, {}));
    const Output o = run({"--cas", "out", "side.wav"});
    EXPECT_EQ(o.status, 0) << o.out;
    // "日本" becomes "__", which is refused, so file 3 is named side-3 after its place.
    // "Gyümölcsfa-kert" is cut to ten characters. The second TANK would share a name and becomes
    // side-5.
    EXPECT_EQ(o.out, "read side.wav -> " + in("out", "TANK.cas") +
                         " (600 bytes, tape name \"TANK\")\n"
                         "read side.wav -> " +
                         in("out", "Bőrönd.cas") +
                         " (610 bytes, tape name \"B\\x15r\\x14nd\")\n"
                         "read side.wav -> " +
                         in("out", "side-3.cas") +
                         " (620 bytes, tape name \"__\")\n"
                         "read side.wav -> " +
                         in("out", "Gyümölcsfa.cas") +
                         " (630 bytes, tape name \"Gy\\x17m\\x14lcsfa\")\n"
                         "read side.wav -> " +
                         in("out", "side-5.cas") +
                         " (640 bytes, tape name \"TANK\")\n"
                         "1 recording: 5 files read\n");
    EXPECT_EQ(readFile(in("out", "Bőrönd.cas")), test::casOf(programOf(test::soundCas(610))));
}

TEST_F(Cas, WritesNoDamagedFileUnlessAskedAndThenWithZeros) {
    // Sectors 3 and 7 of 21 are lost. Without --keep-damaged nothing is written and the status is
    // 2, with --merge and --keep-damaged offered as next steps.
    writeFile("worn.wav", withDropouts(longerTape(), {3, 7}));
    Output o = run({"--cas", "out", "worn.wav"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "damaged worn.wav: sectors 3, 7 of 21 unreadable (at 0:10, 0:14)\n"
              "1 recording: 0 files read, 1 damaged\n"
              "next: read another take of the tape together with it (--merge), or keep what was "
              "read (--keep-damaged)\n");
    EXPECT_FALSE(std::filesystem::exists(in("out", "worn.cas")));
    EXPECT_FALSE(std::filesystem::exists(in("out", "worn.damaged.cas")));

    // With --keep-damaged the file is written under a ".damaged" name, and only --merge is left to
    // offer.
    o = run({"--cas", "out", "--keep-damaged", "worn.wav"});
    EXPECT_EQ(o.status, 2);
    // Named so that no later check takes it for a sound tape.
    EXPECT_EQ(o.out, "damaged worn.wav -> " + in("out", "worn.damaged.cas") +
                         ": sectors 3, 7 of 21 unreadable (at 0:10, 0:14), written with zeros in "
                         "their place\n"
                         "1 recording: 0 files read, 1 damaged\n"
                         "next: read another take of the tape together with it (--merge)\n");
    Bytes expected = test::casOf(programOf(longerTape()));
    // Sectors of 256 bytes follow the first 144 bytes, so sector s starts at 144 + (s - 1) × 256.
    // Sector 3 is zeroed at bytes 656 to 911 and sector 7 at bytes 1680 to 1935.
    for (const int s : {3, 7}) std::fill_n(expected.begin() + 144 + (s - 1) * 256, 256, 0);
    EXPECT_EQ(readFile(in("out", "worn.damaged.cas")), expected);
    EXPECT_FALSE(std::filesystem::exists(in("out", "worn.cas")));
}

// A recording that ends inside a file says where, apart from sectors it could not read.
TEST_F(Cas, SaysWhereTheRecordingEndsInsideAFile) {
    const TapeProgram p = programOf(longerTape());
    test::Degradation d;
    d.dropouts.emplace_back(test::sectorMiddle(p, 4), 0.015);
    std::vector<double> samples =
        test::degrade(test::wavSamples(tapeRecording(p, false)), 44100, d, 44100);
    // The samples are cut at the middle of sector 19. The text names sector 4 as unreadable and
    // the end on its own, while the JSON lists 19, 20 and 21 among the unreadable sectors too.
    samples.resize(static_cast<std::size_t>(test::sectorMiddle(p, 19) * 44100));
    writeFile("cut.wav", test::wavFile({samples}, {}));
    Output o = run({"--cas", "out", "cut.wav"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
              "damaged cut.wav: sector 4 of 21 unreadable (at 0:11), the recording ends in sector "
              "19 of 21 (at 0:26)");
    o = run({"--cas", "out", "--json", "cut.wav"});
    EXPECT_NE(o.out.find(R"("unreadable_sectors":[4,19,20,21],"header_block":true,)"
                         R"("recording_ends_in_sector":19,)"),
              std::string::npos)
        << o.out;
}

// Sector 11 is lost in the first two takes but read in the third. Every sector is read in at least
// one take, so the merged file is whole and is named after take1.
TEST_F(Cas, MergesTakesSectorBySectorUnderTheFirstTakesName) {
    writeFile("take1.wav", withDropouts(longerTape(), {2, 11}));
    writeFile("take2.wav", withDropouts(longerTape(), {5, 11}));
    writeFile("take3.wav", withDropouts(longerTape(), {9}));
    const Output o = run({"--cas", "out", "--merge", "take1.wav", "take2.wav", "take3.wav"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out, "read take1.wav (+2 takes) -> " + in("out", "take1.cas") +
                         " (5322 bytes, tape name \" \")\n3 recordings: 1 file read\n");
    EXPECT_EQ(readFile(in("out", "take1.cas")), test::casOf(programOf(longerTape())));
    EXPECT_FALSE(std::filesystem::exists(in("out", "take2.cas")));
}

// A program saved again under its name, at its length, is another tape: where both takes read a
// sector right and differ, nothing merged is written.
TEST_F(Cas, TakesOfTwoTapesOfOneNameAndLengthAreNotMerged) {
    Bytes changed = longerTape();
    // Sector 7 spans bytes 1680 to 1935 (144 + 6 × 256), so byte 1690 lies in it. Both takes read
    // sector 7 right, yet it differs between them.
    changed[144 + 6 * 256 + 10] ^= 0x5A;  // in sector 7
    writeFile("take1.wav", withDropouts(longerTape(), {2}));
    writeFile("take2.wav", withDropouts(changed, {5}));
    const Output o = run({"--cas", "out", "--merge", "take1.wav", "take2.wav"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "not read take1.wav (+1 take): take2.wav is not a take of the same tape: sector 7 "
              "of file 1 (tape name \" \") was read right on both and differs; nothing merged "
              "was written\n"
              "2 recordings: 0 files read, 1 not read\n");
    // Passes with no output folder or with an empty one, since nothing merged may be written.
    EXPECT_FALSE(std::filesystem::exists("out") &&
                 std::distance(std::filesystem::directory_iterator("out"), {}) > 0);
}

TEST_F(Cas, TwoRecordingsOfOneNameWriteOneFile) {
    std::filesystem::create_directories(in("a", "x"));
    std::filesystem::create_directories(in("b", "x"));
    writeFile(in("a", "t.wav"), recordingOf(kTape));
    writeFile(in("b", "t.wav"), recordingOf(kTape));
    const Output o = run({"--cas", "out", "a", "b"});
    EXPECT_EQ(o.status, 2);
    // The second t.wav would write the t.cas already written in this run. It is refused with that
    // reason rather than the --force hint.
    EXPECT_NE(o.out.find("error " + in("b", "t.wav") + " -> " + in("out", "t.cas") +
                         ": error 58: file already exists (written in this run from another "
                         "recording)\n"),
              std::string::npos)
        << o.out;
}

// On a terminal, a recording over a minute long shows how far it is read, on one line written
// over and cleared before the file's line; into a pipe, or with --json, it shows nothing.
TEST_F(Cas, ShowsHowFarALongRecordingIsReadOnATerminal) {
    std::vector<double> samples = test::wavSamples(recordingOf(kTape));
    // Sixty-one seconds of silence at 44100 samples per second push the recording past a minute,
    // the length at which progress is shown.
    samples.resize(samples.size() + 61 * 44100, 0.0);
    writeFile("long.wav", test::wavFile({samples}, {}));
    // Calls runCommand directly so that the terminal flag can be set either way.
    const auto runOn = [&](bool terminal, std::vector<std::string> args) {
        std::ostringstream out, err;
        runCommand(args, out, err, platformFileSystem(), journal, terminal);
        return out.str();
    };
    const std::string shown = runOn(true, {"--cas", "out", "long.wav"});
    const std::string line = "read long.wav -> " + in("out", "long.cas") +
                             " (1000 bytes, tape name \" \")\n1 recording: 1 file read\n";
    ASSERT_GE(shown.size(), line.size());
    // The first 19 characters are the carriage return and the 18 characters of "reading long.wav:
    // ".
    EXPECT_EQ(shown.substr(0, 19), "\rreading long.wav: ");
    EXPECT_NE(shown.find("\rreading long.wav: 50%"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - line.size()), line);
    // The last '\r' comes after the blanking spaces and the one before it comes ahead of them.
    // From there the output must be the spaces, a return and the file's line.
    const std::size_t clear = shown.rfind('\r');
    EXPECT_EQ(shown.substr(shown.rfind('\r', clear - 1)),
              "\r" + std::string(22, ' ') + "\r" + line);
    // --force is needed because the first run already wrote long.cas.
    EXPECT_EQ(runOn(false, {"--cas", "out", "--force", "long.wav"}), line);
    EXPECT_EQ(runOn(true, {"--cas", "out", "--force", "--json", "long.wav"}).find('\r'),
              std::string::npos);
}

TEST_F(Cas, AnOutdirThatCannotBeMadeStopsBeforeAnyRecordingIsRead) {
    writeFile("x.wav", recordingOf(kTape));
    writeFile("taken", Bytes{'f', 'i', 'l', 'e'});
    // A file named "taken" stands where the output folder's parent has to be, so taken/sub cannot
    // be made. Nothing is read, and only the start of the error is checked, the number after it
    // being left open.
    const Output o = run({"--cas", in("taken", "sub"), "x.wav"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(
        o.err.rfind("vorlind-check: cannot make the folder " + in("taken", "sub") + ": error ", 0),
        0u)
        << o.err;
}

// One refused command line: its case name, its arguments and the message expected on standard
// error.
struct Usage {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

class CasUsage : public test::CheckerWithJournal, public testing::WithParamInterface<Usage> {};

TEST_P(CasUsage, IsRefusedWithItsReason) {
    const Output o = run(GetParam().args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    // A usage error prints nothing to standard output and ends with the help hint on standard
    // error.
    EXPECT_EQ(o.err, "vorlind-check: " + GetParam().message + "\nTry 'vorlind-check --help'.\n");
}

const std::string kAlone =
    "--cas goes alone, with --recursive, --json, --force, --merge and --keep-damaged";

INSTANTIATE_TEST_SUITE_P(
    Cas, CasUsage,
    testing::Values(
        Usage{"no_outdir", {"--cas"}, "--cas needs an OUTDIR"},
        Usage{"merge_alone", {"--merge", "x.wav"}, "--merge and --keep-damaged go with --cas"},
        Usage{"keep_alone", {"--keep-damaged"}, "--merge and --keep-damaged go with --cas"},
        Usage{"with_wav", {"--cas", "o", "--wav", "w"}, kAlone},
        Usage{"with_repair", {"--cas", "o", "--repair"}, kAlone},
        Usage{"with_undo", {"--undo", "--cas", "o", "x"}, kAlone},
        Usage{"with_problems", {"--problems", "--cas", "o"}, kAlone},
        Usage{"loud", {"--loud", "--cas", "o"}, "--loud goes with --wav"}),
    test::CaseName{});

}  // namespace
}  // namespace vorlind::check
