// Random command sequences with undos and redos: the drawing saved at the
// end is, byte for byte, the drawing the commands left standing make when
// run from scratch.
#include <gtest/gtest.h>

#include <random>

#include "acdxf/dxf.h"
#include "test_support.h"

using testing_support::readFile;
using testing_support::ScriptedHost;
using testing_support::TempDir;

namespace {

// A command that always changes the drawing, with what it does to the
// number of entities.
struct Step {
    std::string script;
    int entities = 0;
    int color = 0;  // the current colour it leaves (0: unchanged)
};

class Model {
public:
    explicit Model(unsigned seed) : rng_(seed) {}

    std::string next() {
        const int pick = roll(0, 12);
        if (pick <= 1) return undoOne();
        if (pick == 2) return undoMany();
        if (pick == 3) return redo();
        return command(roll(0, 19));
    }

    std::string standing() const {
        std::string s;
        for (const auto& st : done_) s += st.script;
        return s;
    }

private:
    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::string pt() {
        return std::to_string(roll(-500, 500)) + "," + std::to_string(roll(-500, 500));
    }
    /// Two corners of a rectangle, apart in x and in y.
    std::string corners() {
        const int x = roll(-500, 499), y = roll(-500, 499);
        return std::to_string(x) + "," + std::to_string(y) + "\n" +
               std::to_string(roll(x + 1, 500)) + "," + std::to_string(roll(y + 1, 500));
    }
    int count() const {
        int n = 0;
        for (const auto& s : done_) n += s.entities;
        return n;
    }
    int color() const {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            if (it->color) return it->color;
        return 256;
    }

    std::string push(Step s) {
        done_.push_back(s);
        redo_.clear();
        return s.script;
    }

    std::string command(int kind) {
        switch (kind) {
            case 0:
                return push({"LINE\n" + pt() + "\n" + pt() + "\n\n", 1});
            case 1:
                return push({"CIRCLE\n" + pt() + "\n" + std::to_string(roll(1, 90)) + "\n", 1});
            case 2:
                return push({"LINE\n" + pt() + "\n" + pt() + "\n" + pt() + "\nESC\n", 2});
            case 3:
                return push({"LAYER\nM\nL" + std::to_string(layers_++) + "\n\n", 0});
            case 4: {
                int c = roll(1, 7);
                if (c == color()) c = c % 7 + 1;
                return push({"color\n" + std::to_string(c) + "\n", 0, c});
            }
            case 5:
                if (count() == 0) return command(0);
                return push({"ERASE\nL\n\n", -1});
            case 6:
                if (count() == 0) return command(1);
                return push({"MOVE\nALL\n\n0,0\n" + std::to_string(roll(1, 50)) + ",7\n", 0});
            case 7:
                if (count() == 0) return command(0);
                return push({"COPY\nL\n\n0,0\n" + pt() + "\n\n", 1});
            case 8:
                return push({"ZOOM\nW\n" + corners() + "\n", 0});
            // The modify commands, on everything (so that each changes the
            // drawing whatever is in it).
            case 9:
                if (count() == 0) return command(0);
                return push(
                    {"ROTATE\nALL\n\n" + pt() + "\n" + std::to_string(roll(1, 359)) + "\n", 0});
            case 10:
                if (count() == 0) return command(1);
                return push(
                    {"SCALE\nALL\n\n" + pt() + "\n" + (roll(0, 1) ? "2" : "0.5") + "\n", 0});
            case 11:
                if (count() == 0) return command(0);
                return push({"MIRROR\nALL\n\n0,0\n" + pt() + "\n\n", count()});
            case 12:
                if (count() == 0) return command(1);
                return push({"MIRROR\nALL\n\n" + pt() + "\n0,0\nY\n", 0});
            case 13:
                return push({"PLINE\n" + pt() + "\n" + pt() + "\nA\n" + pt() + "\n\n", 1});
            case 14:
                return push({"RECTANG\nF\n1\n" + corners() + "\n", 1});
            case 15:
                if (count() == 0) return command(0);
                return push({"CHPROP\nALL\n\nC\n" + std::to_string(roll(1, 255)) + "\nS\n" +
                                 std::to_string(roll(2, 9)) + "\n\n",
                             0});
            case 16: {
                // A layer made, then deleted (nothing is on it).
                const std::string name = "P" + std::to_string(layers_++);
                const std::string made = push({"LAYER\nN\n" + name + "\n\n", 0});
                return made + push({"PURGE\nLA\n" + name + "\nN\n", 0});
            }
            case 17: {
                // A circle drawn, then its radius set as the panel sets it.
                const std::string drawn = command(1);
                return drawn +
                       push({"-PROPERTIES\nL\n\nR\n" + std::to_string(roll(91, 200)) + "\n\n", 0});
            }
            case 18:
                // An arc about a centre through an included angle.
                return push({"PLINE\n" + pt() + "\nA\nCE\n" + pt() + "\nA\n" +
                                 std::to_string(roll(1, 359)) + "\n\n",
                             1});
            default:
                if (count() == 0) return command(1);
                return push({"STRETCH\nC\n-1e12,-1e12\n1e12,1e12\n\n0,0\n" + pt() + "\n", 0});
        }
    }

    std::string undoOne() {
        if (!done_.empty()) {
            redo_.push_back({done_.back()});
            done_.pop_back();
        }
        return "U\n";
    }
    std::string undoMany() {
        const int n = roll(1, 4);
        std::vector<Step> undone;
        for (int i = 0; i < n && !done_.empty(); ++i) {
            undone.push_back(done_.back());
            done_.pop_back();
        }
        if (!undone.empty()) redo_.push_back(undone);
        return "UNDO\n" + std::to_string(n) + "\n";
    }
    std::string redo() {
        if (!redo_.empty()) {
            auto unit = redo_.back();
            redo_.pop_back();
            for (auto it = unit.rbegin(); it != unit.rend(); ++it) done_.push_back(*it);
        }
        return "REDO\n";
    }

    std::mt19937 rng_;
    std::vector<Step> done_;
    std::vector<std::vector<Step>> redo_;
    int layers_ = 0;
};

TEST(UndoProperty, RandomSequencesEqualTheDrawingRebuiltFromScratch) {
    TempDir tmp;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Model m(seed);
        std::string script;
        for (int i = 0; i < 40; ++i) script += m.next();
        const auto got = tmp / ("got" + std::to_string(seed) + ".dxf");
        const auto want = tmp / ("want" + std::to_string(seed) + ".dxf");
        {
            ScriptedHost h(script + "SAVE\n" + got.string() + "\n");
            h.host().run();
        }
        {
            ScriptedHost h(m.standing() + "SAVE\n" + want.string() + "\n");
            h.host().run();
        }
        ASSERT_EQ(readFile(got), readFile(want)) << "seed " << seed << "\n" << script;
        // And what was saved reads back as the rebuilt drawing.
        auto back = host::readDxf(got.string());
        ScriptedHost rebuilt(m.standing());
        rebuilt.host().run();
        EXPECT_EQ(back->entities().size(), rebuilt.drawing().entities().size()) << seed;
        EXPECT_EQ(back->currentColor(), rebuilt.drawing().currentColor()) << seed;
        EXPECT_EQ(back->layers().size(), rebuilt.drawing().layers().size()) << seed;
    }
}

}  // namespace
