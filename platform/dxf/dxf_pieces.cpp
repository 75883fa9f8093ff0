// Pieces of a file formatted on helper threads.
#include "dxf_pieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace host::dxfw {

namespace {

/// One run of pieces: the slots they are formatted into, and the helpers.
class PieceRun {
public:
    using MakeFormatter = std::function<std::unique_ptr<PieceFormatter>()>;
    using Emit = std::function<void(std::span<const Piece* const>)>;

    PieceRun(std::size_t count, std::size_t per, unsigned helpers, const MakeFormatter& make,
             const Emit& emit)
        : count_(count),
          per_(per),
          pieces_((count + per - 1) / per),
          slots_(2 * (std::size_t{helpers} + 1)),  // piece k in k % size
          make_(make),
          emit_(emit) {}

    void run(unsigned helpers) {
        // The helpers stop (after the piece they are at) and are joined
        // however this ends.
        struct Helpers {
            PieceRun& run;
            std::vector<std::thread> threads;
            ~Helpers() {
                run.halt();
                for (auto& t : threads) t.join();
            }
        } running{*this, {}};
        try {
            for (unsigned i = 0; i < helpers; ++i) running.threads.emplace_back([this] { help(); });
        } catch (const std::system_error&) {
            // Fewer threads (or none): this one formats the rest.
        }
        const std::unique_ptr<PieceFormatter> self = make_();
        for (std::size_t k = 0; k < pieces_;) k += emitReady(k, waitForReady(k, *self));
    }

private:
    struct Slot {
        Piece piece;
        std::exception_ptr error;
        bool ready = false;
    };
    Slot& slot(std::size_t k) { return slots_[k % slots_.size()]; }

    /// Whether a piece may be started: there is one left and a free slot.
    bool room() const { return !stop_ && next_ < pieces_ && next_ < written_ + slots_.size(); }

    void halt() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        freeCv_.notify_all();
    }

    /// Formats piece k into its slot; a failure is kept there.
    void formatPiece(PieceFormatter& f, std::size_t k) {
        Slot& s = slot(k);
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
            f.format(k * per_, std::min(count_, (k + 1) * per_), p);
        } catch (...) {
            s.error = std::current_exception();
        }
        std::lock_guard lock(m_);
        s.ready = true;
        if (s.error) stop_ = true;
    }

    /// A helper thread: formats the next piece while there is room.
    void help() {
        std::unique_ptr<PieceFormatter> f;
        try {
            f = make_();
        } catch (...) {
            return;  // the others do without this one
        }
        std::unique_lock lock(m_);
        for (;;) {
            ++idle_;
            freeCv_.wait(lock, [&] { return room() || stop_ || next_ >= pieces_; });
            --idle_;
            if (!room()) return;
            const std::size_t k = next_++;
            lock.unlock();
            formatPiece(*f, k);
            readyCv_.notify_one();
            lock.lock();
        }
    }

    /// Waits for piece k, formatting pieces here rather than waiting while
    /// there is room; returns how many pieces from k on are ready.
    std::size_t waitForReady(std::size_t k, PieceFormatter& self) {
        std::unique_lock lock(m_);
        while (!slot(k).ready) {
            if (room()) {
                const std::size_t j = next_++;
                lock.unlock();
                formatPiece(self, j);
                lock.lock();
            } else {
                readyCv_.wait(lock);
            }
        }
        std::size_t ready = 0;
        while (k + ready < pieces_ && ready < slots_.size() && slot(k + ready).ready) ++ready;
        return ready;
    }

    /// The ready pieces from k on go out together, up to one that failed,
    /// whose failure is thrown then. Frees their slots; returns how many
    /// went out.
    std::size_t emitReady(std::size_t k, std::size_t readyCount) {
        ready_.clear();
        std::exception_ptr error;
        std::size_t done = 0;
        for (; done < readyCount; ++done) {
            const Slot& q = slot(k + done);
            if (q.error) {
                error = q.error;
                break;
            }
            ready_.push_back(&q.piece);
        }
        emit_(ready_);
        if (error) std::rethrow_exception(error);
        bool wake = false;
        {
            std::lock_guard lock(m_);
            for (std::size_t i = 0; i < done; ++i) slot(k + i).ready = false;
            written_ += done;
            // Waiting helpers go on once half the slots are free, each for a
            // run of pieces: a wake for every piece costs more.
            wake = idle_ > 0 && written_ + slots_.size() - next_ >= slots_.size() / 2;
        }
        if (wake) freeCv_.notify_all();
        return done;
    }

    const std::size_t count_, per_, pieces_;
    std::vector<Slot> slots_;
    const MakeFormatter& make_;
    const Emit& emit_;
    std::vector<const Piece*> ready_;
    std::mutex m_;
    std::condition_variable readyCv_, freeCv_;
    std::size_t next_ = 0, written_ = 0;  // the next piece to format, pieces written
    std::size_t idle_ = 0;                // helpers waiting for room
    bool stop_ = false;
};

}  // namespace

void formatInPieces(std::size_t count, std::size_t per, unsigned helpers,
                    const std::function<std::unique_ptr<PieceFormatter>()>& makeFormatter,
                    const std::function<void(std::span<const Piece* const>)>& emit) {
    PieceRun(count, per, helpers, makeFormatter, emit).run(helpers);
}

}  // namespace host::dxfw
