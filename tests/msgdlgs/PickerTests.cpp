// The smiley picker on real windows and keys: the warning without a pack, the last choice,
// Select, Cancel and taps, and the cells of both grids.
#include <gtest/gtest.h>
#include <memory>
#include "LogTestUtil.h"
#include "MsgDlgTestUtil.h"
#include "Notifications.h"
#include "ShellNotify.h"
#include "SmileyPickerDlg.h"
#include "SmileyWidget.h"

namespace
{
using namespace MsgDlgTest;
using DlgTest::RunWithScript;

// Smilies of different sizes: the largest width and the largest height come from different ones.
std::vector<LogTest::CStubPack::Smiley> PickerSmilies()
{
    // The width 20 comes from index 1 and the height 30 from index 2, so no smiley has the full 20
    // by 30 size of an equal cell. The tests rely on there being five, with 4 as the last index.
    return {{":)", 12, 12}, {":D", 20, 16}, {";)", 8, 30}, {":(", 14, 14}, {":P", 10, 10}};
}

class PickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size checks compare widgets with the pack's numbers pixel for pixel, so scaling is
        // fixed before the pack is made.
        ForceSmileyScaling(0);
        m_pack.reset(new LogTest::CStubPack(PickerSmilies()));
        ASSERT_TRUE(m_pack->Loaded());
    }
    void TearDown() override
    {
        m_pack.reset();
        ForceSmileyScaling(-1);
    }

    // Runs the picker with the script acting on its window; the end result.
    int Run(bool compact, const std::function<void(CSmileyPickerDlg&, HWND)>& script)
    {
        // A new picker is made for each run, so a choice passes from one run to the next through
        // g_nLastChosenSmiley alone.
        CSmileyPickerDlg picker(compact);
        int result = 0;
        RunWithScript([&] { result = picker.DoModal(nullptr); },
                      [&] {
                          HWND dialog = WaitForDialog();
                          ASSERT_NE(nullptr, dialog);
                          script(picker, dialog);
                      });
        return result;
    }

    std::unique_ptr<LogTest::CStubPack> m_pack;
};

// Works for both modes by asking whichever grid the picker has. Without a grid it gives -2, which
// no test expects as a selection.
int Selected(CSmileyPickerDlg& picker)
{
    if (picker.GetGrid())
        return picker.GetGrid()->GetSelectImage();
    return picker.GetCompactGrid() ? picker.GetCompactGrid()->GetSelectImage() : -2;
}

TEST(PickerWithoutPack, ReturnsCancelAndQueuesTheWarning)
{
    // This test has no fixture and so no pack; the call also drops one that other code may have
    // left current.
    SetCurrentSmileyPack(nullptr);
    // A warning recorded earlier would otherwise satisfy the search below.
    ZavShellClearNotifyRecord();
    CNotificationManager manager;
    SetSmileyPickerNotifications(&manager);
    CSmileyPickerDlg picker(false);
    // No script runs here: the call has to return by itself, since nothing would close a dialog if
    // one opened.
    EXPECT_EQ(2, picker.DoModal(nullptr));
    EXPECT_TRUE(Windows(DlgTest::kDialogClass).empty());
    // The warning is queued and not shown inside DoModal, so messages must be pumped until it
    // reaches the shell.
    bool shown = UiTest::PumpUntil(
        [] {
            std::vector<ZavShellNotifyCall> calls(64);
            int n = ZavShellGetNotifyRecord(calls.data(), 64);
            // The loop is bounded by the 64 slots as well as by n, so a larger count can't lead it
            // past the vector.
            for (int i = 0; i < n && i < 64; ++i)
                if (calls[i].op == L'A' && std::wstring(calls[i].title) == L"Warning")
                    return true;
            return false;
        },
        5000);
    EXPECT_TRUE(shown);
    // The manager is a local object, so the picker's pointer to it is cleared before it goes out
    // of scope.
    SetSmileyPickerNotifications(nullptr);
}

TEST_F(PickerTest, StartsOnTheLastChoiceAndCancelKeepsIt)
{
    struct TCase
    {
        bool compact;
        int last;
        int selected;   // what the grid shows and the last choice becomes
    };
    // An index outside the pack, on either side, starts the picker on 0. With 99 or -4 the stored
    // choice becomes 0 as well, even though the picker is cancelled.
    const TCase cases[] = {{false, 3, 3}, {true, 2, 2}, {false, 99, 0}, {true, -4, 0}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "compact " << c.compact << " last " << c.last);
        g_nLastChosenSmiley = c.last;
        int shown = -1;
        // The selection is read first, because the second soft key cancels and closes the dialog.
        int result = Run(c.compact, [&](CSmileyPickerDlg& picker, HWND dialog) {
            shown = Selected(picker);
            SoftKey(dialog, 1);
        });
        EXPECT_EQ(2, result);
        EXPECT_EQ(c.selected, shown);
        EXPECT_EQ(c.selected, g_nLastChosenSmiley);
    }
}

TEST_F(PickerTest, SelectTakesTheSelectionMovedByTheKeys)
{
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact);
        g_nLastChosenSmiley = 1;
        int result = Run(compact, [&](CSmileyPickerDlg& picker, HWND dialog) {
            // Each press is confirmed before the next one, so a key sent too early is repeated and
            // one that worked is not. From 1, two steps right reach 3.
            for (int wanted : {2, 3})
                EXPECT_TRUE(Retry([] { Key(VK_RIGHT); }, [&] { return Selected(picker) == wanted; }));
            // The first soft key confirms, which ends the dialog with 1 where Cancel gives 2.
            SoftKey(dialog, 0);
        });
        EXPECT_EQ(1, result);
        EXPECT_EQ(3, g_nLastChosenSmiley);
    }
}

TEST_F(PickerTest, TapAndEnterChooseAtOnce)
{
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact);
        g_nLastChosenSmiley = 0;
        int result = Run(compact, [&](CSmileyPickerDlg& picker, HWND) {
            CSmileyWidget* widget = compact ? picker.GetCompactGrid()->GetWidget(4) : picker.GetGrid()->GetWidget(4);
            ASSERT_NE(nullptr, widget);
            // The handle is taken before the tap, because a tap that works closes the dialog and
            // the wait below still runs after that.
            HWND hwnd = *widget;
            EXPECT_TRUE(Retry([&] { ClickControl(hwnd); }, [&] { return Windows(DlgTest::kDialogClass).empty(); }));
        });
        EXPECT_EQ(1, result);
        EXPECT_EQ(4, g_nLastChosenSmiley);

        // This run starts on 4, the smiley tapped in the run before, so one step left gives 3.
        // Enter then chooses it without a soft key.
        result = Run(compact, [&](CSmileyPickerDlg& picker, HWND) {
            EXPECT_TRUE(Retry([] { Key(VK_LEFT); }, [&] { return Selected(picker) == 3; }));
            Key(VK_RETURN);
        });
        EXPECT_EQ(1, result);
        EXPECT_EQ(3, g_nLastChosenSmiley);
    }
}

// Equal cells have the size of the largest width and height; compact cells the width of
// their own smiley; every widget sits in the middle of its cell.
TEST_F(PickerTest, CellSizesInBothModes)
{
    std::vector<LogTest::CStubPack::Smiley> smilies = PickerSmilies();
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact);
        // The windows exist only while the dialog runs, so their rectangles are collected in the
        // script and compared afterwards.
        std::vector<RECT> cells, widgets;
        Run(compact, [&](CSmileyPickerDlg& picker, HWND dialog) {
            HWND grid = compact ? static_cast<HWND>(*picker.GetCompactGrid()) : static_cast<HWND>(*picker.GetGrid());
            RECT client = {};
            GetClientRect(dialog, &client);
            RECT gridRect = {};
            GetWindowRect(grid, &gridRect);
            EXPECT_EQ(client.right, gridRect.right - gridRect.left);
            EXPECT_EQ(client.bottom, gridRect.bottom - gridRect.top);
            for (int i = 0; i < static_cast<int>(smilies.size()); ++i)
            {
                CSmileyWidget* widget =
                    compact ? picker.GetCompactGrid()->GetWidget(i) : picker.GetGrid()->GetWidget(i);
                // A missing widget leaves an empty rectangle, which fails the size check below
                // without a null pointer being used.
                RECT w = {};
                if (widget)
                {
                    GetWindowRect(*widget, &w);
                    // Both corners are mapped from the screen to the grid, the coordinates the
                    // cells are given in.
                    MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&w), 2);
                }
                widgets.push_back(w);
                RECT cell = {};
                if (compact)
                    picker.GetCompactGrid()->GetCell(i, cell);
                cells.push_back(cell);
            }
            SoftKey(dialog, 1);
        });
        // If the script never ran, the vectors are empty, and the loop below would read past their
        // end.
        ASSERT_EQ(smilies.size(), widgets.size());
        // The largest width and height, plus a gap of one pixel.
        int pitchX = 20 + 1, pitchY = 30 + 1;
        for (size_t i = 0; i < smilies.size(); ++i)
        {
            SCOPED_TRACE(i);
            const RECT& w = widgets[i];
            EXPECT_EQ(smilies[i].width, w.right - w.left);
            EXPECT_EQ(smilies[i].height, w.bottom - w.top);
            RECT cell = cells[i];
            if (!compact)
            {
                // Five 21-pixel columns fit the 240-pixel screen: one row.
                cell.left = static_cast<LONG>(i) * pitchX + 1;
                // For index 2 the cell runs from 43 to 63 across and from 1 to 31 down. Its smiley
                // is 8 by 30, so the widget starts at (43 + 63 - 8) / 2 = 49 and (1 + 31 - 30) / 2
                // = 1.
                cell.right = cell.left + 20;
                cell.top = 1;
                cell.bottom = cell.top + pitchY - 1;
            }
            else
            {
                EXPECT_EQ(smilies[i].width, cell.right - cell.left);
            }
            // A compact cell is as wide as its smiley, so there this comes out as the cell's left
            // edge, and just the height leaves room for centring.
            EXPECT_EQ((cell.left + cell.right - smilies[i].width) / 2, w.left);
            EXPECT_EQ((cell.top + cell.bottom - smilies[i].height) / 2, w.top);
        }
        if (compact)
        {
            // One row: each cell starts one gap after the one before it.
            for (size_t i = 1; i < cells.size(); ++i)
                EXPECT_EQ(cells[i - 1].right + 1, cells[i].left);
        }
    }
}

} // namespace
