// The options dialog: its procedure run modally through the Win32 stand-in,
// the dialog's layout table against the resource script the Windows build
// compiles, the stand-in's own dialog rules, and the command-line program's
// option switches turned into clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/module_resources.h"
#include "host/win32_standin.h"
#include "model/export_options.h"
#include "plugin/dll_main.h"
#include "plugin/options_dialog.h"
#include "plugin/options_dialog_template.h"
#include "plugin/string_resources.h"
#include "support/counted_allocation.h"
#include "support/test_support.h"
#include "tools/dialog_clicks.h"

namespace {

// The dialog's seven check boxes, without its two push buttons. The opening test walks this list
// to show that no tick is left over, so a box added to the dialog has to be entered here by hand
// to be covered.
const int kCheckBoxes[] = {IDC_BONES,        IDC_GEOMETRY,      IDC_ANIMATION, IDC_MATERIALS, IDC_SELECTED_BONES_ONLY,
                           IDC_NO_SMOOTHING, IDC_VERTEX_WEIGHTS};

// Compares the flags one by one. A flag added to ExportOptions but not here would differ without
// failing the tests that call this, so this function and Describe have to grow with the struct.
bool SameOptions(const ExportOptions& a, const ExportOptions& b) {
    return a.exportBones == b.exportBones && a.exportAnimation == b.exportAnimation &&
           a.exportMaterials == b.exportMaterials && a.exportGeometry == b.exportGeometry &&
           a.selectedBonesOnly == b.selectedBonesOnly && a.noSmoothing == b.noSmoothing &&
           a.exportVertexWeights == b.exportVertexWeights;
}

// Streams the flags as 0 or 1, for instance "bones=1 animation=0". The tests append it to
// SameOptions checks, whose own failure message would say no more than that false came out.
std::string Describe(const ExportOptions& o) {
    std::ostringstream out;
    out << "bones=" << o.exportBones << " animation=" << o.exportAnimation << " materials=" << o.exportMaterials
        << " geometry=" << o.exportGeometry << " selectedBonesOnly=" << o.selectedBonesOnly
        << " noSmoothing=" << o.noSmoothing << " vertexWeights=" << o.exportVertexWeights;
    return out.str();
}

// Works on a copy, so WithWeights(none) leaves none clear. It supplies the one flag that Options
// has no parameter for.
ExportOptions WithWeights(ExportOptions options) {
    options.exportVertexWeights = true;
    return options;
}

// The arguments are positional, and materials comes before geometry: Options(false, false, true,
// true, false, false) means those two. exportVertexWeights keeps its default; WithWeights sets it.
ExportOptions Options(bool bones, bool animation, bool materials, bool geometry, bool selectedBonesOnly,
                      bool noSmoothing) {
    ExportOptions options;
    options.exportBones = bones;
    options.exportAnimation = animation;
    options.exportMaterials = materials;
    options.exportGeometry = geometry;
    options.selectedBonesOnly = selectedBonesOnly;
    options.noSmoothing = noSmoothing;
    return options;
}

// The dialog's parameter: the options its clicks set.
LPARAM ParamOf(ExportOptions& options) { return reinterpret_cast<LPARAM>(&options); }

// Runs the dialog the way the export driver does: for options all clear,
// owned by the host's window.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override { DllMain(FakeModule(), DLL_PROCESS_ATTACH, nullptr); }

    INT_PTR Run(std::vector<DialogAction> actions) {
        options = ExportOptions();
        // The clicks are queued beforehand because DialogBoxParam is modal: it comes back only
        // when the dialog is over, too late to click anything.
        SetDialogActions(std::move(actions));
        return DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_EXPORT_OPTIONS), FakeHostWindow(), OptionsDialogProc,
                              ParamOf(options));
    }

    // The dialog gets this member's address as its parameter and writes through it, so after Run
    // it holds what the clicks chose. Run clears it first, so a test may call Run several times.
    ExportOptions options;

    // Reads the state recorded for the last dialog, which has closed by now. An unknown id is
    // reported and answered with a clear, disabled box, so the test goes on without following a
    // null pointer. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    static DialogControlState Box(int id) {
        const DialogControlState* state = LastDialogRun().Control(id);
        EXPECT_NE(state, nullptr) << "control " << id;
        return state ? *state : DialogControlState{id, false, false};
    }
};

TEST_F(OptionsDialog, OpensWithEveryBoxClearAndTheDependentBoxesDisabled) {
    // Whatever the previous export chose.
    Run({ClickOn(IDC_BONES), ClickOn(IDC_ANIMATION), ClickOn(IDC_GEOMETRY), ClickOn(IDC_NO_SMOOTHING),
         ClickOn(IDC_EXPORT)});
    // Makes sure the first run really ticked something; otherwise the clear boxes below would
    // prove nothing about what carries over.
    ASSERT_TRUE(Box(IDC_ANIMATION).checked);

    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(LastDialogRun().endedByProcedure);
    for (int id : kCheckBoxes)
        EXPECT_FALSE(Box(id).checked) << "box " << id;
    // Animation and Materials are expected to be disabled instead, each waiting for its main box.
    // AClickOnADisabledBoxDoesNothing covers Vertex weights, which waits for Bones.
    for (int id : {IDC_EXPORT, IDC_ALL, IDC_BONES, IDC_GEOMETRY, IDC_SELECTED_BONES_ONLY, IDC_NO_SMOOTHING})
        EXPECT_TRUE(Box(id).enabled) << "control " << id;
    EXPECT_FALSE(Box(IDC_ANIMATION).enabled);
    EXPECT_FALSE(Box(IDC_MATERIALS).enabled);
    EXPECT_TRUE(SameOptions(options, ExportOptions())) << Describe(options);
}

TEST_F(OptionsDialog, OpeningCentresItOverItsOwner) {
    Run({});
    // back() on an empty list is undefined, hence the ASSERT. The last entry is the one to read,
    // since earlier dialogs may have left theirs in the record.
    ASSERT_FALSE(CenterWindowCalls().empty());
    EXPECT_EQ(CenterWindowCalls().back().child, LastDialogRun().dialog);
    EXPECT_EQ(CenterWindowCalls().back().parent, FakeHostWindow());
}

// The procedure runs inside the window system's code, which no exception
// may cross: when the host's CenterWindow fails (the stand-in's record of
// calls cannot grow), the message still returns.
TEST_F(OptionsDialog, NoExceptionLeavesTheProcedure) {
#if !MS3D_COUNT_ALLOCATIONS
    GTEST_SKIP() << "the failing allocator is not there under AddressSanitizer";
#else
    static char window;
    const HWND dialog = reinterpret_cast<HWND>(&window);
    // Enough calls that the record must grow, whatever room it has.
    const std::size_t calls = 2 * CenterWindowCalls().size() + 4;
    // For example, with 10 calls on record the loop makes 24 more. The record would need room for
    // 34, which a list that doubles its room at 10 entries does not have yet.
    const std::size_t before = CenterWindowCalls().size();
    // Allocated before memory starts to fail. The -1 marks calls that never returned, so a loop
    // cut short by an exception also shows in the results.
    std::vector<int> results(calls, -1);
    bool thrown = false;
    {
        // The inner block limits the failing allocations to the loop. The checks come after it
        // because gtest needs memory to build its messages.
        FailingAllocations failing;
        try {
            for (std::size_t i = 0; i < calls; ++i)
                results[i] = static_cast<int>(OptionsDialogProc(dialog, WM_INITDIALOG, 0, 0));
        } catch (...) {
            // Only noted here, and checked once allocation works again.
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_LT(CenterWindowCalls().size(), before + calls); // some calls did fail
    // TRUE also for the calls whose centring failed: in answer to WM_INITDIALOG it lets the system
    // set the default focus, and that answer must not depend on the centring.
    for (int result : results)
        EXPECT_EQ(result, TRUE);
#endif
}

TEST_F(OptionsDialog, EachBoxSetsItsOwnFlag) {
    struct Case {
        std::vector<DialogAction> clicks;
        ExportOptions expected;
    };
    // Animation, Materials and Vertex weights come after a click on their main box, since a
    // disabled box ignores clicks. Two clicks on No smoothing tick and untick it, which must give
    // the same options as no click at all.
    const Case cases[] = {
        {{ClickOn(IDC_BONES)}, Options(true, false, false, false, false, false)},
        {{ClickOn(IDC_BONES), ClickOn(IDC_ANIMATION)}, Options(true, true, false, false, false, false)},
        {{ClickOn(IDC_GEOMETRY)}, Options(false, false, false, true, false, false)},
        {{ClickOn(IDC_GEOMETRY), ClickOn(IDC_MATERIALS)}, Options(false, false, true, true, false, false)},
        {{ClickOn(IDC_SELECTED_BONES_ONLY)}, Options(false, false, false, false, true, false)},
        {{ClickOn(IDC_NO_SMOOTHING)}, Options(false, false, false, false, false, true)},
        {{ClickOn(IDC_NO_SMOOTHING), ClickOn(IDC_NO_SMOOTHING)}, ExportOptions()},
        {{ClickOn(IDC_BONES), ClickOn(IDC_VERTEX_WEIGHTS)},
         WithWeights(Options(true, false, false, false, false, false))},
    };
    for (const Case& c : cases) {
        std::vector<DialogAction> actions = c.clicks;
        // Each case ends with Export, so the flags are read after the ordinary way out of the
        // dialog and not after a close request.
        actions.push_back(ClickOn(IDC_EXPORT));
        EXPECT_EQ(Run(actions), 0);
        EXPECT_TRUE(SameOptions(options, c.expected)) << Describe(options);
    }
}

TEST_F(OptionsDialog, CloseRequestKeepsTheTicksOfThatMoment) {
    // Closing is not cancelling: the three ticks made before it count. The two clicks queued
    // behind the request come too late, so Bones stays clear both in the options and in its box.
    EXPECT_EQ(Run({ClickOn(IDC_GEOMETRY), ClickOn(IDC_MATERIALS), ClickOn(IDC_NO_SMOOTHING), CloseRequest(),
                   ClickOn(IDC_BONES), ClickOn(IDC_EXPORT)}),
              0);
    EXPECT_TRUE(LastDialogRun().endedByProcedure);
    EXPECT_TRUE(SameOptions(options, Options(false, false, true, true, false, true))) << Describe(options);
    EXPECT_FALSE(Box(IDC_BONES).checked);
}

// "All" leaves Vertex weights as the user left it, ticked or not.
TEST_F(OptionsDialog, AllKeepsVertexWeightsAsTheyStand) {
    // Bones is clicked first because Vertex weights is disabled until then. "All" would set
    // exportBones anyway, but it closes the dialog, so the weights box has to be ticked before it.
    EXPECT_EQ(Run({ClickOn(IDC_BONES), ClickOn(IDC_VERTEX_WEIGHTS), ClickOn(IDC_ALL)}), 0);
    EXPECT_TRUE(SameOptions(options, WithWeights(Options(true, true, true, true, false, false)))) << Describe(options);
    // The counterpart: Run has cleared the options, so a true flag here could only come from "All"
    // ticking Vertex weights by itself.
    EXPECT_EQ(Run({ClickOn(IDC_ALL)}), 0);
    EXPECT_FALSE(options.exportVertexWeights);
}

TEST_F(OptionsDialog, AllSetsTheMainFourAndKeepsTheRefinements) {
    struct Case {
        std::vector<DialogAction> before;
        bool selectedBonesOnly;
        bool noSmoothing;
    };
    // The last case ticks Bones before "All" and still expects all four main flags: "All" sets
    // them whatever their state and does not toggle them.
    const Case cases[] = {
        {{}, false, false},
        {{ClickOn(IDC_SELECTED_BONES_ONLY)}, true, false},
        {{ClickOn(IDC_NO_SMOOTHING)}, false, true},
        {{ClickOn(IDC_SELECTED_BONES_ONLY), ClickOn(IDC_NO_SMOOTHING), ClickOn(IDC_BONES)}, true, true},
    };
    for (const Case& c : cases) {
        std::vector<DialogAction> actions = c.before;
        actions.push_back(ClickOn(IDC_ALL));
        actions.push_back(ClickOn(IDC_NO_SMOOTHING)); // too late: "All" has closed the dialog
        EXPECT_EQ(Run(actions), 0);
        // After "All" the options and the boxes disagree: exportAnimation is true while the
        // Animation box is clear. The options are the result to go by.
        EXPECT_TRUE(SameOptions(options, Options(true, true, true, true, c.selectedBonesOnly, c.noSmoothing)))
            << Describe(options);
        // Closing at once, it leaves the boxes unticked.
        EXPECT_FALSE(Box(IDC_ANIMATION).checked);
        EXPECT_FALSE(Box(IDC_GEOMETRY).checked);
    }
}

// A main box and the box it enables.
struct DependentPair {
    int mainBox;
    int dependentBox;
    // Pointers to members let one loop serve all the pairs: options.*pair.mainFlag reads
    // exportBones for one row and exportGeometry for another.
    bool ExportOptions::*mainFlag;
    bool ExportOptions::*dependentFlag;
};
// Bones appears twice because it governs two boxes. The tests below run the dialog once per row,
// so each dependent box is tried by itself.
const DependentPair kDependentPairs[] = {
    {IDC_BONES, IDC_ANIMATION, &ExportOptions::exportBones, &ExportOptions::exportAnimation},
    {IDC_GEOMETRY, IDC_MATERIALS, &ExportOptions::exportGeometry, &ExportOptions::exportMaterials},
    {IDC_BONES, IDC_VERTEX_WEIGHTS, &ExportOptions::exportBones, &ExportOptions::exportVertexWeights},
};

TEST_F(OptionsDialog, ClearingAMainBoxDisablesAndClearsItsDependent) {
    for (const DependentPair& pair : kDependentPairs) {
        // Main on, dependent on, main off. Disabling the dependent box is not enough: if its flag
        // stayed set, the export would ask for animation without bones, a choice the boxes do not
        // otherwise allow.
        Run({ClickOn(pair.mainBox), ClickOn(pair.dependentBox), ClickOn(pair.mainBox), ClickOn(IDC_EXPORT)});
        EXPECT_FALSE(Box(pair.mainBox).checked);
        EXPECT_FALSE(Box(pair.dependentBox).enabled) << "box " << pair.dependentBox;
        EXPECT_FALSE(Box(pair.dependentBox).checked) << "box " << pair.dependentBox;
        EXPECT_FALSE(options.*pair.mainFlag);
        EXPECT_FALSE(options.*pair.dependentFlag);
    }
}

TEST_F(OptionsDialog, RetickingAMainBoxEnablesItsDependentStillClear) {
    for (const DependentPair& pair : kDependentPairs) {
        // The fourth click ticks the main box again. The dependent box can be used once more, but
        // its earlier tick is gone, and the user has to set it anew.
        Run({ClickOn(pair.mainBox), ClickOn(pair.dependentBox), ClickOn(pair.mainBox), ClickOn(pair.mainBox),
             ClickOn(IDC_EXPORT)});
        EXPECT_TRUE(Box(pair.mainBox).checked);
        EXPECT_TRUE(Box(pair.dependentBox).enabled) << "box " << pair.dependentBox;
        EXPECT_FALSE(Box(pair.dependentBox).checked) << "box " << pair.dependentBox;
        EXPECT_TRUE(options.*pair.mainFlag);
        EXPECT_FALSE(options.*pair.dependentFlag);
    }
}

TEST_F(OptionsDialog, AClickOnADisabledBoxDoesNothing) {
    // Each dependent box is clicked while its main box is clear. The clicks must change neither
    // the box nor the flag, and Export must still end the dialog normally.
    Run({ClickOn(IDC_ANIMATION), ClickOn(IDC_MATERIALS), ClickOn(IDC_VERTEX_WEIGHTS), ClickOn(IDC_EXPORT)});
    EXPECT_FALSE(Box(IDC_ANIMATION).checked);
    EXPECT_FALSE(Box(IDC_MATERIALS).checked);
    EXPECT_FALSE(Box(IDC_VERTEX_WEIGHTS).checked);
    EXPECT_TRUE(SameOptions(options, ExportOptions())) << Describe(options);
}

// Forwards to the options dialog, and right after its creation sends it a
// command that is not a click.
INT_PTR CALLBACK SendsANonClickNotification(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Forwarded first, so the dialog has finished its own setup when the extra commands arrive.
    const INT_PTR handled = OptionsDialogProc(hWnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) {
        const UINT kSetFocus = 6; // BN_SETFOCUS
        // WM_COMMAND carries the control id in the low word of wParam and the notification code in
        // the high word. BN_CLICKED is 0, so a procedure that looked at the id alone would take
        // this for a click on "All" and end the dialog.
        OptionsDialogProc(hWnd, WM_COMMAND, MAKEWPARAM(IDC_ALL, kSetFocus),
                          reinterpret_cast<LPARAM>(GetDlgItem(hWnd, IDC_ALL)));
        // CheckDlgButton sets the tick without a click notification. With Bones ticked, a
        // procedure that mistook the next command for a click would enable Animation, which makes
        // the mistake visible.
        CheckDlgButton(hWnd, IDC_BONES, BST_CHECKED);
        OptionsDialogProc(hWnd, WM_COMMAND, MAKEWPARAM(IDC_BONES, kSetFocus),
                          reinterpret_cast<LPARAM>(GetDlgItem(hWnd, IDC_BONES)));
    }
    // The dialog must see the real procedure's answer, as if the extra commands had not been sent.
    return handled;
}

TEST_F(OptionsDialog, CommandsOtherThanClicksAreIgnored) {
    // exportBones is expected to stay false although the wrapper ticked the Bones box: the flags
    // follow clicks and are not read off the boxes when Export ends the dialog.
    SetDialogActions({ClickOn(IDC_NO_SMOOTHING), ClickOn(IDC_EXPORT)});
    DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_EXPORT_OPTIONS), FakeHostWindow(), SendsANonClickNotification,
                   ParamOf(options));
    // "All" did not end the dialog, "Bones" did not enable "Animation": the
    // later clicks still arrived and nothing else changed.
    EXPECT_TRUE(SameOptions(options, Options(false, false, false, false, false, true))) << Describe(options);
    EXPECT_FALSE(Box(IDC_ANIMATION).enabled);
}

TEST_F(OptionsDialog, OtherMessagesGetTheDefaultHandling) {
    const UINT kMouseMove = 0x0200;
    // FALSE from a dialog procedure means "not handled" and leaves the message to the system. The
    // window is null and the parameter zero, so the procedure has to answer without using either.
    EXPECT_EQ(OptionsDialogProc(nullptr, kMouseMove, 0, 0), FALSE);
}

// ---- The dialog's layout -----------------------------------------------------

enum class Kind { PushButton, GroupBox, AutoCheckBox, Picture, Text };

// One row of the expected layout. Ids are written as plain numbers in the table, so a changed IDC_
// constant shows up as a mismatch. Controls without an id of their own have -1.
struct ExpectedControl {
    int id;
    Kind kind;
    const char* text; // null for the picture
    short x, y, cx, cy;
    bool disabled;
    bool tabStop;
};

// In template order.
const ExpectedControl kExpectedControls[] = {
    {1001, Kind::PushButton, "Export", 105, 115, 27, 15, false, true},
    {-1, Kind::GroupBox, "Export Options", 12, 9, 86, 97, false, false},
    {1004, Kind::AutoCheckBox, "Bones", 17, 45, 74, 9, false, true},
    {1005, Kind::AutoCheckBox, "GeometricObjects", 18, 23, 73, 9, false, true},
    {1006, Kind::AutoCheckBox, "Animation", 17, 56, 70, 9, true, true},
    {1007, Kind::AutoCheckBox, "Materials", 17, 33, 71, 9, true, true},
    {-1, Kind::Picture, nullptr, 103, 11, 63, 86, false, false},
    {-1, Kind::Text, "v1.1", 9, 119, 20, 11, false, false},
    {1002, Kind::PushButton, "All", 139, 115, 27, 15, false, true},
    {1011, Kind::AutoCheckBox, "Selected bones only", 17, 79, 76, 10, false, true},
    {1012, Kind::AutoCheckBox, "No smoothing", 17, 69, 66, 10, false, true},
    {1013, Kind::AutoCheckBox, "Vertex weights", 17, 89, 70, 10, true, true},
};

// The window class has to be looked at first, because button and static styles use the same low
// bits for different things. Any other button type counts as PushButton, even a default button, so
// ControlsInTemplateOrder checks for that one separately.
Kind KindOf(const DialogItemTemplate& item) {
    if (std::strcmp(item.windowClass, "Static") == 0)
        return (item.style & SS_TYPEMASK) == SS_BITMAP ? Kind::Picture : Kind::Text;
    switch (item.style & BS_TYPEMASK) {
    case BS_GROUPBOX:
        return Kind::GroupBox;
    case BS_AUTOCHECKBOX:
        return Kind::AutoCheckBox;
    default:
        return Kind::PushButton;
    }
}

TEST(OptionsDialogLayout, DialogIsASmallToolWindowWithoutSystemMenu) {
    const DialogTemplate& dialog = optionsDialogTemplate;
    // Version 1 with signature 0xFFFF is what marks the extended dialog template, the form that
    // DIALOGEX produces.
    EXPECT_EQ(dialog.dlgVer, 1);
    EXPECT_EQ(dialog.signature, 0xFFFF);
    EXPECT_STREQ(dialog.title, "Milkshape3d exporter");
    EXPECT_EQ(dialog.cx, 173);
    EXPECT_EQ(dialog.cy, 137);
    EXPECT_STREQ(dialog.typeface, "MS Sans Serif");
    EXPECT_EQ(dialog.pointsize, 8);
    // Compared as a whole, so one style bit too many fails just as one too few does.
    EXPECT_EQ(dialog.style, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION);
    EXPECT_EQ(dialog.style & WS_SYSMENU, 0u);
    EXPECT_EQ(dialog.exStyle, WS_EX_TOOLWINDOW);
}

TEST(OptionsDialogLayout, ControlsInTemplateOrder) {
    const DialogTemplate& dialog = optionsDialogTemplate;
    // Has to stop the test on a mismatch: the loop below uses the template's count to index
    // kExpectedControls. Order is part of the check because it is also the order of the Tab key.
    ASSERT_EQ(dialog.itemCount, std::size(kExpectedControls));
    for (std::size_t i = 0; i < dialog.itemCount; ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        const ExpectedControl& expected = kExpectedControls[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(item.id, expected.id);
        EXPECT_EQ(KindOf(item), expected.kind);
        if (expected.text) {
            EXPECT_STREQ(item.title, expected.text);
        } else {
            // The picture has no title text; it names its bitmap resource by number instead.
            EXPECT_EQ(item.title, nullptr);
            EXPECT_EQ(item.titleOrdinal, IDB_OPTIONS_PICTURE);
        }
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.cx, expected.cx);
        EXPECT_EQ(item.cy, expected.cy);
        EXPECT_EQ((item.style & WS_DISABLED) != 0, expected.disabled);
        EXPECT_EQ((item.style & WS_TABSTOP) != 0, expected.tabStop);
        // Masked with both bits and compared with both, so a control having just one of them
        // fails.
        EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        // Neither push button is the default button.
        EXPECT_NE(item.style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    }
}

// ---- The resource script against the tables ---------------------------------
//
// A reader for the statements ms3dexport.rc uses: LANGUAGE, DIALOGEX with
// STYLE, EXSTYLE, CAPTION, FONT and CONTROL lines, BITMAP and STRINGTABLE.

std::string SourceDirectory() { return MS3D_SOURCE_DIR; }

// text holds the characters as written, or for a String the content without its quotes. value is
// filled for a Number and stays 0 for the other types.
struct Token {
    enum Type { Word, Number, String, Punct } type;
    std::string text;
    long value = 0;
};

// Splits one line, so a string or statement has to end on the line where it began. A // outside a
// string drops the rest of the line.
std::vector<Token> Tokenise(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The casts matter because the <cctype> functions are undefined for negative values, which
        // a plain char may have for non-ASCII bytes.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '"') {
            std::string text;
            // A doubled quote stands for one quote inside the string: "a ""b""" gives a "b". The
            // pair is tested first, since its first half would otherwise end the string.
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    text += '"';
                    ++i;
                } else if (line[i] == '"') {
                    break;
                } else {
                    text += line[i];
                }
            }
            // Steps over the closing quote. If the string was never closed, i ends up one past the
            // size, and the outer loop still stops.
            ++i;
            tokens.push_back(Token{Token::String, text});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            std::size_t used = 0;
            // Base 0 accepts decimal and 0x numbers alike, and reads a leading 0 as octal. used
            // tells how many characters belonged to the number, so reading resumes at the comma or
            // blank after it.
            const long value = std::stol(line.substr(i), &used, 0);
            tokens.push_back(Token{Token::Number, line.substr(i, used), value});
            i += used;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t end = i;
            while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
                ++end;
            tokens.push_back(Token{Token::Word, line.substr(i, end - i)});
            i = end;
        } else {
            // Any other character becomes a token of its own. Fields gives a meaning only to the
            // comma.
            tokens.push_back(Token{Token::Punct, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// The names the script may use, with the values the C++ tables are built from. Ids are not among
// them: the reader takes the number in front of a statement, so the script has to give ids as
// digits. A new style name must be added here before the script can use it.
const std::map<std::string, long>& Symbols() {
    static const std::map<std::string, long> symbols = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_SETFONT", DS_SETFONT},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"SS_LEFT", SS_LEFT},
        {"SS_BITMAP", SS_BITMAP},
        {"LANG_ENGLISH", 0x09},
        {"SUBLANG_ENGLISH_US", 0x01},
    };
    return symbols;
}

// Reads comma-separated fields; a field is a number, a string, or symbols and
// numbers joined by '|'.
struct Field {
    // Set once a string was seen, which is how a control's title is told from the number of a
    // bitmap.
    bool isString = false;
    std::string text;
    long value = 0;
};

// Starts with one empty field, so n commas give n + 1 fields. "BS_AUTOCHECKBOX | WS_TABSTOP, 17"
// becomes 0x3 | 0x10000 = 0x10003 and 17. The '|' itself is skipped, because values within a field
// are joined by OR anyway.
std::vector<Field> Fields(const std::vector<Token>& tokens, std::size_t first) {
    std::vector<Field> fields(1);
    for (std::size_t i = first; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.type == Token::Punct && token.text == ",") {
            fields.emplace_back();
        } else if (token.type == Token::String) {
            fields.back().isString = true;
            fields.back().text = token.text;
        } else if (token.type == Token::Number) {
            // The field starts at 0, so a lone number comes through the OR unchanged, negative
            // ones such as -1 included.
            fields.back().value |= token.value;
        } else if (token.type == Token::Word) {
            auto symbol = Symbols().find(token.text);
            // An unknown name fails the running test but does not stop the reading, so all unknown
            // names in the script are reported in one go.
            if (symbol == Symbols().end())
                ADD_FAILURE() << "unknown symbol " << token.text;
            else
                fields.back().value |= symbol->second;
        }
    }
    return fields;
}

// One CONTROL line. Either title or titleOrdinal is filled, and the other stays empty or 0.
struct ScriptControl {
    std::string title;
    long titleOrdinal = 0;
    long id = 0;
    std::string windowClass;
    long style = 0;
    long x = 0, y = 0, cx = 0, cy = 0;
    long exStyle = 0;
};

// Built up over several lines: DIALOGEX creates it with its id, position and size, the head lines
// fill in styles, caption and font, and the body adds controls in script order.
struct ScriptDialog {
    long id = 0;
    long x = 0, y = 0, cx = 0, cy = 0;
    long style = 0;
    long exStyle = 0;
    std::string caption;
    long pointsize = 0;
    std::string typeface;
    long weight = 0, italic = 0, charset = 0;
    std::vector<ScriptControl> controls;
};

// Bitmaps and strings are keyed by their id, so if an id were repeated, its last text would win.
struct Script {
    long language = 0;
    std::vector<ScriptDialog> dialogs;
    std::map<long, std::string> bitmaps;
    std::map<long, std::string> strings;
};

// Reads the script line by line, with block remembering where it is. Head states last from the
// opening statement to BEGIN, body states from there to END. Fields are fetched with at(), so a
// statement that is too short throws and is not read past its end.
Script ReadScript(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    Script script;
    enum class Block { None, DialogHead, DialogBody, StringsHead, StringsBody } block = Block::None;
    std::string line;
    while (std::getline(in, line)) {
        // Preprocessor lines are dropped without effect: nothing is included or defined.
        if (!line.empty() && line[0] == '#')
            continue;
        const std::vector<Token> tokens = Tokenise(line);
        if (tokens.empty())
            continue;
        const std::string first = tokens[0].text;
        if (first == "BEGIN") {
            // BEGIN alone does not say what it opens, so the state before it decides: a dialog
            // head leads to the dialog body, anything else to string rows.
            block = block == Block::DialogHead ? Block::DialogBody : Block::StringsBody;
        } else if (first == "END") {
            block = Block::None;
        } else if (first == "LANGUAGE") {
            const std::vector<Field> f = Fields(tokens, 1);
            // A Windows language id has the sublanguage above the low ten bits: (1 << 10) | 9 =
            // 1033 for US English, the value IsInUsEnglish expects.
            script.language = (f.at(1).value << 10) | f.at(0).value;
        } else if (first == "STRINGTABLE") {
            block = Block::StringsHead;
        } else if (block == Block::StringsBody) {
            // A row is the id directly followed by its text. This branch goes by the block alone,
            // since a row begins with a number and no keyword.
            script.strings[tokens.at(0).value] = tokens.at(1).text;
        } else if (block == Block::DialogBody && first == "CONTROL") {
            const std::vector<Field> f = Fields(tokens, 1);
            ScriptControl control;
            control.title = f.at(0).text;
            // A string title leaves the ordinal at 0. Otherwise the first field is the bitmap's
            // number, and title above stays empty.
            control.titleOrdinal = f.at(0).isString ? 0 : f.at(0).value;
            control.id = f.at(1).value;
            control.windowClass = f.at(2).text;
            // The resource compiler gives every CONTROL these two styles.
            control.style = f.at(3).value | WS_CHILD | WS_VISIBLE;
            control.x = f.at(4).value;
            control.y = f.at(5).value;
            control.cx = f.at(6).value;
            control.cy = f.at(7).value;
            control.exStyle = f.size() > 8 ? f[8].value : 0;
            script.dialogs.back().controls.push_back(control);
        } else if (block == Block::DialogHead && first == "STYLE") {
            // Assigns and does not add, so STYLE has to come before FONT, whose branch puts
            // DS_SETFONT into the same value.
            script.dialogs.back().style = Fields(tokens, 1).at(0).value;
        } else if (block == Block::DialogHead && first == "EXSTYLE") {
            script.dialogs.back().exStyle = Fields(tokens, 1).at(0).value;
        } else if (block == Block::DialogHead && first == "CAPTION") {
            script.dialogs.back().caption = tokens.at(1).text;
        } else if (block == Block::DialogHead && first == "FONT") {
            const std::vector<Field> f = Fields(tokens, 1);
            ScriptDialog& dialog = script.dialogs.back();
            dialog.pointsize = f.at(0).value;
            dialog.typeface = f.at(1).text;
            // Weight, italic and charset may be left out. They then become 0, 0 and 1, where 1 is
            // DEFAULT_CHARSET.
            dialog.weight = f.size() > 2 ? f[2].value : 0;
            dialog.italic = f.size() > 3 ? f[3].value : 0;
            dialog.charset = f.size() > 4 ? f[4].value : 1;
            dialog.style |= DS_SETFONT; // implied by FONT
        } else if (tokens.size() > 1 && tokens[1].text == "DIALOGEX") {
            // The fields begin after the id and the keyword and give x, y, width and height in
            // that order.
            const std::vector<Field> f = Fields(tokens, 2);
            ScriptDialog dialog;
            dialog.id = tokens[0].value;
            dialog.x = f.at(0).value;
            dialog.y = f.at(1).value;
            dialog.cx = f.at(2).value;
            dialog.cy = f.at(3).value;
            // Stored before its head and body are read, because the lines that follow fill it in
            // through dialogs.back().
            script.dialogs.push_back(dialog);
            block = Block::DialogHead;
        } else if (tokens.size() > 2 && tokens[1].text == "BITMAP") {
            script.bitmaps[tokens[0].value] = tokens[2].text;
        } else {
            // Statements the reader does not know are failures, so nothing in the script can
            // escape the comparison unnoticed.
            ADD_FAILURE() << "unexpected line in the resource script: " << line;
        }
    }
    return script;
}

class ResourceScript : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one parsed script. A
    // failure while reading is reported for the suite and not for a single test.
    static void SetUpTestSuite() { script = ReadScript(SourceDirectory() + "/plugin/ms3dexport.rc"); }
    static Script script;
};
Script ResourceScript::script;

TEST_F(ResourceScript, IsInUsEnglish) { EXPECT_EQ(script.language, 1033); }

TEST_F(ResourceScript, DialogMatchesTheTable) {
    // Has to hold before element 0 is taken.
    ASSERT_EQ(script.dialogs.size(), 1u);
    const ScriptDialog& dialog = script.dialogs[0];
    const DialogTemplate& table = optionsDialogTemplate;
    EXPECT_EQ(dialog.id, IDD_EXPORT_OPTIONS);
    EXPECT_EQ(dialog.x, table.x);
    EXPECT_EQ(dialog.y, table.y);
    EXPECT_EQ(dialog.cx, table.cx);
    EXPECT_EQ(dialog.cy, table.cy);
    // Parsed values are signed long, while the table has DWORD. WS_POPUP is the top bit of 32, so
    // both sides are brought to the same unsigned type before comparing.
    EXPECT_EQ(static_cast<DWORD>(dialog.style), table.style);
    EXPECT_EQ(static_cast<DWORD>(dialog.exStyle), table.exStyle);
    EXPECT_EQ(dialog.caption, table.title);
    EXPECT_EQ(dialog.pointsize, table.pointsize);
    EXPECT_EQ(dialog.typeface, table.typeface);
    EXPECT_EQ(dialog.weight, table.weight);
    EXPECT_EQ(dialog.italic, table.italic);
    EXPECT_EQ(dialog.charset, table.charset);

    // Stops on a mismatch, since the loop indexes both lists with the table's count.
    ASSERT_EQ(dialog.controls.size(), table.itemCount);
    for (std::size_t i = 0; i < table.itemCount; ++i) {
        const ScriptControl& control = dialog.controls[i];
        const DialogItemTemplate& item = table.items[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(control.id, item.id);
        EXPECT_EQ(control.windowClass, item.windowClass);
        // The picture's title is null in the table but empty in the parsed script. Comparing a
        // std::string with a null pointer would be undefined.
        EXPECT_EQ(control.title, item.title ? item.title : "");
        EXPECT_EQ(control.titleOrdinal, item.titleOrdinal);
        EXPECT_EQ(static_cast<DWORD>(control.style), item.style);
        EXPECT_EQ(static_cast<DWORD>(control.exStyle), item.exStyle);
        EXPECT_EQ(control.x, item.x);
        EXPECT_EQ(control.y, item.y);
        EXPECT_EQ(control.cx, item.cx);
        EXPECT_EQ(control.cy, item.cy);
    }
}

TEST_F(ResourceScript, StringTableMatchesTheTable) {
    std::map<long, std::string> table;
    for (const StringTableEntry& entry : stringTable)
        table[entry.id] = entry.text;
    // Comparing whole maps finds entries missing on either side as well as differing texts.
    EXPECT_EQ(script.strings, table);
    // Checked separately because the comparison above would also pass if both sides had an entry
    // 2.
    EXPECT_EQ(script.strings.count(2), 0u);
}

// Reads size bytes, at most four, lowest byte first, by starting at the highest. The bytes 8C 00
// 00 00 give 140. Without the unsigned char cast, 8C could be negative and fill the upper bits
// with ones. at() throws past the end.
std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

TEST_F(ResourceScript, PictureIsA95By140TrueColourBitmap) {
    ASSERT_EQ(script.bitmaps.count(IDB_OPTIONS_PICTURE), 1u);
    // Opened as binary, so no line-end translation can change the bytes or their number.
    std::ifstream in(SourceDirectory() + "/plugin/" + script.bitmaps[IDB_OPTIONS_PICTURE], std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 14 bytes of file header and 40 of info header, so every field read below lies inside the
    // data.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Little(bytes, 2, 4), bytes.size());
    EXPECT_EQ(Little(bytes, 14, 4), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(Little(bytes, 18, 4), 95u);  // width
    EXPECT_EQ(Little(bytes, 22, 4), 140u); // height, rows bottom-up
    EXPECT_EQ(Little(bytes, 28, 2), 24u);  // bits per pixel
    EXPECT_EQ(Little(bytes, 30, 4), 0u);   // BI_RGB
    // Bitmap rows are padded to a multiple of four bytes: 95 * 3 = 285 bytes of pixels become 288.
    const std::uint32_t rowSize = (95 * 3 + 3) / 4 * 4;
    // The field at 10 is where the pixels start. From there 288 * 140 = 40320 bytes must follow,
    // with nothing missing and nothing after them.
    EXPECT_EQ(bytes.size(), Little(bytes, 10, 4) + rowSize * 140);
}

// ---- The stand-in's dialog rules ---------------------------------------------

// Answers nothing, so every message gets the default handling; records what
// arrives.
struct Arrived {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // Lets the test compare whole message lists with one EXPECT_EQ.
    bool operator==(const Arrived& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};
// At namespace scope because a dialog procedure is a plain function and cannot carry a list of its
// own. It keeps its content between dialogs, so a test has to clear it first.
std::vector<Arrived> deafMessages;
INT_PTR CALLBACK DeafProcedure(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    deafMessages.push_back(Arrived{msg, wParam, lParam});
    return FALSE;
}

TEST_F(OptionsDialog, StandinEndsADialogThatIgnoresEveryCloseRequest) {
    deafMessages.clear();
    SetDialogActions({ClickOn(IDC_BONES), CloseRequest()});
    // The 42 is an arbitrary parameter that must turn up again as the lParam of WM_INITDIALOG. The
    // result is 0 although the procedure never ended the dialog; only endedByProcedure tells the
    // two endings apart.
    EXPECT_EQ(DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_EXPORT_OPTIONS), FakeHostWindow(), DeafProcedure, 42), 0);
    EXPECT_FALSE(LastDialogRun().endedByProcedure);
    ASSERT_EQ(deafMessages.size(), 6u);
    EXPECT_EQ(deafMessages[0].msg, WM_INITDIALOG);
    EXPECT_NE(deafMessages[0].wParam, 0u); // the first tab stop, "Export"
    EXPECT_EQ(deafMessages[0].lParam, 42);
    EXPECT_EQ(deafMessages[1].msg, WM_COMMAND);
    EXPECT_EQ(deafMessages[1].wParam, MAKEWPARAM(IDC_BONES, BN_CLICKED));
    EXPECT_NE(deafMessages[1].lParam, 0); // the box's window
    const std::vector<Arrived> closing(deafMessages.begin() + 2, deafMessages.end());
    const std::vector<Arrived> expected = {
        {WM_CLOSE, 0, 0},
        {WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}, // default handling of the close request
        {WM_CLOSE, 0, 0},                                  // the actions ran out
        {WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0},
    };
    EXPECT_EQ(closing, expected);
    EXPECT_TRUE(Box(IDC_BONES).checked); // the auto check box ticked itself
}

TEST_F(OptionsDialog, StandinPlaysOneActionListPerDialog) {
    Run({ClickOn(IDC_BONES)});
    EXPECT_TRUE(Box(IDC_BONES).checked);
    Run({});
    EXPECT_FALSE(Box(IDC_BONES).checked);
}

TEST_F(OptionsDialog, StandinFailsForADialogTheModuleLacks) {
    static char otherModule;
    // The address of a local static serves as a module handle different from the attached one. The
    // -1 sets a failed creation apart from the 0 of a dialog that ran.
    EXPECT_EQ(DialogBoxParam(reinterpret_cast<HINSTANCE>(&otherModule), MAKEINTRESOURCE(IDD_EXPORT_OPTIONS),
                             FakeHostWindow(), OptionsDialogProc, 0),
              -1);
    // Here the module is the right one, but it has no template with the number 102.
    EXPECT_EQ(DialogBoxParam(hInstance, MAKEINTRESOURCE(102), FakeHostWindow(), OptionsDialogProc, 0), -1);
}

// ---- Option switches as clicks -----------------------------------------------

TEST(DialogClicks, OptionSwitchesBecomeClicksTheDialogAccepts) {
    // clicks is the exact sequence expected, and result is what the dialog makes of it. result
    // differs from wanted where all is set, since "All" adds the four main flags.
    struct Case {
        const char* name;
        ExportOptions wanted;
        bool all;
        std::vector<int> clicks;
        ExportOptions result;
    };
    const ExportOptions none;
    // A main box comes before its dependents, and one closing click ends the list: "All" takes the
    // place of Export. For weights with "All", Bones is clicked only to enable the weights box.
    // The last case is accepted although it has animation without bones, because "All" sets both.
    const Case cases[] = {
        {"nothing", none, false, {IDC_EXPORT}, none},
        {"everything",
         Options(true, true, true, true, true, true),
         false,
         {IDC_GEOMETRY, IDC_MATERIALS, IDC_BONES, IDC_ANIMATION, IDC_SELECTED_BONES_ONLY, IDC_NO_SMOOTHING, IDC_EXPORT},
         Options(true, true, true, true, true, true)},
        {"bones and animation",
         Options(true, true, false, false, false, false),
         false,
         {IDC_BONES, IDC_ANIMATION, IDC_EXPORT},
         Options(true, true, false, false, false, false)},
        {"geometry unsmoothed",
         Options(false, false, false, true, false, true),
         false,
         {IDC_GEOMETRY, IDC_NO_SMOOTHING, IDC_EXPORT},
         Options(false, false, false, true, false, true)},
        {"all", none, true, {IDC_ALL}, Options(true, true, true, true, false, false)},
        {"all with refinements",
         Options(false, false, false, false, true, true),
         true,
         {IDC_SELECTED_BONES_ONLY, IDC_NO_SMOOTHING, IDC_ALL},
         Options(true, true, true, true, true, true)},
        {"bones with vertex weights",
         WithWeights(Options(true, true, false, false, false, false)),
         false,
         {IDC_BONES, IDC_ANIMATION, IDC_VERTEX_WEIGHTS, IDC_EXPORT},
         WithWeights(Options(true, true, false, false, false, false))},
        {"all with vertex weights",
         WithWeights(none),
         true,
         {IDC_BONES, IDC_VERTEX_WEIGHTS, IDC_ALL},
         WithWeights(Options(true, true, true, true, false, false))},
        {"all covers animation without bones",
         Options(false, true, true, false, false, false),
         true,
         {IDC_ALL},
         Options(true, true, true, true, false, false)},
    };
    // These tests have no fixture, so the module is attached here before hInstance is used.
    DllMain(FakeModule(), DLL_PROCESS_ATTACH, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that success empties the message and does not merely leave it
        // alone.
        std::string error = "stale";
        const std::vector<DialogAction> actions = ClicksForOptions(c.wanted, c.all, &error);
        EXPECT_EQ(error, "");
        std::vector<int> clicked;
        for (const DialogAction& action : actions) {
            EXPECT_EQ(action.kind, DialogAction::Click);
            clicked.push_back(action.controlId);
        }
        EXPECT_EQ(clicked, c.clicks);

        // The clicks are also played through the real dialog procedure, starting from clear
        // options. A list that matched on paper but hit a disabled box would fail here.
        ExportOptions options;
        SetDialogActions(actions);
        DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_EXPORT_OPTIONS), FakeHostWindow(), OptionsDialogProc,
                       ParamOf(options));
        EXPECT_TRUE(SameOptions(options, c.result)) << Describe(options);
    }
}

TEST(DialogClicks, ABoxThatWouldStayDisabledIsRefused) {
    struct Case {
        ExportOptions wanted;
        const char* error;
    };
    // The last cases show that other options do not make up for a missing main box: geometry does
    // not help animation, nor do bones with a valid animation help materials.
    const Case cases[] = {
        {Options(false, true, false, false, false, false),
         "--animation needs --bones: the Animation box is enabled only while Bones is ticked"},
        {Options(false, false, true, false, false, false),
         "--materials needs --geometry: the Materials box is enabled only while GeometricObjects is ticked"},
        {Options(false, true, false, true, false, true),
         "--animation needs --bones: the Animation box is enabled only while Bones is ticked"},
        {Options(true, true, true, false, false, false),
         "--materials needs --geometry: the Materials box is enabled only while GeometricObjects is ticked"},
        {WithWeights(Options(false, false, false, true, false, false)),
         "--weights needs --bones: the Vertex weights box is enabled only while Bones is ticked"},
    };
    for (const Case& c : cases) {
        std::string error;
        // An empty list can only mean refusal, because even a request for nothing yields one
        // click, on Export.
        EXPECT_TRUE(ClicksForOptions(c.wanted, false, &error).empty());
        EXPECT_EQ(error, c.error);
        // The message is optional: with a null pointer the refusal shows in the empty list alone.
        EXPECT_TRUE(ClicksForOptions(c.wanted, false, nullptr).empty());
    }
}

} // namespace
