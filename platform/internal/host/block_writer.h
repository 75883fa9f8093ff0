// Output of many megabytes (a saved drawing, a long route's transcript)
// written on a thread of its own: the block just filled is written while the
// next one is filled. The thread starts with the first block handed over, so
// a small output never starts it, and the writer waits for it to finish
// before it goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

class BlockWriter {
public:
    /// Writes a whole block; 0, or the errno of a failure.
    using Sink = std::function<int(const char* data, std::size_t size)>;

    /// Blocks are blockSize bytes long.
    BlockWriter(Sink sink, std::size_t blockSize);
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    /// Hands over block[0, size) to be written and gives back in block an
    /// empty one of the same size. 0, or the errno of the first failure of
    /// a block handed over before (nothing is written after a failure).
    int hand(std::unique_ptr<char[]>& block, std::size_t size);
    /// Waits until every block handed over is written: 0, or the errno of
    /// the first failure. The sink's file may be used directly afterwards.
    int wait();

private:
    void run();

    Sink sink_;
    std::size_t blockSize_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<char[]> writing_;  // the block handed over
    std::size_t writingSize_ = 0;
    bool busy_ = false;                // writing_ waits to be or is being written
    std::unique_ptr<char[]> written_;  // the block written last, to give back
    int error_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace host
