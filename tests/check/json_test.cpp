// --json read back by a JSON parser: one object a line, nothing else on standard output.
#include "json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "command.h"
#include "degrade.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

TEST(Json, OneObjectAFileThatParsesBack) {
    test::TempDir dir;
    test::writeFile("a \"quoted\" name.cas", test::brokenCas(1000));
    test::writeFile("J\xe1t\xe9k.cas", test::soundCas(300));
    test::writeFile("short.cas", {1, 2, 3});
    std::ostringstream out, err;
    const int status = runCommand({"--json", ".", "gone.cas"}, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(err.str().empty());

    std::vector<nlohmann::json> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 4u);

    EXPECT_EQ(rows[0]["path"], "./a \"quoted\" name.cas");
    EXPECT_EQ(rows[0]["state"], "repair");
    EXPECT_EQ(rows[0]["reason"], "both");
    EXPECT_EQ(rows[0]["length"], 1000);
    EXPECT_EQ(rows[0]["before"], (nlohmann::json{{"blocks", 1}, {"last", 1}, {"program", 1}}));
    EXPECT_EQ(rows[0]["after"], (nlohmann::json{{"blocks", 7}, {"last", 104}, {"program", 856}}));
    EXPECT_FALSE(rows[0].contains("error"));

    // A name that is not UTF-8 is shown as the window shows it.
    EXPECT_EQ(rows[1]["path"], "./Játék.cas");
    EXPECT_EQ(rows[1]["state"], "sound");
    EXPECT_TRUE(rows[1]["reason"].is_null());
    EXPECT_TRUE(rows[1]["after"].is_null());

    EXPECT_EQ(rows[2]["state"], "too-short");
    EXPECT_EQ(rows[2]["length"], 3);

    EXPECT_EQ(rows[3]["path"], "gone.cas");
    EXPECT_EQ(rows[3]["state"], "error");
    EXPECT_EQ(rows[3]["error"], 53);
    EXPECT_TRUE(rows[3]["length"].is_null());
}

// Two names that read alike: the one that is not text carries its exact bytes, which open it and
// not the other; a file too short for a field has null there.
TEST(Json, ANameThatIsNotTextCarriesItsBytes) {
    test::TempDir dir;
    test::writeFile("x\xe1.cas", test::brokenCas(1000));
    test::writeFile("x\xc3\xa1.cas", test::soundCas(1000));
    test::writeFile("short.cas", test::Bytes(100, 0));
    std::ostringstream out, err;
    runCommand({"--json", "."}, out, err);
    std::vector<nlohmann::json> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]["path"], "./xá.cas");
    EXPECT_EQ(rows[2]["path"], "./xá.cas");
    const auto& notText = rows[1].contains("path_base64") ? rows[1] : rows[2];
    const auto& text = rows[1].contains("path_base64") ? rows[2] : rows[1];
    EXPECT_FALSE(text.contains("path_base64"));
    EXPECT_EQ(notText["state"], "repair");
    const auto bytes = fromBase64(notText["path_base64"].get<std::string>());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(test::readFile(*bytes), test::brokenCas(1000));
    EXPECT_EQ(rows[0]["before"],
              (nlohmann::json{{"blocks", 0}, {"last", 0}, {"program", nullptr}}));
}

// --cas --json: one object a tape file (or a recording with none), its tape name, sectors and
// what was wrong, and no summary line.
TEST(Json, ReadingRecordingsOneObjectAFile) {
    test::TempDir dir;
    const TapeProgram p = std::get<TapeProgram>(tapeProgram(test::soundCas(1000)));
    test::writeFile("good.wav", tapeRecording(p, false));
    test::Degradation worn;
    worn.dropouts.emplace_back(test::sectorMiddle(p, 2), 0.015);
    test::writeFile(
        "worn.wav",
        test::wavFile(
            {test::degrade(test::wavSamples(tapeRecording(p, false)), 44100, worn, 44100)}, {}));
    test::writeFile("quiet.wav", test::wavFile({std::vector<double>(8000, 0.0)}, {}));
    std::ostringstream out, err;
    EXPECT_EQ(runCommand({"--cas", "out", "--json", "."}, out, err), 2);
    std::vector<nlohmann::json> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (nlohmann::json{{"recording", "./good.wav"},
                                       {"state", "read"},
                                       {"cas", joinPath("out", "good.cas")},
                                       {"bytes", 1000},
                                       {"tape_name", " "},
                                       {"program_length", 856},
                                       {"sectors", 4},
                                       {"unreadable_sectors", nlohmann::json::array()},
                                       {"header_block", true}}));
    EXPECT_EQ(rows[1], (nlohmann::json{{"recording", "./quiet.wav"},
                                       {"state", "not-read"},
                                       {"reason", "no tape signal"}}));
    EXPECT_EQ(rows[2]["state"], "damaged");
    EXPECT_EQ(rows[2]["cas"], nullptr);
    EXPECT_EQ(rows[2]["unreadable_sectors"], (nlohmann::json{2}));
    EXPECT_EQ(rows[2]["damage"], "sector 2 of 4 unreadable (at 0:09)");
}

// Takes merged are one object a file, named after the first take, with their count; a recording
// whose name is not text carries its bytes, and so does the CAS file named after it.
TEST(Json, ReadingTakesAndNamesThatAreNotText) {
    test::TempDir dir;
    const TapeProgram p = std::get<TapeProgram>(tapeProgram(test::soundCas(600)));
    test::writeFile("a.wav", tapeRecording(p, false));
    test::writeFile("b\xff.wav", tapeRecording(p, false));
    std::ostringstream out, err;
    EXPECT_EQ(runCommand({"--cas", "out", "--json", "--merge", "a.wav", "b\xff.wav"}, out, err), 0);
    nlohmann::json row = nlohmann::json::parse(out.str());
    EXPECT_EQ(row["recording"], "a.wav");
    EXPECT_EQ(row["takes"], 2);
    EXPECT_EQ(row["state"], "read");
    out.str("");
    EXPECT_EQ(runCommand({"--cas", "out", "--json", "b\xff.wav"}, out, err), 0);
    row = nlohmann::json::parse(out.str());
    EXPECT_EQ(row["recording_base64"], toBase64("b\xff.wav"));
    EXPECT_EQ(row["cas_base64"], toBase64("out/b\xff.cas"));
    EXPECT_FALSE(row.contains("takes"));
}

}  // namespace
}  // namespace vorlind::check
