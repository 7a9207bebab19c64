/*
 * Exercises the platform's control models and its control-naming rule on their own, without a
 * dialog around them. The combo box tests cover sorted and unsorted insertion, selection bounds,
 * prefix search and change notification, and the list box and check box tests cover deletion,
 * value range and toggling. The naming tests build small DialogTemplate control arrays and check
 * which label NameControls assigns and what Announced reads out. The last test walks the program's
 * four dialog templates, checking that CreationOrder is a permutation that keeps tab stops in
 * order and puts each named field straight after its label.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/sim/sim_host.h"
#include "platform/control_names.h"
#include "platform/controls.h"
#include "res/resource.h"
#include "res/templates.h"

namespace {

using platform::ComboBoxModel;
using platform::ControlKind;
using platform::ControlTemplate;

// The two templates differ only in id and the kSorted style bit, which decides whether Add inserts
// in order or appends.
const ControlTemplate kSortedCombo{1,  ControlKind::ComboBox, "", 0, 0, 10,
                                   10, platform::kSorted,     0};
const ControlTemplate kPlainCombo{2, ControlKind::ComboBox, "", 0, 0, 10, 10, 0, 0};

// Compared without case, b < i < o < r < z gives this order; a plain byte comparison would instead
// put the capitalised "Internal Chime" and "Random Soundfile" ahead of "bell.wav".
TEST(ComboBoxModel, SortedListsInsertInCaseInsensitiveOrder) {
    sim::SimHost host;
    ComboBoxModel list(kSortedCombo);
    for (const char* name :
         {"zen.wav", "Internal Chime", "om.wav", "Random Soundfile", "bell.wav"}) {
        list.Add(name);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"bell.wav", "Internal Chime", "om.wav",
                                                        "Random Soundfile", "zen.wav"}));
}

// Names equal but for case come in byte order, whatever order the directory
// listed them in: the stored positions mean the same sounds on every start.
TEST(ComboBoxModel, NamesEqualButForCaseSortTheSameWhateverOrderTheyCameIn) {
    sim::SimHost host;
    // Ties are broken by byte value, where capitals come first: "ZEN" precedes "Zen" because 'E'
    // is below 'e', and "Zen" precedes "zEN" because 'Z' is below 'z'.
    const std::vector<std::string> expected{"bell.wav", "ZEN.wav", "Zen.wav", "zEN.wav", "zen.wav"};
    // Two different arrival orders of the same five names must give one result.
    for (const std::vector<std::string>& listed :
         {std::vector<std::string>{"zen.wav", "zEN.wav", "bell.wav", "Zen.wav", "ZEN.wav"},
          std::vector<std::string>{"ZEN.wav", "Zen.wav", "zen.wav", "bell.wav", "zEN.wav"}}) {
        ComboBoxModel list(kSortedCombo);
        for (const std::string& name : listed) {
            list.Add(name);
        }
        EXPECT_EQ(list.Entries(), expected);
    }
}

// "a" sorts in front of the selected "m", so the selection moves from 0 to 1 with its entry
// instead of staying on the index.
TEST(ComboBoxModel, SortedInsertKeepsTheSelectedEntry) {
    sim::SimHost host;
    ComboBoxModel list(kSortedCombo);
    list.Add("m");
    list.Select(0);
    list.Add("a");
    EXPECT_EQ(list.Selection(), 1);
    EXPECT_EQ(list.EntryText(list.Selection()), "m");
}

// "10" staying after "5" shows that no text or numeric ordering is applied without kSorted.
TEST(ComboBoxModel, UnsortedListsKeepTheOrderAdded) {
    ComboBoxModel list(kPlainCombo);
    for (const char* entry : {"5", "10", "Random", "3"}) {
        list.Add(entry);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"5", "10", "Random", "3"}));
}

TEST(ComboBoxModel, SelectByIndexOutsideTheListLeavesNoSelection) {
    ComboBoxModel list(kPlainCombo);
    list.Add("a");
    list.Add("b");
    // Re-selecting entry 1 first makes each case start from a valid selection, so a leftover -1
    // cannot pass; one past the end (2) is rejected like -1 and 100.
    for (int index : {-1, 2, 100}) {
        list.Select(1);
        list.Select(index);
        EXPECT_EQ(list.Selection(), -1) << index;
    }
    list.Select(1);
    list.Clear();
    EXPECT_EQ(list.Selection(), -1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ComboBoxModel, SelectByPrefixSearchesFromTheSecondEntryAndWrapsToTheFirst) {
    sim::SimHost host;
    ComboBoxModel list(kSortedCombo);
    // Entries 0 and 1 both begin with the searched text; starting at 1 means the exact match at 0
    // loses.
    list.Add("Internal Chime");
    list.Add("Internal Chime 2.wav");
    list.Add("Random Soundfile");
    EXPECT_EQ(list.SelectPrefix("Internal Chime"), 1);  // the file, not the chime

    ComboBoxModel only(kSortedCombo);
    only.Add("Internal Chime");
    only.Add("Random Soundfile");
    EXPECT_EQ(only.SelectPrefix("internal chime"), 0);  // wraps to entry 0, ignoring case

    only.Select(1);
    EXPECT_EQ(only.SelectPrefix("gone.wav"), -1);
    EXPECT_EQ(only.Selection(), 1);  // nothing found leaves the selection

    // An empty list has nothing to search or wrap to and gives -1.
    ComboBoxModel empty(kSortedCombo);
    EXPECT_EQ(empty.SelectPrefix("x"), -1);
}

TEST(ComboBoxModel, TellsItsViewAboutChanges) {
    ComboBoxModel list(kPlainCombo);
    int changes = 0;
    // Add, Select and Clear each notify the observer once, giving three calls.
    list.SetObserver([&](const platform::Control&) { ++changes; });
    list.Add("a");
    list.Select(0);
    list.Clear();
    EXPECT_EQ(changes, 3);
}

TEST(ListBoxModel, DeleteMovesLaterLinesUpAndClearsTheSelection) {
    const ControlTemplate layout{3, ControlKind::ListBox, "", 0, 0, 10, 10, 0, 0};
    platform::ListBoxModel list(layout);
    list.Add("a");
    list.Add("b");
    list.Add("c");
    list.Select(2);
    list.Delete(0);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(list.Selection(), -1);
    list.Delete(5);  // nothing there
    EXPECT_EQ(list.Count(), 2);
}

TEST(CheckBoxModel, HoldsZeroToTwoAndTogglesLikeAClick) {
    const ControlTemplate layout{4, ControlKind::CheckBox, "Use", 0, 0, 10, 10, 0, 0};
    platform::CheckBoxModel box(layout);
    // 0, 1 and 2 are kept as given; every other value tried, above or below, is stored as 0.
    for (auto [in, held] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {256, 0}}) {
        box.SetCheck(in);
        EXPECT_EQ(box.Check(), held) << in;
    }
    box.SetCheck(0);
    box.Toggle();
    EXPECT_EQ(box.Check(), 1);
    box.Toggle();
    EXPECT_EQ(box.Check(), 0);
    EXPECT_EQ(box.Text(), "Use");
}

// The rule's corners that the program's own templates do not reach.
TEST(ControlNames, FallBackOnThePrecedingLabelSkipProseAndDropMnemonics) {
    platform::DialogTemplate t;
    t.controls = {
        // Below its field, so it names it only as the preceding label.
        {platform::kNoId, ControlKind::Label, "&Volume:", 10, 40, 30, 8, 0, 0},
        {1, ControlKind::Edit, "", 10, 10, 40, 12, 0, 0},
        // Wrapped prose on the list's left explains; the label above names it.
        {platform::kNoId, ControlKind::Label, "Pick what you like best.", 60, 8, 49, 24, 0, 0},
        {platform::kNoId, ControlKind::Label, "Fish && &Chips:", 110, 2, 40, 8, 0, 0},
        {2, ControlKind::ComboBox, "", 110, 14, 40, 100, 0, 0},
    };
    const std::vector<platform::ControlName> names = platform::NameControls(t);
    // names holds one entry per control in template order, so names[1] is the edit; its label
    // field is the index, 0, of the label that named it.
    EXPECT_EQ(platform::Announced(names[1]), "Volume:");
    EXPECT_EQ(names[1].label, 0);
    // In "Fish && &Chips:" the doubled ampersand yields one literal '&' and the single one before
    // 'C' is dropped; the label at index 3 wins over the prose at index 2.
    EXPECT_EQ(platform::Announced(names[4]), "Fish & Chips:");
    EXPECT_EQ(names[4].label, 3);
}

// A unit after each of two fields says which one it follows; one that occurs
// once is its own text, and a group box's caption loses its trailing blank.
TEST(ControlNames, RepeatedUnitsNameTheFieldTheyFollow) {
    platform::DialogTemplate t;
    t.controls = {
        {platform::kNoId, ControlKind::Label, "Work:", 10, 10, 30, 8, 0, 0},
        {1, ControlKind::Edit, "", 45, 8, 20, 12, 0, 0},
        {platform::kNoId, ControlKind::Label, "mins.", 70, 10, 20, 8, 0, 0},
        {platform::kNoId, ControlKind::Label, "Rest:", 10, 30, 30, 8, 0, 0},
        {2, ControlKind::Edit, "", 45, 28, 20, 12, 0, 0},
        {platform::kNoId, ControlKind::Label, "mins.", 70, 30, 20, 8, 0, 0},
        {platform::kNoId, ControlKind::Label, "secs.", 70, 50, 20, 8, 0, 0},
    };
    const std::vector<platform::ControlName> names = platform::NameControls(t);
    // names[2] and names[5] are the two "mins." labels; each is read with the label of the field
    // just before it prefixed.
    EXPECT_EQ(platform::Announced(names[2]), "Work: mins.");
    EXPECT_EQ(platform::Announced(names[5]), "Rest: mins.");
    EXPECT_EQ(platform::Announced(names[6]), "");
    // Announced also takes a default ControlName with the text given directly; the mnemonic '&'
    // goes as well.
    EXPECT_EQ(platform::Announced({}, "Meditation &Timer "), "Meditation Timer");
}

// Windows names a list, field or readout to screen readers by the label
// created just before it: in the order the resource creates them, each
// named control follows its label, and the tab stops keep their order.
TEST(ControlNames, TheCreationOrderPutsEachLabelJustBeforeWhatItNames) {
    for (const platform::DialogTemplate* t : {&res::MainTemplate(), &res::OptionsTemplate(),
                                              &res::AddAlarmTemplate(), &res::AboutTemplate()}) {
        SCOPED_TRACE(t->caption);
        // CreationOrder lists indices into t->controls in the order the controls are to be
        // created.
        const std::vector<std::size_t> order = platform::CreationOrder(*t);
        const std::vector<platform::ControlName> names = platform::NameControls(*t);
        // Sorting a copy and comparing with 0, 1, 2, ... shows each index appears exactly once, so
        // no control is lost or doubled.
        std::vector<std::size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.size(), t->controls.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            ASSERT_EQ(sorted[i], i);  // each control once
        }
        // Tab-stop indices in template order and in creation order; their being equal means
        // reordering never moves one tab stop past another.
        std::vector<std::size_t> tabStops, tabStopsCreated;
        for (std::size_t i = 0; i < t->controls.size(); ++i) {
            if (t->controls[i].style & platform::kTabStop) {
                tabStops.push_back(i);
            }
        }
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t c = order[k];
            if (t->controls[c].style & platform::kTabStop) {
                tabStopsCreated.push_back(c);
            }
            const ControlKind kind = t->controls[c].kind;
            // Only combo boxes, edits and list boxes that got a label (label >= 0) must come right
            // after it; the ASSERT_GT keeps order[k - 1] in range.
            if ((kind == ControlKind::ComboBox || kind == ControlKind::Edit ||
                 kind == ControlKind::ListBox) &&
                names[c].label >= 0) {
                ASSERT_GT(k, 0u);
                EXPECT_EQ(order[k - 1], static_cast<std::size_t>(names[c].label))
                    << "control " << c << " (" << names[c].name << ")";
            }
        }
        EXPECT_EQ(tabStopsCreated, tabStops);
    }
    // The main window's lists follow the labels a reader expects of them.
    const platform::DialogTemplate& main = res::MainTemplate();
    const std::vector<std::size_t> order = platform::CreationOrder(main);
    // Gives the text of the control created just before the one with this id; the loop starts at
    // 1, so a first or absent control gives an empty string.
    const auto before = [&](int id) {
        for (std::size_t k = 1; k < order.size(); ++k) {
            if (main.controls[order[k]].id == id) {
                return main.controls[order[k - 1]].text;
            }
        }
        return std::string();
    };
    EXPECT_EQ(before(IDC_DELAY_SECS), "Delay Time (seconds):");
    EXPECT_EQ(before(IDC_MED_MINUTES), "Meditation Time (minutes):");
    // Both sound lists carry a preceding label with the same text, so each needs its own label
    // placed before it.
    EXPECT_EQ(before(IDC_MED_SOUND), "Sound:");
    EXPECT_EQ(before(IDC_REM_SOUND), "Sound:");
}

}  // namespace
