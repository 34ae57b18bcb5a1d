#pragma once

#include <memory>

// kwsim's lines, one a frame, written to standard output in the order of the
// frames. Where the platform has threads and the machine the cores for them
// (line_output_threads.cpp), copies of the world are written out by worker
// threads while the world runs on; elsewhere (line_output_direct.cpp) each
// line is written as its frame ends. The bytes are the same either way.
class LineOutput {
public:
    // The worker threads left to the cores: one for each core past two, at most
    // six, and none (each line written as its frame ends) below three.
    static constexpr int byTheCores = -1;
    static constexpr int mostWorkers = 64;

    // With `workers` from 0 to mostWorkers, that many where the platform has
    // threads (0: each line written as its frame ends), whatever the cores; the
    // browser's build writes each line as its frame ends, whatever it is asked.
    explicit LineOutput(int workers = byTheCores);
    ~LineOutput();
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // The line of the world as it is now, after `frame`.
    void frame(long long frame, float dt, bool levelComplete, bool gameOver);
    // Everything written: false when a write failed.
    bool finish();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
