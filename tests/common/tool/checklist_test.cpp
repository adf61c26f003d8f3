/*
 * Tests CheckList, a table of rows that each hold cell texts by column, an icon, a check mark,
 * plus at most one selected row, and which reports its changes to one observer. RecordingObserver
 * turns each notification into a short string, so a test can compare the whole sequence of events
 * in one assertion. The tests cover padding of short rows, the check commands, how the selection
 * moves when rows are removed, which calls notify, and a long random run checked against a plain
 * vector.
 */
#include "common/tool/checklist.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Records every notification, so that a view following the list can be checked.
class RecordingObserver : public CheckListObserver {
public:
    // An append is logged as "append first+count", so appending a second single row logs "append
    // 1+1".
    void rowsAppended(size_t first, size_t count) override { events.push_back("append " + range(first, count)); }
    void rowsRemoved(size_t first, size_t count) override { events.push_back("remove " + range(first, count)); }
    // A change carries an inclusive last index and is logged with a dash, so a change to rows 0
    // and 1 logs "change 0-1".
    void rowsChanged(size_t first, size_t last) override
    {
        events.push_back("change " + std::to_string(first) + "-" + std::to_string(last));
    }
    void listReset() override { events.push_back("reset"); }
    std::vector<std::string> events;

private:
    // Shared by the append and remove logs, which both report a start and a count rather than an
    // end.
    static std::string range(size_t first, size_t count) { return std::to_string(first) + "+" + std::to_string(count); }
};

// Builds the three-column list used by several tests; two of the columns are given with fewer
// fields than "File", and their remaining settings come from CheckList's defaults.
CheckList resultList()
{
    return CheckList({{"File", 300, CellAlign::Left, true}, {"Size", 80, CellAlign::Right}, {"real size", 0, CellAlign::Right}});
}

TEST(CheckList, RowsAreAddedUncheckedWithTheirCells)
{
    CheckList list = resultList();
    // The second argument, 2, is the icon that icon(0) reads back; row "b" below is given only one
    // of the three cells.
    list.append({"C:\\a.tmp", "1.00 Kb", "1025"}, 2);
    list.append({"C:\\b.tmp"});
    ASSERT_EQ(list.rowCount(), 2u);
    EXPECT_FALSE(list.checked(0));
    EXPECT_EQ(list.cell(0, 0), "C:\\a.tmp");
    EXPECT_EQ(list.cell(0, 2), "1025");
    EXPECT_EQ(list.icon(0), 2);
    // A row holding fewer cells than the list has columns reads "" for each missing column.
    EXPECT_EQ(list.cell(1, 1), "") << "missing cells read as empty";
    EXPECT_EQ(list.cell(1, 2), "");
}

TEST(CheckList, CellsMayBeEmptyOrChangedInTheMiddle)
{
    // Seven columns given by title only; the row fills every one, with empty texts in the middle.
    CheckList list({{"Path"}, {"Label"}, {"FS"}, {"Serial"}, {"Total"}, {"Free"}, {"type"}});
    list.append({"C:\\work", "", "", "", "", "", "-1"});
    EXPECT_EQ(list.cell(0, 6), "-1");
    EXPECT_EQ(list.cell(0, 3), "");
    // Editing a middle cell must leave the cells on both sides of it untouched.
    list.setCell(0, 3, "1234-ABCD");
    EXPECT_EQ(list.cell(0, 3), "1234-ABCD");
    EXPECT_EQ(list.cell(0, 6), "-1");
    EXPECT_EQ(list.cell(0, 0), "C:\\work");
}

TEST(CheckList, CheckMarkCommandsCoverEveryRow)
{
    CheckList list = resultList();
    for (const char* name : {"a", "b", "c"})
        list.append({name});
    // Before the inversion only row 0 is checked, so invertAll leaves row 0 unchecked and rows 1
    // and 2 checked.
    list.setChecked(0, true);

    list.invertAll();
    EXPECT_FALSE(list.checked(0));
    EXPECT_TRUE(list.checked(1));
    EXPECT_TRUE(list.checked(2));

    list.unselectAll();
    EXPECT_EQ(list.checkedCount(), 0u);
    list.selectAll();
    EXPECT_EQ(list.checkedCount(), 3u);
}

TEST(CheckList, RemovingRowsKeepsTheSelectionOnTheSameRow)
{
    CheckList list = resultList();
    for (const char* name : {"a", "b", "c"})
        list.append({name});
    // Row "c" is at index 2; removing row 0 shifts it to index 1, and the selection must follow it
    // there.
    list.setSelectedRow(2);
    list.remove(0);
    ASSERT_TRUE(list.selectedRow());
    EXPECT_EQ(*list.selectedRow(), 1u);
    EXPECT_EQ(list.cell(*list.selectedRow(), 0), "c");
    // Index 1 is now the selected row itself, so removing it leaves no selection at all.
    list.remove(1);
    EXPECT_FALSE(list.selectedRow()) << "the selected row itself was removed";
    // An index past the end is refused rather than stored.
    list.setSelectedRow(5);
    EXPECT_FALSE(list.selectedRow()) << "a row beyond the end cannot be selected";
}

TEST(CheckList, ObserverHearsEveryChange)
{
    CheckList list = resultList();
    RecordingObserver observer;
    list.setObserver(&observer);
    list.append({"a"});
    list.append({"b"});
    // Checking row 1 logs "change 1-1", the repeated call logs nothing, invertAll over the two
    // rows logs "change 0-1", remove(0) logs "remove 0+1" and clear logs "reset".
    list.setChecked(1, true);
    list.setChecked(1, true); // no change, no notification
    list.invertAll();
    list.remove(0);
    list.clear();
    const std::vector<std::string> expected = {"append 0+1", "append 1+1", "change 1-1", "change 0-1", "remove 0+1", "reset"};
    EXPECT_EQ(observer.events, expected);
}

} // namespace
} // namespace tw

namespace tw {
namespace {

// Removals, appends, check marks and cell edits in a scripted random order must
// leave the list exactly like a plain vector of rows that did the same.
TEST(CheckList, MixedEditsMatchAPlainList)
{
    // Reference model: the expected name and check mark of each row, edited in step with the
    // CheckList.
    struct Plain {
        std::string name;
        bool checked;
    };
    CheckList list({{"File"}, {"Size"}});
    std::vector<Plain> plain;
    // A fixed seed makes the run the same every time, so a failure always comes back at the same
    // step.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // A linear congruential step; the low bits of such a generator repeat with short periods,
        // so they are shifted away before the modulo.
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t action = next(10);
        // Out of ten draws, 0 to 3 append, 4 to 6 remove, 7 toggles one check, 8 edits a cell and
        // 9 inverts all; an empty list always appends, so the row picks below never take a modulo
        // of zero.
        if (plain.empty() || action < 4) {
            // The step number makes every appended name unique, so a row that lands in the wrong
            // place shows up as a wrong name.
            const std::string name = "row" + std::to_string(step);
            list.append({name, "1 b"});
            plain.push_back({name, false});
        } else if (action < 7) {
            const size_t row = next(static_cast<uint32_t>(plain.size()));
            list.remove(row);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(row));
        } else if (action < 8) {
            const size_t row = next(static_cast<uint32_t>(plain.size()));
            list.setChecked(row, !plain[row].checked);
            plain[row].checked = !plain[row].checked;
        } else if (action < 9) {
            const size_t row = next(static_cast<uint32_t>(plain.size()));
            // Adding "!" makes each edit change the text even when the same row is edited twice.
            plain[row].name += "!";
            list.setCell(row, 0, plain[row].name);
        } else {
            list.invertAll();
            for (Plain& row : plain)
                row.checked = !row.checked;
        }
        // Checking the count on every step reports the first step at which the list and the model
        // part ways.
        ASSERT_EQ(list.rowCount(), plain.size()) << "step " << step;
    }
    size_t checked = 0;
    for (size_t row = 0; row < plain.size(); ++row) {
        EXPECT_EQ(list.cell(row, 0), plain[row].name) << "row " << row;
        EXPECT_EQ(list.cell(row, 1), "1 b") << "row " << row;
        EXPECT_EQ(list.checked(row), plain[row].checked) << "row " << row;
        // A bool adds 0 or 1, so this counts the rows the model expects to be checked.
        checked += plain[row].checked;
    }
    EXPECT_EQ(list.checkedCount(), checked);
}

TEST(CheckList, RemovingFromLastToFirstKeepsTheOtherRowsInOrder)
{
    CheckList list({{"File"}});
    for (int i = 0; i < 10; ++i)
        list.append({std::to_string(i)});
    // Counting down from 9 to 0 means each removal shifts only rows that were already visited;
    // rows 0, 3, 6 and 9 are kept.
    for (size_t row = list.rowCount(); row-- > 0;) {
        if (row % 3 != 0)
            list.remove(row);
    }
    ASSERT_EQ(list.rowCount(), 4u);
    for (size_t row = 0; row < 4; ++row)
        EXPECT_EQ(list.cell(row, 0), std::to_string(row * 3));
    // A row appended after the removals lands at index 4, behind "9".
    list.append({"10"});
    EXPECT_EQ(list.cell(4, 0), "10");
    EXPECT_EQ(list.cell(3, 0), "9");
}

} // namespace
} // namespace tw
