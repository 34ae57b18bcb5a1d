// The kwsim binary as a user meets it: exit status, standard output and error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace {

// status is the exit code, or -1 when the command did not exit normally.
struct KwsimRun {
    int status;
    std::string out, err;
};

// Returns the whole file, or an empty string when it cannot be opened.
std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A folder of its own for one run's files, removed with them however the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "kwsim_test_XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it is given the string's own buffer.
        // On failure path_ stays empty, which ok() reports and the destructor checks before it
        // removes anything.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs kwsim with ARGS and SCRIPT on its standard input, and ENVIRONMENT's
// NAME=VALUE words added to its environment.
KwsimRun kwsim(const std::string& args, const std::string& script, const std::string& environment = "") {
    const TempFolder folder;
    EXPECT_TRUE(folder.ok()) << "no temporary folder in " << ::testing::TempDir();
    const std::string in = folder.file("in.txt"), out = folder.file("out.txt"), err = folder.file("err.txt");
    std::ofstream(in, std::ios::binary) << script;
    const std::string cmd = (environment.empty() ? "" : "env " + environment + " ") + KWSIM_PATH + " " + args +
                            " < " + in + " > " + out + " 2> " + err;
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

}  // namespace

TEST(Kwsim, AMalformedScriptPrintsNothingAndExitsWithTwo) {
    struct Case { const char* script; const char* message; };
    const Case cases[] = {
        {"frame 1\nframe 1\nbogus\n", "kwsim: line 3: unknown instruction 'bogus'\n"},
        {"frame 1 jump\n", "kwsim: line 1: unknown key 'jump'\n"},
        {"repeat 2\n", "kwsim: line 1: missing tick count\n"},
        {"frame ten\n", "kwsim: line 1: tick count 'ten' is not an integer\n"},
        {"repeat 0 5\n", "kwsim: line 1: frame count '0' must be at least 1\n"},
        {"frame 1\nfrequency 60\n", "kwsim: line 2: frequency after the first frame\n"},
        {"frequency 60\nfrequency 60\n", "kwsim: line 2: frequency given twice\n"},
    };
    for (const Case& c : cases) {
        const KwsimRun r = kwsim("", c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.out, "") << c.script;
        EXPECT_EQ(r.err, c.message);
    }
    // The same scripts as ghosts are refused in the same words, before the race runs.
    const TempFolder folder;
    const std::string ghost = folder.file("ghost.replay");
    for (const Case& c : cases) {
        std::ofstream(ghost, std::ios::binary) << c.script;
        const KwsimRun r = kwsim("--ghost " + ghost, "frequency 60\nframe 1\n");
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.out, "") << c.script;
        EXPECT_EQ(r.err, "kwsim: cannot race the ghost '" + ghost + "': " + std::string(c.message).substr(7));
    }
    std::ofstream(ghost, std::ios::binary) << "# no frame\n";
    const KwsimRun empty = kwsim("--ghost " + ghost, "frequency 60\nframe 1\n");
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "kwsim: cannot race the ghost '" + ghost +
                             "': it holds no frame to race (the file is empty, or holds comments alone)\n");
    EXPECT_EQ(kwsim("--ghost " + ghost + " --final", "").status, 2);
}

TEST(Kwsim, AnUnreadableScriptOrABadOptionExitsWithTwo) {
    KwsimRun r = kwsim("/nonexistent/replay", "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind from position 0 can match only at the very start; what follows the file name is left
    // open.
    EXPECT_EQ(r.err.rfind("kwsim: cannot read '/nonexistent/replay'", 0), 0u) << r.err;
    r = kwsim("--frobnicate", "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: kwsim"), std::string::npos);
}

TEST(Kwsim, PrintsOneLinePerFrameOrOnlyTheLastWithFinal) {
    KwsimRun all = kwsim("", "frequency 100\nrepeat 3 1 right\n");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 3);
    EXPECT_EQ(all.out.rfind("{\"frame\":1,\"dt\":0.01,\"scrollX\":0,\"playerFireTimer\":0.01,\"spawnRuleDone\":\"10000000\","
                            "\"levelComplete\":false,\"gameOver\":false,\"player\":{\"x\":-4.723,",
                            0),
              0u)
        << all.out.substr(0, 200);
    // The search starts at size() - 2 to step over the final newline. In "a\nb\n" it starts at 2,
    // finds the newline at 1 and leaves "b\n".
    const std::string lastLine = all.out.substr(all.out.rfind('\n', all.out.size() - 2) + 1);
    KwsimRun last = kwsim("--final -", "frequency 100\nrepeat 3 1 right\n");
    ASSERT_EQ(last.status, 0);
    EXPECT_EQ(last.out, lastLine);
    EXPECT_EQ(kwsim("--final", "# nothing\n").out, "");
}

TEST(Kwsim, NonFiniteFloatsArePrintedAsStrings) {
    // A step of 2^63 - 1 ticks at one tick per second: the fall of a*dt^2/2 overflows.
    KwsimRun r = kwsim("--final", "frequency 1\nframe 9223372036854775807 right\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"dt\":9.223372e+18"), std::string::npos) << r.out.substr(0, 200);
    // x grows linearly, about 2.7 * 9.22e18, and stays finite. dt squared is already about 8.5e37,
    // close to the largest float of about 3.4e38, so the fall leaves the range. Infinity is quoted
    // because JSON has no number for it.
    EXPECT_NE(r.out.find("\"player\":{\"x\":2.4903105e+19,\"y\":\"-inf\""), std::string::npos) << r.out.substr(0, 400);
}

TEST(Kwsim, ARecordingCutOffInItsLastLineIsShortenedWithANote) {
    // A crash while writing the third line: two frames play, and kwsim says so.
    const KwsimRun r = kwsim("--final", "frequency 60\nframe 1 right\nframe 1 right\nframe 1 ri");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("{\"frame\":2,", 0), 0u) << r.out.substr(0, 80);
    EXPECT_EQ(r.err, "kwsim: line 4: an unfinished last line, left out\n");
    // A whole last line without its newline is no note.
    EXPECT_EQ(kwsim("--final", "frequency 60\nframe 1 right").err, "");
}

namespace {

std::string replayFile(const char* name) { return std::string(REPLAY_DIR) + "/" + name; }

// A line of kwsim --ghost: the place, the player's time and the ghost's ("-":
// none, as NaN) and the difference.
struct DifferenceLine {
    std::string place;
    float x = 0;
    double player = 0, ghost = 0, difference = 0;
};

std::vector<DifferenceLine> differenceLines(const std::string& out) {
    std::vector<DifferenceLine> lines;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        DifferenceLine l;
        std::string word, player, ghost, difference;
        words >> l.place;
        if (l.place == "platform") {
            std::string number, x;
            words >> number >> word >> x;  // "1 x -0.19999969"
            l.place += " " + number;
            l.x = std::strtof(x.c_str(), nullptr);
        }
        words >> word >> player >> word >> ghost >> difference;
        const auto number = [](const std::string& w) { return w == "-" ? NAN : std::strtod(w.c_str(), nullptr); };
        l.player = number(player), l.ghost = number(ghost), l.difference = number(difference);
        lines.push_back(l);
    }
    return lines;
}

// What the per-frame lines say of a frame: enough to find the splits.
struct FrameLine {
    long long frame;
    float dt, x;
    bool alive, levelComplete, gameOver;
};

std::vector<FrameLine> frameLines(const std::string& out) {
    std::vector<FrameLine> frames;
    std::istringstream in(out);
    const auto after = [](const std::string& line, const char* key) { return line.c_str() + line.find(key) + std::strlen(key); };
    for (std::string line; std::getline(in, line);)
        frames.push_back({std::strtoll(after(line, "{\"frame\":"), nullptr, 10), std::strtof(after(line, "\"dt\":"), nullptr),
                          std::strtof(after(line, "\"player\":{\"x\":"), nullptr), line.find("\"alive\":true") != line.npos,
                          line.find("\"levelComplete\":true") != line.npos, line.find("\"gameOver\":true") != line.npos});
    return frames;
}

}  // namespace

// Raced against itself, a run is level with its ghost at every place it passes:
// the winning runs, and a death before the first platform (no place passed).
TEST(Kwsim, ARecordingRacedAgainstItselfIsLevelEverywhere) {
    for (const char* name : {"win.replay", "ghosts/win_144fps.replay", "critter_touch.replay"}) {
        const std::string path = replayFile(name);
        const KwsimRun r = kwsim("--ghost " + path + " " + path, "");
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const std::vector<DifferenceLine> lines = differenceLines(r.out);
        ASSERT_EQ(lines.size(), 17u) << name;
        EXPECT_EQ(lines.back().place, "end");
        for (const DifferenceLine& l : lines) {
            EXPECT_EQ(std::isnan(l.player), std::isnan(l.ghost)) << name << " " << l.place;
            if (!std::isnan(l.player)) {
                EXPECT_EQ(l.difference, 0) << name << " " << l.place;
            }
        }
        EXPECT_EQ(std::isnan(lines.back().player), std::string(name) == "critter_touch.replay") << name;
    }
}

// Two winning runs of one world at 60 and at 144 frames a second: at each
// platform and at the end, the difference is that of their world times there,
// as their own per-frame lines give them (the first frame past the platform's
// centre alive, the first of Level Complete alive; frame n of a run at F
// frames a second, one tick a frame, is n / F seconds into it). A ghost that
// dies has no time past its death.
TEST(Kwsim, TheDifferencesAreThoseOfTheWorldsTimesAtEachPlace) {
    const std::string slow = replayFile("win.replay"), fast = replayFile("ghosts/win_144fps.replay");
    const KwsimRun raced = kwsim("--ghost " + slow + " " + fast, "");
    ASSERT_EQ(raced.status, 0) << raced.err;
    const std::vector<DifferenceLine> lines = differenceLines(raced.out);
    ASSERT_EQ(lines.size(), 17u);
    std::vector<double> times[2];  // of the ghost (60) and the player (144) at each place
    const int rates[2] = {60, 144};
    for (int run = 0; run < 2; ++run) {
        const KwsimRun r = kwsim(run == 0 ? slow : fast, "");
        ASSERT_EQ(r.status, 0);
        const std::vector<FrameLine> frames = frameLines(r.out);
        for (const DifferenceLine& l : lines) {
            long long at = 0;
            for (const FrameLine& f : frames) {
                ASSERT_EQ(f.dt, float(1.0 / rates[run])) << "frame " << f.frame << " is not one tick";
                if (l.place == "end" ? f.levelComplete && !f.gameOver : f.alive && f.x > l.x) {
                    at = f.frame;
                    break;
                }
            }
            ASSERT_GT(at, 0) << l.place << " is never passed at " << rates[run];
            times[run].push_back(double(at) / rates[run]);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const DifferenceLine& l = lines[i];
        EXPECT_NEAR(l.ghost, times[0][i], 0.5e-6) << l.place;
        EXPECT_NEAR(l.player, times[1][i], 0.5e-6) << l.place;
        EXPECT_NEAR(l.difference, times[1][i] - times[0][i], 0.5e-6) << l.place;
    }
    EXPECT_LT(lines.back().difference, 0) << "the run at 144 frames a second is the faster";

    // Walking and jumping all the way, the ghost passes the first platform, then dies.
    const TempFolder folder;
    const std::string dies = folder.file("dies.replay");
    std::ofstream(dies) << "frequency 60\nrepeat 300 1 right space\n";
    const std::vector<DifferenceLine> against = differenceLines(kwsim("--ghost " + dies + " " + slow, "").out);
    ASSERT_EQ(against.size(), 17u);
    EXPECT_EQ(against[0].difference, 0) << "both jump onto the first platform alike";
    for (std::size_t i = 1; i < against.size(); ++i) {
        EXPECT_FALSE(std::isnan(against[i].player)) << against[i].place;
        EXPECT_TRUE(std::isnan(against[i].ghost) && std::isnan(against[i].difference)) << against[i].place;
    }
}

namespace {

// Where two outputs first differ: the line, and the byte in it.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    const std::size_t at = std::size_t(std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
                                       expected.begin());
    const auto line = std::count(expected.begin(), expected.begin() + std::ptrdiff_t(at), '\n');
    const std::size_t lineStart = line == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
    return "line " + std::to_string(line + 1) + ", byte " + std::to_string(at - lineStart + 1) + " (" +
           std::to_string(expected.size()) + " bytes expected, " + std::to_string(actual.size()) + " written)";
}

}  // namespace

// Each way of writing the lines, asked for whatever the cores (on CI's two
// kwsim writes each line as its frame ends, on eight cores with six worker
// threads), gives the golden bytes of the longest golden replay: as the
// frames end, with one worker, and with four, whose batches (six here) may be
// done out of order and must be written in order. --final too.
TEST(Kwsim, EveryLineWriterWritesTheGoldenBytes) {
    const std::string expected = slurp(replayFile("win.expected.jsonl"));
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 1000) << "the winning run's lines";
    const std::string lastLine = expected.substr(expected.rfind('\n', expected.size() - 2) + 1);
    for (const char* workers : {"0", "1", "4"}) {
        const std::string environment = std::string("KWSIM_WORKERS=") + workers;
        const KwsimRun all = kwsim(replayFile("win.replay"), "", environment);
        ASSERT_EQ(all.status, 0) << environment << ": " << all.err;
        EXPECT_TRUE(all.out == expected) << environment << ": the first difference at " << firstDifference(expected, all.out);
        const KwsimRun last = kwsim("--final " + replayFile("win.replay"), "", environment);
        EXPECT_EQ(last.status, 0) << environment << ": " << last.err;
        EXPECT_EQ(last.out, lastLine) << environment;
    }
}

TEST(Kwsim, AWorkerCountOutOfRangeOrNotANumberIsRefused) {
    for (const char* value : {"", "x", "-1", "+1", " 4", "4x", "65", "99999999999999999999"}) {
        const KwsimRun r = kwsim("", "frame 1\n", std::string("'KWSIM_WORKERS=") + value + "'");
        EXPECT_EQ(r.status, 2) << "'" << value << "'";
        EXPECT_EQ(r.out, "") << "'" << value << "'";
        EXPECT_EQ(r.err, std::string("kwsim: KWSIM_WORKERS is '") + value + "', not a number of threads from 0 to 64\n");
    }
    const KwsimRun most = kwsim("", "frame 1\n", "KWSIM_WORKERS=64");
    EXPECT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(std::count(most.out.begin(), most.out.end(), '\n'), 1);
}
