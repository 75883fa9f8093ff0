// What the command line shows: buffered in between, handed on whenever a
// person is asked for a line and when the host ends; kept in memory only
// when asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "achost/host.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

/// A stream buffer that holds what is written until it is flushed, like a
/// terminal's; `shown` is what a person could see.
class HeldBuf : public std::stringbuf {
public:
    std::string shown;
    int flushes = 0;
    int writes = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        ++writes;
        return std::stringbuf::xsputn(s, n);
    }
    int sync() override {
        ++flushes;
        shown += str();
        str("");
        return 0;
    }
};

/// Lines answered by a person (or by a script), recording what was shown
/// each time a line was asked for.
class WatchingInput : public host::UserInput {
public:
    WatchingInput(std::vector<std::string> lines, bool person, const HeldBuf& buf)
        : lines_(std::move(lines)), person_(person), buf_(buf) {}
    std::optional<std::string> nextLine() override {
        shownWhenAsked.push_back(buf_.shown);
        if (next_ == lines_.size()) return std::nullopt;
        return lines_[next_++];
    }
    std::string where() const override { return "watching input"; }
    bool interactive() const override { return person_; }
    std::vector<std::string> shownWhenAsked;

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool person_;
    const HeldBuf& buf_;
};

struct Shown {
    std::vector<std::string> shownWhenAsked;
    std::string shownAtEnd;
    int flushes = 0;
    int writes = 0;
    std::string transcript;
    std::vector<std::string> journal;
};

/// A host's options with its output going to out.
host::Host::Options optionsTo(std::ostream& out, bool keep) {
    host::Host::Options options;
    options.programPath = (fs::temp_directory_path() / "acad.exe").string();
    options.out = &out;
    options.keepTranscript = keep;
    options.keepJournal = keep;
    return options;
}

Shown runHost(bool person, bool keep, const std::string& journalPath = {},
              std::vector<std::string> lines = {"LINE", "0,0", "10,0", ""},
              const std::string& logPath = {}) {
    HeldBuf buf;
    std::ostream out(&buf);
    host::Host::Options options = optionsTo(out, keep);
    options.journalPath = journalPath;
    options.logPath = logPath;
    auto input = std::make_unique<WatchingInput>(std::move(lines), person, buf);
    WatchingInput* watch = input.get();
    Shown r;
    {
        host::Host h(std::move(input), options);
        h.run();
        h.issueCommand({"LINE", ads_point{0, 0, 0}, ads_point{5, 5, 0}, ""});
        r.shownWhenAsked = watch->shownWhenAsked;
        r.transcript = h.transcript();
        r.journal = h.journal();
    }
    r.shownAtEnd = buf.shown;
    r.flushes = buf.flushes;
    r.writes = buf.writes;
    return r;
}

TEST(HostOutput, PromptsReachAPersonBeforeEachLineIsAsked) {
    const Shown r = runHost(true, true);
    ASSERT_EQ(r.shownWhenAsked.size(), 5u);
    EXPECT_EQ(r.shownWhenAsked[0], "Command: ");
    EXPECT_NE(r.shownWhenAsked[1].find("Specify first point:"), std::string::npos)
        << r.shownWhenAsked[1];
    EXPECT_NE(r.shownWhenAsked[2].find("Specify next point"), std::string::npos)
        << r.shownWhenAsked[2];
    // Everything shown before is still there, in order.
    for (std::size_t i = 1; i < r.shownWhenAsked.size(); ++i)
        EXPECT_EQ(r.shownWhenAsked[i].rfind(r.shownWhenAsked[i - 1], 0), 0u) << i;
    EXPECT_EQ(r.shownAtEnd, r.transcript);
}

TEST(HostOutput, AScriptRunIsWrittenOutInBlocksAndFlushedAtTheEnd) {
    const Shown r = runHost(false, true);
    for (const auto& shown : r.shownWhenAsked) EXPECT_EQ(shown, "");
    EXPECT_EQ(r.flushes, 1);
    EXPECT_EQ(r.shownAtEnd, r.transcript);
    EXPECT_NE(r.shownAtEnd.find("Specify next point"), std::string::npos) << r.shownAtEnd;
}

TEST(HostOutput, ALongScriptReachesTheStreamAndTheLogWholeInLargeBlocks) {
    testing_support::TempDir dir;
    const std::string log = (dir.path() / "run.log").string();
    std::vector<std::string> lines{"LINE"};
    for (int i = 0; i < 8000; ++i) lines.push_back(std::to_string(i) + "," + std::to_string(i % 7));
    lines.push_back("");
    const Shown r = runHost(false, true, {}, lines, log);
    ASSERT_GT(r.transcript.size(), std::size_t{200000});
    EXPECT_EQ(r.shownAtEnd, r.transcript);
    EXPECT_LE(r.writes, static_cast<int>(r.transcript.size() / 65536) + 2);
    std::string logged;
    for (const auto& line : testing_support::readLines(log)) logged += line + "\n";
    EXPECT_EQ(logged, r.transcript);
}

// A piece longer than the blocks, and pieces across their ends, reach the
// stream whole and in order.
TEST(HostOutput, PiecesLongerThanABlockReachTheStreamWhole) {
    HeldBuf buf;
    std::ostream out(&buf);
    std::string transcript;
    {
        host::Host h(std::make_unique<WatchingInput>(std::vector<std::string>{}, false, buf),
                     optionsTo(out, true));
        for (const std::size_t size : {100u, 65436u, 200001u, 7u, 131072u, 65535u, 1u}) {
            std::string name(size, 'a' + static_cast<char>(size % 26));
            h.issueCommand({"LAYER", "M", name, ""});
        }
        transcript = h.transcript();
    }
    ASSERT_GT(transcript.size(), std::size_t{450000});
    EXPECT_EQ(buf.shown, transcript);
}

TEST(HostOutput, TranscriptAndJournalAreKeptInMemoryOnlyWhenAsked) {
    testing_support::TempDir dir;
    const std::string journal = (dir.path() / "run.jnl").string();
    const Shown kept = runHost(false, true);
    EXPECT_FALSE(kept.transcript.empty());
    EXPECT_EQ(kept.journal.size(), 1u);

    const Shown quiet = runHost(false, false, journal);
    EXPECT_EQ(quiet.transcript, "");
    EXPECT_TRUE(quiet.journal.empty());
    // The stream and the journal file still get everything.
    EXPECT_EQ(quiet.shownAtEnd, kept.shownAtEnd);
    EXPECT_EQ(testing_support::readLines(journal), kept.journal);
}

}  // namespace
