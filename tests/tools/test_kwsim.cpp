// The kwsim binary as a user meets it: exit status, standard output and error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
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

// Runs kwsim with ARGS and SCRIPT on its standard input.
KwsimRun kwsim(const std::string& args, const std::string& script) {
    const TempFolder folder;
    // An ASSERT would not compile here, since it returns without a value and this function must
    // return one.
    EXPECT_TRUE(folder.ok()) << "no temporary folder in " << ::testing::TempDir();
    const std::string in = folder.file("in.txt"), out = folder.file("out.txt"), err = folder.file("err.txt");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(in, std::ios::binary) << script;
    const std::string cmd = std::string(KWSIM_PATH) + " " + args + " < " + in + " > " + out + " 2> " + err;
    const int raw = std::system(cmd.c_str());
    // Both files are read into the result before folder goes out of scope and deletes them.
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
        // The first case has two good frames before its bad line, so an empty output shows that no
        // frame is printed until the whole script is accepted.
        EXPECT_EQ(r.out, "") << c.script;
        EXPECT_EQ(r.err, c.message);
    }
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
