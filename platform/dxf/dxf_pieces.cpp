// Pieces of a file formatted on helper threads.
#include "dxf_pieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace host::dxfw {

void formatInPieces(std::size_t count, std::size_t per, unsigned helpers,
                    const std::function<std::unique_ptr<PieceFormatter>()>& makeFormatter,
                    const std::function<void(std::span<const Piece* const>)>& emit) {
    struct Slot {
        Piece piece;
        std::exception_ptr error;
        bool ready = false;
    };
    const std::size_t pieces = (count + per - 1) / per;
    std::vector<Slot> slots(2 * (std::size_t{helpers} + 1));  // piece k in k % size
    std::mutex m;
    std::condition_variable readyCv, freeCv;
    std::size_t next = 0, written = 0;  // the next piece to format, pieces written
    std::size_t idle = 0;               // helpers waiting for room
    bool stop = false;
    const auto room = [&] { return !stop && next < pieces && next < written + slots.size(); };
    const auto formatPiece = [&](PieceFormatter& f, std::size_t k) {
        Slot& s = slots[k % slots.size()];
        Piece& p = s.piece;
        p.text.clear();
        p.leftOut.clear();
        p.leftOutObjects.clear();
        s.error = nullptr;
        try {
            // Room for a piece at once: growing the text a step at a time
            // would touch each smaller copy as well (a reserve costs nothing
            // until written).
            constexpr std::size_t kRoom = std::size_t{1} << 18;
            if (p.text.capacity() < kRoom) p.text.reserve(kRoom);
            f.format(k * per, std::min(count, (k + 1) * per), p);
        } catch (...) {
            s.error = std::current_exception();
        }
        std::lock_guard lock(m);
        s.ready = true;
        if (s.error) stop = true;
    };
    const auto help = [&] {
        std::unique_ptr<PieceFormatter> f;
        try {
            f = makeFormatter();
        } catch (...) {
            return;  // the others do without this one
        }
        std::unique_lock lock(m);
        for (;;) {
            ++idle;
            freeCv.wait(lock, [&] { return room() || stop || next >= pieces; });
            --idle;
            if (!room()) return;
            const std::size_t k = next++;
            lock.unlock();
            formatPiece(*f, k);
            readyCv.notify_one();
            lock.lock();
        }
    };
    // The helpers stop (after the piece they are at) and are joined however
    // this ends.
    struct Helpers {
        std::function<void()> halt;
        std::vector<std::thread> threads;
        ~Helpers() {
            halt();
            for (auto& t : threads) t.join();
        }
    } running{[&] {
                  {
                      std::lock_guard lock(m);
                      stop = true;
                  }
                  freeCv.notify_all();
              },
              {}};
    try {
        for (unsigned i = 0; i < helpers; ++i) running.threads.emplace_back(help);
    } catch (const std::system_error&) {
        // Fewer threads (or none): this one formats the rest.
    }
    const std::unique_ptr<PieceFormatter> self = makeFormatter();
    std::vector<const Piece*> ready;
    ready.reserve(slots.size());
    for (std::size_t k = 0; k < pieces;) {
        Slot& s = slots[k % slots.size()];
        std::size_t readyCount = 0;  // pieces from k on that are ready
        {
            std::unique_lock lock(m);
            while (!s.ready) {
                if (room()) {
                    // Rather than wait, format the next piece here.
                    const std::size_t j = next++;
                    lock.unlock();
                    formatPiece(*self, j);
                    lock.lock();
                } else {
                    readyCv.wait(lock);
                }
            }
            while (k + readyCount < pieces && readyCount < slots.size() &&
                   slots[(k + readyCount) % slots.size()].ready)
                ++readyCount;
        }
        // The ready pieces go out together, up to one that failed.
        ready.clear();
        std::exception_ptr error;
        std::size_t done = 0;
        for (; done < readyCount; ++done) {
            const Slot& q = slots[(k + done) % slots.size()];
            if (q.error) {
                error = q.error;
                break;
            }
            ready.push_back(&q.piece);
        }
        emit(ready);
        if (error) std::rethrow_exception(error);
        bool wake = false;
        {
            std::lock_guard lock(m);
            for (std::size_t i = 0; i < done; ++i) slots[(k + i) % slots.size()].ready = false;
            k += done;
            written += done;
            // Waiting helpers go on once half the slots are free, each for a
            // run of pieces: a wake for every piece costs more.
            wake = idle > 0 && written + slots.size() - next >= slots.size() / 2;
        }
        if (wake) freeCv.notify_all();
    }
}

}  // namespace host::dxfw
