/*
 * Drives the editor's text input key by key: the number entry, the name and description fields and
 * the script editor, followed by the script's line layout, mouse caret and UTF-8 helpers. A key
 * goes to the first owner that wants it, and the result of f.Key tells whether the editor handled
 * it or leaves it to the host. Carets are byte offsets into UTF-8 text, and the editing code has
 * to keep them at the start of a character. Edits show up in the callback log, mostly one line per
 * change, while values set from outside leave none.
 */
#include <clocale>

#include "editor/utf8_text.h"
#include "editor_test_support.h"

namespace
{
constexpr int kBack = 8, kEnter = 13, kEsc = 27, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
              kDown = 40, kDel = 46;

// A script editor whose geometry wraps at W characters: 10 units per character.
void SetScriptGeometry(TubrixGUIControl& e, int widthInChars, int visibleLines = 5)
{
    // The tests that need line layout set these sizes by hand, because a new control has a
    // character width of 0. Text begins 40 units to the right of the area's edge, and the first
    // line covers y from 100 to 120.
    e.scriptEditor.charWidth = 10.f;
    e.scriptEditor.lineHeight = 20.f;
    e.scriptEditor.areaRect = IRECT(0.f, 100.f, 40.f + 10.f * static_cast<float>(widthInChars),
                                    100.f + 20.f * static_cast<float>(visibleLines));
    e.scriptEditor.textRect = IRECT(40.f, 100.f, 40.f + 10.f * static_cast<float>(widthInChars),
                                    100.f + 20.f * static_cast<float>(visibleLines));
}

// The script editor takes keys only on the EDIT page, so its tests have to start there.
EditorStartValues EditPage()
{
    EditorStartValues v;
    v.playerView = false;
    return v;
}
} // namespace

// ----- Number entry -----

TEST(NumberEntry, KeysBuildOnlyASignedDecimal)
{
    struct Case
    {
        const char* keys; // typed one by one
        const char* text;
    };
    // A sign is accepted only as the first character and a full stop only once; anything else that
    // is not a digit is dropped while typing goes on. So "1-2" loses its minus and becomes 12, and
    // the decimal comma of "1,5" vanishes, leaving 15.
    const Case cases[] = {
        {"-12.5", "-12.5"}, {"1-2", "12"},  {"1..2", "1.2"}, {"+3", "+3"}, {"3+", "3"},
        {"1,5", "15"},      {"a7b", "7"},   {"--1", "-1"},   {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        EditorFixture f;
        f.editor->numberEntry.field = 0;
        for (const char* k = c.keys; *k; ++k)
        {
            // The character serves as key code and as text. A full stop has code 46, the same as
            // kDel, so the entry has to go by the text to tell the two apart.
            const char s[2] = {*k, 0};
            EXPECT_TRUE(f.Key(*k, s));
        }
        EXPECT_EQ(f.editor->numberEntry.text, c.text);
    }
}

// While the entry is open it claims every key, even those it does nothing with, so they do not
// reach the host behind it. Backspace on an empty entry does not close it, and nothing is reported
// before the commit.
TEST(NumberEntry, ModifiersAndNonCharacterKeysChangeNothingButAreHandled)
{
    EditorFixture f;
    f.editor->numberEntry.field = 3;
    EXPECT_TRUE(f.Key('5', "5", true));
    EXPECT_TRUE(f.Key('5', "5", false, true));
    EXPECT_TRUE(f.Key(kLeft));
    EXPECT_EQ(f.editor->numberEntry.text, "");
    EXPECT_TRUE(f.Key(kBack)); // empty: stays open and empty
    EXPECT_EQ(f.editor->numberEntry.field, 3);
    f.Type("42");
    EXPECT_TRUE(f.Key(kBack));
    EXPECT_EQ(f.editor->numberEntry.text, "4");
    EXPECT_TRUE(f.log.lines.empty());
}

TEST(NumberEntry, CommitStoresLimitedValuesAndAlwaysCloses)
{
    struct Case
    {
        int field;
        const char* text;
        std::vector<std::string> calls;
    };
    // Field 0 is the input trim, 1 the output trim, and 2 to 7 are the bypass gains of sections 0
    // to 5, so field 7 reports section 5. Trims are limited to -120 through 24 and gains to -60
    // through 60. Text that is not a whole number, such as "-." or "1-2", changes nothing and the
    // entry closes all the same.
    const Case cases[] = {
        {0, "30", {"setTrim(1,24)"}},
        {1, "-200", {"setTrim(0,-120)"}},
        {0, "0", {}},                      // unchanged
        {0, "+3", {"setTrim(1,3)"}},
        {1, "12.", {"setTrim(0,12)"}},
        {1, ".5", {"setTrim(0,0.5)"}},
        {2, "75", {"setSectionBypassGain(0,60)"}},
        {7, "-61", {"setSectionBypassGain(5,-60)"}},
        {4, "0", {}},                      // unchanged bypass gain
        {0, "", {}},   {0, "-", {}},  {0, ".", {}},
        {0, "-.", {}}, {0, "1-2", {}}, {0, "+", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.field) + " '" + c.text + "'");
        EditorFixture f;
        f.editor->numberEntry.field = c.field;
        f.editor->numberEntry.text = c.text;
        EXPECT_TRUE(f.Key(kEnter));
        EXPECT_EQ(f.log.lines, c.calls);
        EXPECT_EQ(f.editor->numberEntry.field, -1);
        EXPECT_EQ(f.editor->numberEntry.text, "");
    }
}

// The second 75 is limited to 60 before it is compared with the stored gain, so it counts as
// unchanged.
TEST(NumberEntry, CommittedBypassGainIsStoredAndReportedOnce)
{
    EditorFixture f;
    f.editor->numberEntry.field = 2;
    f.Type("75");
    f.Key(kEnter);
    EXPECT_EQ(f.editor->sectionBypassGains[0], 60.0);
    f.editor->numberEntry.field = 2;
    f.Type("75");
    f.Key(kEnter); // 60 again: no second call
    EXPECT_EQ(f.log.lines, std::vector<std::string>{"setSectionBypassGain(0,60)"});
}

// The text "-5" would be a valid trim, so the unchanged 0 shows that Escape throws the entry away
// instead of committing it.
TEST(NumberEntry, EscapeClosesWithoutAnyCall)
{
    EditorFixture f;
    f.editor->numberEntry.field = 1;
    f.Type("-5");
    EXPECT_TRUE(f.Key(kEsc));
    EXPECT_EQ(f.editor->numberEntry.field, -1);
    EXPECT_EQ(f.editor->numberEntry.text, "");
    EXPECT_TRUE(f.log.lines.empty());
    EXPECT_EQ(f.editor->outputTrimDb, 0.0);
}

TEST(NumberEntry, ReadsAFullStopWhateverTheProcessLocale)
{
    // A locale with a decimal comma, when the system has one; the C library's reader would stop at ".".
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may no longer be valid after the next call, so the name is copied
    // before the locale changes.
    const std::string saved = previous ? previous : "C";
    // A null result means the system lacks this locale and the current one stays in force; the
    // test then still runs, but only proves the plain case.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EditorFixture f;
    f.editor->numberEntry.field = 0;
    f.editor->numberEntry.text = "2.5";
    f.Key(kEnter);
    // The locale is shared by the whole process and is put back as soon as the key has been
    // handled, so that neither the checks below nor later tests run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(f.editor->inputTrimDb, 2.5) << (comma ? "with a decimal-comma locale" : "in the C locale");
    EXPECT_EQ(f.log.lines, std::vector<std::string>{"setTrim(1,2.5)"});
}

// The first argument picks the input trim when true. Unlike SetTrims, this call stands for an edit
// and is reported, but only if the limited value is new: 30 becomes 24, and the 24 that follows is
// silent.
TEST(NumberEntry, SetTrimLimitsAndSkipsUnchangedValues)
{
    EditorFixture f;
    f.editor->SetTrim(true, 30.0);
    f.editor->SetTrim(true, 24.0);
    f.editor->SetTrim(false, -500.0);
    f.editor->SetTrim(false, 6.5);
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"setTrim(1,24)", "setTrim(0,-120)", "setTrim(0,6.5)"}));
    EXPECT_EQ(f.editor->inputTrimDb, 24.0);
    EXPECT_EQ(f.editor->outputTrimDb, 6.5);
}

// ----- Text fields -----

TEST(TextFields, KeysEditTheFocusedFieldAndReportEveryChange)
{
    // Each case puts the caret at a byte offset, presses the keys and then types the text. In the
    // last four strings the middle character takes bytes 1 and 2, so the z starts at 3 and a move
    // or deletion covers two bytes in one go. Backspace at the start reports nothing, whereas
    // Delete at the end reports the unchanged text.
    struct Case
    {
        const char* start;
        std::uint64_t caret;
        std::vector<int> keys; // virtual keys without a character
        const char* typed;     // then typed
        const char* text;
        std::uint64_t caretAfter;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Amp", 3, {kBack}, "", "Am", 2, {"setDesignName(Am)"}},
        {"Amp", 0, {kBack}, "", "Amp", 0, {}},
        {"Amp", 3, {kDel}, "", "Amp", 3, {"setDesignName(Amp)"}},
        {"Amp", 0, {kDel}, "", "mp", 0, {"setDesignName(mp)"}},
        {"Amp", 3, {kLeft, kLeft}, "X", "AXmp", 2, {"setDesignName(AXmp)"}},
        {"Amp", 3, {kRight}, "", "Amp", 3, {}},
        {"Amp", 0, {kLeft}, "", "Amp", 0, {}},
        {"a\xC3\xA9z", 3, {kLeft}, "", "a\xC3\xA9z", 1, {}},          // over the two-byte character at once
        {"a\xC3\xA9z", 1, {kRight}, "", "a\xC3\xA9z", 3, {}},
        {"a\xC3\xA9z", 3, {kBack}, "", "az", 1, {"setDesignName(az)"}}, // removes both bytes
        {"a\xC3\xA9z", 1, {kDel}, "", "az", 1, {"setDesignName(az)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.start) + " @" + std::to_string(c.caret));
        EditorFixture f;
        TextField& field = f.editor->designNameField;
        field.text = c.start;
        field.caret = c.caret;
        field.focused = true;
        for (int k : c.keys)
            EXPECT_TRUE(f.Key(k));
        f.Type(c.typed);
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(field.caret, c.caretAfter);
        EXPECT_EQ(f.log.lines, c.calls);
    }
}

TEST(TextFields, EnterEscapeAndModifiersEndOrIgnore)
{
    EditorFixture f;
    TextField& d = f.editor->designDescriptionField;
    d.focused = true;
    f.Type("hi");
    EXPECT_TRUE(f.Key('S', "s", true));                 // Ctrl+S: nothing, handled
    EXPECT_TRUE(f.Key('S', "\xC3", false));            // a byte that reads negative: nothing
    EXPECT_TRUE(f.Key(9, "\t"));                        // a control character: nothing
    EXPECT_EQ(d.text, "hi");
    EXPECT_TRUE(f.Key(kEnter));
    EXPECT_FALSE(d.focused);
    EXPECT_EQ(d.text, "hi");
    // Each typed character has already been reported with the full text, so Enter only gives up
    // the focus and adds no third line.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"setDesignDescription(h)", "setDesignDescription(hi)"}));
    d.focused = true;
    EXPECT_TRUE(f.Key(kEsc));
    EXPECT_FALSE(d.focused);
}

// A setter may shorten the text or change the characters under the caret. The caret is therefore
// limited to the new length (6 becomes 2) and then moved back to the start of the character it
// falls in, so that the next typed character cannot split one.
TEST(TextFields, SettersKeepTheCaretOnACharacterOfTheNewText)
{
    EditorFixture f;
    TextField& n = f.editor->designNameField;
    n.caret = 0;
    f.editor->SetDesignName("abcdef");
    n.caret = 6;
    f.editor->SetDesignName("ab");
    EXPECT_EQ(n.caret, 2u);
    n.caret = 2;
    f.editor->SetDesignName("a\xE2\x82\xAC"); // caret 2 would split the euro sign
    EXPECT_EQ(n.caret, 1u);
    n.focused = true;
    f.Type("x");
    EXPECT_EQ(n.text, "ax\xE2\x82\xAC");
    // Three setter calls and one typed character give one line: only the typed change is reported.
    EXPECT_TRUE(f.log.lines.size() == 1u);
}

// The order is number entry, name, description, script. Several owners are active at once here,
// and each key must reach only the first of them; the script editor keeps its focus flag
// throughout and gets a key only when the others are out of the way.
TEST(KeyRouting, OwnersTakeKeysInOrder)
{
    EditorFixture f(1392, 783, EditPage());
    TubrixGUIControl& e = *f.editor;
    ASSERT_TRUE(e.scriptEditor.focused); // focused from construction on
    e.numberEntry.field = 0;
    e.designNameField.focused = true;
    f.Type("1");
    EXPECT_EQ(e.numberEntry.text, "1");
    EXPECT_EQ(e.designNameField.text, "");
    e.numberEntry.field = -1;
    f.Type("n");
    EXPECT_EQ(e.designNameField.text, "n");
    e.designNameField.focused = false;
    e.designDescriptionField.focused = true;
    f.Type("d");
    EXPECT_EQ(e.designDescriptionField.text, "d");
    e.designDescriptionField.focused = false;
    f.Type("s");
    EXPECT_EQ(e.scriptEditor.text, "s");
    // On PLAY the script takes no keys; nothing else is focused, so the key goes back to the host.
    e.playerView = true;
    EXPECT_FALSE(f.Key('Q', "q"));
    e.playerView = false;
    e.scriptEditor.focused = false;
    EXPECT_FALSE(f.Key('Q', "q"));
}

// ----- Script editor -----

TEST(ScriptEditor, LogicalLineMovesUseByteColumns)
{
    // The first line covers bytes 0 to 2 and the second starts at 3. Up and Down keep the column,
    // limited to the length of the target line: caret 6 is column 3, the line above has only two
    // bytes, so Up lands on 2. With no line above or below, the caret stays where it is.
    struct Case
    {
        std::uint64_t caret;
        int key;
        std::uint64_t after;
    };
    // "ab\ncdef": the caret moves between the two logical lines.
    const Case cases[] = {
        {6, kUp, 2},  {6, kHome, 3}, {6, kEnd, 7}, {1, kDown, 4}, {1, kUp, 1},  {5, kDown, 5},
        {3, kUp, 0},  {2, kDown, 5}, {0, kEnd, 2}, {7, kHome, 3}, {7, kLeft, 6}, {7, kRight, 7},
        {0, kLeft, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.caret) + " key " + std::to_string(c.key));
        EditorFixture f(1392, 783, EditPage());
        f.editor->scriptEditor.text = "ab\ncdef";
        f.editor->scriptEditor.caret = c.caret;
        EXPECT_TRUE(f.Key(c.key));
        EXPECT_EQ(f.editor->scriptEditor.caret, c.after);
        // Moving the caret leaves the text alone and so must not report a script change, which
        // would make the receiver handle the same script again.
        EXPECT_TRUE(f.log.lines.empty());
    }
}

// Because columns count bytes, the same column on another line can fall inside a longer character.
// The second line starts at byte 7, so caret 11 is column 4, which is the middle of the second
// euro sign above.
TEST(ScriptEditor, UpAndDownNeverLandInsideACharacter)
{
    EditorFixture f(1392, 783, EditPage());
    ScriptEditorState& s = f.editor->scriptEditor;
    s.text = "\xE2\x82\xAC\xE2\x82\xAC\nabcdef"; // two euro signs (3 bytes each), then six letters
    s.caret = 11;                                  // column 4 of the second line
    f.Key(kUp);
    EXPECT_EQ(s.caret, 3u); // byte 4 is inside the second euro sign: back to its start
    s.caret = 1;            // a caret inside a character (set from outside) moves as from its start
    f.Key(kRight);
    EXPECT_EQ(s.caret, 3u);
}

TEST(ScriptEditor, EditingKeysReportTheWholeScript)
{
    EditorFixture f(1392, 783, EditPage());
    ScriptEditorState& s = f.editor->scriptEditor;
    f.Type("ab");
    f.Key(kEnter);
    f.Type("c");
    EXPECT_EQ(s.text, "ab\nc");
    EXPECT_EQ(s.caret, 4u);
    f.Key(kLeft);
    f.Key(kBack); // removes the line feed
    EXPECT_EQ(s.text, "abc");
    EXPECT_EQ(s.caret, 2u);
    f.Key(kDel);
    EXPECT_EQ(s.text, "ab");
    f.Key(kEnd);
    f.Key(kDel); // at the end: nothing
    // Every change sends the complete text, not the difference. The moves add no line, and neither
    // does Delete at the end of the script, unlike in the name field.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"setUserControlsScript(a)", "setUserControlsScript(ab)",
                                                     "setUserControlsScript(ab\n)", "setUserControlsScript(ab\nc)",
                                                     "setUserControlsScript(abc)", "setUserControlsScript(ab)"}));
}

// Ctrl+A also moves the caret to the end. While everything is selected, a typed character replaces
// the whole text and Backspace empties it, whereas an arrow key only drops the selection and moves
// on from the end: from 3 over the two-byte character to 1.
TEST(ScriptEditor, SelectAllThenTypeOrMoveOrDelete)
{
    EditorFixture f(1392, 783, EditPage());
    ScriptEditorState& s = f.editor->scriptEditor;
    s.text = "slider x";
    EXPECT_TRUE(f.Key('A', "", true));
    EXPECT_TRUE(s.allSelected);
    EXPECT_EQ(s.caret, 8u);
    f.Type("q");
    EXPECT_EQ(s.text, "q");
    EXPECT_EQ(s.caret, 1u);
    EXPECT_FALSE(s.allSelected);

    s.text = "a\xC3\xA9";
    EXPECT_TRUE(f.Key('a', "", true)); // the lower-case code selects as well
    f.Key(kLeft);
    EXPECT_EQ(s.text, "a\xC3\xA9");
    EXPECT_EQ(s.caret, 1u);
    EXPECT_FALSE(s.allSelected);

    f.Key('A', "", true);
    f.Key(kBack);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(f.log.Last(), "setUserControlsScript()");
}

TEST(ScriptEditor, ClipboardCopyCutAndPaste)
{
    EditorFixture f(1392, 783, EditPage());
    ScriptEditorState& s = f.editor->scriptEditor;
    s.text = "switch s";
    s.caret = 8;
    EXPECT_TRUE(f.Key('C', "", true)); // nothing selected: nothing copied
    EXPECT_FALSE(f.host.hasText);
    EXPECT_TRUE(f.Key('X', "", true)); // nor cut
    EXPECT_EQ(s.text, "switch s");

    // Copy and cut work only on a full selection. Cut leaves the text on the clipboard, which lets
    // the paste below bring it back at the caret, behind the typed "> ".
    f.Key('A', "", true);
    EXPECT_TRUE(f.Key('C', "", true));
    EXPECT_EQ(f.host.clipboard, "switch s");
    EXPECT_TRUE(f.Key('X', "", true));
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(f.host.clipboard, "switch s");

    f.Type("> ");
    EXPECT_TRUE(f.Key('V', "", true));
    EXPECT_EQ(s.text, "> switch s");
    EXPECT_EQ(s.caret, 10u);
    EXPECT_EQ(f.log.Last(), "setUserControlsScript(> switch s)");

    // Here an unused Ctrl key is left to the host, while a focused text field or an open number
    // entry would claim it.
    EXPECT_FALSE(f.Key('S', "", true)); // other Ctrl keys are not the script's
    EXPECT_FALSE(f.Key(9, "\t"));
}

TEST(ScriptEditor, PastedBytesThatAreNotUtf8AreReplaced)
{
    EditorFixture f(1392, 783, EditPage());
    // The literal is split after \xFF because the b is a hex digit and would otherwise be read as
    // part of the escape. The \xC3 announces a second byte, but a new character follows, so it is
    // replaced by itself and the euro sign after it stays whole.
    f.host.SetClipboardText(std::string("a\xFF" "b\xC3", 4) + "\xE2\x82\xAC");
    f.Key('V', "", true);
    EXPECT_EQ(f.editor->scriptEditor.text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xE2\x82\xAC");
}

TEST(ScriptEditor, TheByteCapCutsBetweenCharacters)
{
    struct Case
    {
        std::size_t existing;
        std::string paste;
        std::size_t inserted;
    };
    const std::string euros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"; // 9 bytes
    // A script may grow to 16384 bytes by input. With 16300 in place, 84 more fit; with 16380
    // there is room for 4, enough for one euro sign of 3 bytes but not for two. At 20000 the room
    // has to count as 0, since an unsigned difference would wrap to a huge number.
    const Case cases[] = {
        {16300, std::string(100, 'x'), 84},
        {16384, "y", 0},
        {16380, euros, 3},   // room for 4 bytes: one whole euro sign
        {20000, "z", 0},     // a loaded script beyond the cap takes nothing more
        {0, std::string(17000, 'w'), 16384},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.existing));
        EditorFixture f(1392, 783, EditPage());
        ScriptEditorState& s = f.editor->scriptEditor;
        s.text = std::string(c.existing, 'a');
        s.caret = s.text.size();
        f.editor->InsertScriptText(c.paste.c_str());
        EXPECT_EQ(s.text.size(), c.existing + c.inserted);
        EXPECT_EQ(s.text.substr(c.existing), c.paste.substr(0, c.inserted));
        EXPECT_EQ(s.caret, c.existing + c.inserted);
        ASSERT_EQ(f.log.lines.size(), 1u); // called also when nothing fits
    }
}

// The selected text is removed before the room is worked out; otherwise 20000 bytes would leave no
// space for the new ones. A null pointer inserts nothing.
TEST(ScriptEditor, SelectAllReplacesEvenAnOversizedScript)
{
    EditorFixture f(1392, 783, EditPage());
    ScriptEditorState& s = f.editor->scriptEditor;
    s.text = std::string(20000, 'a');
    s.allSelected = true;
    f.editor->InsertScriptText("new");
    EXPECT_EQ(s.text, "new");
    f.editor->InsertScriptText(nullptr);
    EXPECT_EQ(s.text, "new");
}

TEST(ScriptLayout, WrapsAtSpacesAndCutsHardBetweenCharacters)
{
    struct Case
    {
        std::string text;
        std::vector<ScriptLine> lines;
    };
    // Each ScriptLine holds start byte, length in bytes and the number of the logical line,
    // counted from 1, which wrapped pieces share. A space at the break stays with the line it
    // ends, even beyond the width, so the second case has 11 bytes in a width of 10. The line feed
    // belongs to no line, and a text that ends in one gets an empty last line for the caret.
    const std::string e3 = "\xE2\x82\xAC";
    const Case cases[] = {
        {"", {{0, 0, 1}}},
        {"abcdefghij xyz", {{0, 11, 1}, {11, 3, 1}}},
        {"abcdefghijkl", {{0, 10, 1}, {10, 2, 1}}},
        {"a\n\nb", {{0, 1, 1}, {2, 0, 2}, {3, 1, 3}}},
        {"ab\n", {{0, 2, 1}, {3, 0, 2}}},
        {"abc def ghijk", {{0, 8, 1}, {8, 5, 1}}},
        // Hard breaks never split the three-byte sign: 9 letters then the sign wraps before the sign.
        {"abcdefghi" + e3 + "z", {{0, 9, 1}, {9, 4, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EditorFixture f(1392, 783, EditPage());
        SetScriptGeometry(*f.editor, 10);
        f.editor->scriptEditor.text = c.text;
        f.editor->LayoutScriptLines();
        EXPECT_EQ(f.editor->scriptEditor.lines, c.lines);
    }
}

// The width is counted in bytes, so the euro sign needs 3 where 1 is available. A line must still
// take at least one whole character, or the layout would never get past it.
TEST(ScriptLayout, ACharacterWiderThanTheLineStillAdvances)
{
    EditorFixture f(1392, 783, EditPage());
    SetScriptGeometry(*f.editor, 1);
    f.editor->scriptEditor.text = "\xE2\x82\xAC" "a";
    f.editor->LayoutScriptLines();
    EXPECT_EQ(f.editor->scriptEditor.lines, (std::vector<ScriptLine>{{0, 3, 1}, {3, 1, 1}}));
}

TEST(ScriptLayout, CaretLineAndScrolling)
{
    EditorFixture f(1392, 783, EditPage());
    TubrixGUIControl& e = *f.editor;
    SetScriptGeometry(e, 10, 2);
    e.scriptEditor.text = "abcdefghijkl\nm\nn\no"; // lines: (0,10) (10,2) (13,1) (15,1) (17,1)
    e.LayoutScriptLines();
    struct Case
    {
        std::uint64_t caret;
        std::uint64_t line;
    };
    // Offset 10 is both the end of the first piece and the start of the second, and it counts as
    // the second. Offsets 12 and 14 are line feeds and belong to the line they end; 99 is past the
    // text and falls to the last line.
    const Case cases[] = {{0, 0}, {9, 0}, {10, 1}, {12, 1}, {13, 2}, {14, 2}, {18, 4}, {99, 4}};
    for (const Case& c : cases)
    {
        e.scriptEditor.caret = c.caret;
        EXPECT_EQ(e.FindCaretLine(), c.line) << c.caret;
    }
    e.scriptEditor.caret = 18;
    e.ScrollScriptToCaret();
    EXPECT_EQ(e.scriptEditor.firstLine, 3); // two visible lines end at the caret's
    e.scriptEditor.caret = 0;
    e.ScrollScriptToCaret();
    EXPECT_EQ(e.scriptEditor.firstLine, 0);
    e.scriptEditor.firstLine = 40;
    e.scriptEditor.caret = 18;
    e.ScrollScriptToCaret();
    EXPECT_EQ(e.scriptEditor.firstLine, 3); // limited to the line count
}

// The column is (x - 40) / 10 rounded down, the line (y - 100) / 20. For x 55 on the second line
// this is column 1, inside the first euro sign, so the caret goes to its start at 3; x 75 gives
// column 3, the start of the second sign at 6.
TEST(ScriptCaretClick, LandsOnACharacterOfTheShownText)
{
    EditorFixture f(1392, 783, EditPage());
    TubrixGUIControl& e = *f.editor;
    SetScriptGeometry(e, 10, 5);
    e.scriptEditor.text = "ab\n\xE2\x82\xAC\xE2\x82\xAC";
    e.scriptEditor.focused = false;
    e.scriptEditor.allSelected = true;
    struct Case
    {
        float x;
        float y;
        std::uint64_t caret;
    };
    const Case cases[] = {
        {45.f, 105.f, 0},  {65.f, 105.f, 2},  {200.f, 105.f, 2}, // past the end of the line: its end
        {55.f, 125.f, 3},  {75.f, 125.f, 6},                      // inside a euro sign: its start
        {0.f, 400.f, 3},                                          // below the last line: the last line
    };
    for (const Case& c : cases)
    {
        e.PlaceScriptCaretAt(c.x, c.y);
        EXPECT_EQ(e.scriptEditor.caret, c.caret) << c.x << "," << c.y;
        EXPECT_TRUE(e.scriptEditor.focused);
        EXPECT_FALSE(e.scriptEditor.allSelected);
    }
}

// The lines kept from the last layout belong to the longer text. Neither the caret nor a click at
// y 160, the fourth row, may lead past the end of the new one-byte script, since the next typed
// character is inserted at the caret.
TEST(ScriptCaretClick, AScriptReplacedFromOutsideNeverLeavesTheCaretPastItsEnd)
{
    EditorFixture f(1392, 783, EditPage());
    TubrixGUIControl& e = *f.editor;
    SetScriptGeometry(e, 10, 5);
    e.scriptEditor.text = "a long first line\nand a second line";
    e.LayoutScriptLines();
    e.scriptEditor.caret = e.scriptEditor.text.size();
    e.SetUserControlsScript("x", {});
    EXPECT_EQ(e.scriptEditor.caret, 1u);
    e.PlaceScriptCaretAt(200.f, 160.f); // where the old text had lines
    EXPECT_LE(e.scriptEditor.caret, 1u);
    f.Type("y");
    EXPECT_EQ(e.scriptEditor.text.size(), 2u);
}

// In this string the euro sign covers bytes 1 to 3 and the length is 5. CutLength takes a start
// and a maximum and returns how many bytes fit without splitting a character: from 0 with room for
// 3 only the "a" fits, with room for 4 the sign does too, and from 1 with room for 2 nothing does.
TEST(Utf8Text, Helpers)
{
    const std::string s = "a\xE2\x82\xAC" "b"; // a, euro (3 bytes), b
    EXPECT_EQ(editor_utf8::SnapBack(s, 2), 1u);
    EXPECT_EQ(editor_utf8::SnapBack(s, 99), 5u);
    EXPECT_EQ(editor_utf8::PreviousStart(s, 4), 1u);
    EXPECT_EQ(editor_utf8::NextStart(s, 1), 4u);
    EXPECT_EQ(editor_utf8::NextStart(s, 5), 5u);
    EXPECT_EQ(editor_utf8::CutLength(s, 0, 3), 1u);
    EXPECT_EQ(editor_utf8::CutLength(s, 0, 4), 4u);
    EXPECT_EQ(editor_utf8::CutLength(s, 1, 2), 0u);
    EXPECT_EQ(editor_utf8::Sanitize(s), s);
    // Overlong forms, surrogates and truncated sequences are not UTF-8.
    EXPECT_EQ(editor_utf8::Sanitize("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Each byte of a bad sequence is replaced separately, so three bad bytes give three
    // replacement characters and the text can grow to three times its size.
    EXPECT_EQ(editor_utf8::Sanitize("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(editor_utf8::Sanitize("x\xF0\x9F\x98"), "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(editor_utf8::Sanitize("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}
