#include "host/block_writer.h"

#include <utility>

namespace host {

BlockWriter::BlockWriter(Sink sink, std::size_t blockSize)
    : sink_(std::move(sink)), blockSize_(blockSize) {}

BlockWriter::~BlockWriter() {
    if (!thread_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

int BlockWriter::hand(std::unique_ptr<char[]>& block, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (error_ != 0) return error_;
    std::unique_ptr<char[]> empty = std::move(written_);
    if (!empty) empty = std::make_unique_for_overwrite<char[]>(blockSize_);
    writing_ = std::move(block);
    writingSize_ = size;
    block = std::move(empty);
    busy_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    lock.unlock();
    changed_.notify_all();
    return 0;
}

int BlockWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return error_;
}

void BlockWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stop_; });
        if (!busy_) return;  // stopped with nothing left
        const char* data = writing_.get();
        const std::size_t size = writingSize_;
        lock.unlock();
        const int error = sink_(data, size);
        lock.lock();
        if (error_ == 0) error_ = error;
        written_ = std::move(writing_);
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace host
