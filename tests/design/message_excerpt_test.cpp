/*
 * Drives over-long and malformed input through the design loader, the script parser and the
 * library-message helper, and checks that each resulting message stays short, is valid UTF-8 and
 * still opens with its own wording. The helpers at the top produce such messages, from a damaged
 * design file or a bad script, and check their encoding independently of the code under test. The
 * first test covers whole messages; the other two pin down exactly where quoted text is cut, which
 * end is kept and how invalid bytes are replaced.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "design/design_file.h"
#include "design/user_control_script.h"
#include "design_samples.h"
#include "platform/system/message_text.h"
#include "temp_folder.h"

namespace
{
// One character but three bytes, like the replacement character below it, so byte counts and
// character counts differ wherever either appears in an expected string.
const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kReplacement = "\xEF\xBF\xBD";

// Strict UTF-8 check written out from the encoding's table: shortest forms only, no surrogates, nothing
// past U+10FFFF.
bool IsWellFormedUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size())
    {
        // char may be signed; without the cast a byte such as 0xE2 could turn negative and fail
        // the range and mask tests.
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char c = b(i);
        std::size_t n = 0;
        unsigned int cp = 0;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0)
            n = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            n = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            n = 4, cp = c & 0x07;
        else
            return false;
        // Must come before the loop, which reads up to s[i + n - 1]; a sequence cut off by the end
        // of the string is rejected here.
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
        {
            if ((b(i + k) & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 9C 93 goes from 0x2 to 0x9C to 0x2713.
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // Indexed by sequence length, so a value that fits a shorter form is refused: C0 AF
        // decodes to 0x2F, below the 0x80 required of two bytes.
        const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

// A saved design with one field's text (as it stands in the file) replaced.
std::string DesignTextWith(const std::string& from, const std::string& to)
{
    std::string text = DesignFileText(SampleDesign());
    const std::size_t at = text.find(from);
    // Not an ASSERT, since GoogleTest's fatal assertions need a function returning void. The check
    // below then keeps replace() from throwing on npos. Only the first match is replaced.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Takes the message from a real load of a file on disk. If the load unexpectedly succeeds, the
// failure is recorded and the test carries on with whatever error holds.
std::string LoadError(const std::string& fileText)
{
    TempFolder tmp;
    const std::string path = tmp / "bad.tbx";
    WriteBytes(path, fileText);
    Design design;
    std::string error;
    EXPECT_FALSE(LoadDesignFile(path, design, error));
    return error;
}

std::string ScriptError(const std::string& script)
{
    UserControlScript out;
    EXPECT_FALSE(ParseUserControlScript(script, out));
    return "Line " + std::to_string(out.errorLine) + ": " + out.error;
}

// Short enough for a message box and a status line: the wording plus a quote of a few dozen characters.
constexpr std::size_t kMostBytes = 400;
} // namespace

TEST(MessageExcerpt, EveryWayInQuotesAShortWellFormedExcerpt)
{
    const std::string hugeNumber = "1" + std::string(900000, '7');
    // C3 opens a two-byte sequence but '(' is no continuation byte, so a JSON parser stops in the
    // middle of this text and never gets to the b's.
    const std::string longName = std::string(5000, 'a') + "\xC3(" + std::string(5000, 'b');
    struct Case
    {
        const char* name;
        std::string message;
        const char* start;     // the message's wording, kept
        bool showsReplacement; // an invalid byte was quoted
    };
    // The messages are built while this array is initialised, so a failure inside LoadError or
    // ScriptError is reported without a case name.
    const Case cases[] = {
        {"million-digit number in a design file", LoadError(DesignTextWith("-24.0", hugeNumber)),
         "Could not read Tubrix design: [json.exception.out_of_range.406] number overflow parsing '1777", false},
        {"invalid bytes in a design's name", LoadError(DesignTextWith("Crunch", "Cr\xFF\xFEunch")),
         "Could not read Tubrix design: [json.exception.parse_error.101] parse error at line", true},
        {"invalid byte at the end of a long name", LoadError(DesignTextWith("Crunch", longName)),
         "Could not read Tubrix design: [json.exception.parse_error.101] parse error at line", true},
        {"long name ending in a control character", LoadError(DesignTextWith("Crunch", std::string(100000, 'c') + "\x01")),
         "Could not read Tubrix design: [json.exception.parse_error.101] parse error at line", false},
        {"million-digit number in a script", ScriptError("slider: \"Gain\"\ngain = " + hugeNumber),
         "Line 2: Invalid slider formula: ", false},
        {"invalid bytes in a script's control name", ScriptError("slider: \"G\xFF\" junk " + longName),
         "Line 1: Unexpected text after control name", false},
        {"library text of any length", LibraryMessageText(std::string(100000, 'x') + "\xFF"), "xxxxxxxx", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_LE(c.message.size(), kMostBytes) << c.message.substr(0, 500);
        EXPECT_TRUE(IsWellFormedUtf8(c.message)) << c.message.substr(0, 500);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(c.message.rfind(c.start, 0), 0u) << c.message.substr(0, 500);
        // An invalid byte in the input need not show: the last row's \xFF follows 100000 x's and
        // falls in the part that is cut away.
        EXPECT_EQ(c.message.find(kReplacement) != std::string::npos, c.showsReplacement) << c.message;
    }
}

TEST(MessageExcerpt, QuotedInputIsCutWhereTheParserStoppedAndTheWordingStays)
{
    // Forty characters is the excerpt length; a letter that differs from the surrounding digits
    // makes a cut that is off by one visible.
    const std::string forty(40, 'y');
    struct Case
    {
        std::string what;
        std::string expected;
    };
    const Case cases[] = {
        // Short texts stay as they are.
        {"[json.exception.parse_error.101] parse error at line 1, column 9: syntax error while parsing value - "
         "invalid literal; last read: '\"a\":tru'",
         "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error while parsing value - "
         "invalid literal; last read: '\"a\":tru'"},
        {"[json.exception.out_of_range.406] number overflow parsing '1e999'",
         "[json.exception.out_of_range.406] number overflow parsing '1e999'"},
        // What the parser last read keeps its end, where it stopped; the text after the quote stays.
        {"parse error - invalid literal; last read: '" + std::string(1000, '7') + forty + "'; expected ']'",
         "parse error - invalid literal; last read: '" + kEllipsis + forty + "'; expected ']'"},
        {"parse error - invalid string: ill-formed UTF-8 byte; last read: '\"" + std::string(60, 'x') + "\xC3('",
         "parse error - invalid string: ill-formed UTF-8 byte; last read: '" + kEllipsis + std::string(38, 'x') +
             kReplacement + "('"},
        // A number keeps its start; a quote inside the quoted text does not end it.
        {"number overflow parsing '" + forty + "'9" + std::string(500, '9') + "'",
         "number overflow parsing '" + forty + kEllipsis + "'"},
    };
    // In the ill-formed UTF-8 row the kept tail is 38 x's, one replacement character and '(',
    // which makes 40 characters, so replacements count towards the limit.
    for (const Case& c : cases)
        EXPECT_EQ(LibraryMessageText(c.what), c.expected);
}

TEST(MessageExcerpt, ExcerptsCountCharactersAndReplaceInvalidBytes)
{
    // 41 characters of which three take two bytes: cut after 40, not after 40 bytes.
    const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC" + std::string(38, 'z');
    // The input is 41 characters in 44 bytes; the 40 that are kept take 43 bytes, and the ellipsis
    // comes on top of the limit.
    EXPECT_EQ(MessageExcerpt(umlauts), "\xC3\xA4\xC3\xB6\xC3\xBC" + std::string(37, 'z') + kEllipsis);
    EXPECT_EQ(MessageExcerpt(std::string(40, 'z')), std::string(40, 'z'));
    // Each invalid byte gets its own replacement: two for the overlong C0 AF, three for the
    // surrogate, four for the value past U+10FFFF. The literals are split because b, c and d are
    // hex digits and would otherwise join the escape before them.
    EXPECT_EQ(MessageExcerpt("a\xFF" "b\xC0\xAF" "c\xED\xA0\x80" "d\xF4\x90\x80\x80"),
              "a" + kReplacement + "b" + kReplacement + kReplacement + "c" + kReplacement + kReplacement +
                  kReplacement + "d" + kReplacement + kReplacement + kReplacement + kReplacement);
    // The limit of 3 counts characters here as well: two q's and the check mark, five bytes in
    // all.
    EXPECT_EQ(MessageExcerptOfEnd(std::string(10, 'q') + "\xE2\x9C\x93", 3), kEllipsis + "qq\xE2\x9C\x93");
    EXPECT_EQ(MessageExcerptOfEnd("ok"), "ok");
    // A tail that starts inside a sequence does not show half a character.
    std::string checks, fortyChecks;
    for (int i = 0; i < 100; ++i)
        checks += "\xE2\x9C\x93";
    for (int i = 0; i < 40; ++i)
        fortyChecks += "\xE2\x9C\x93";
    // Of 300 bytes the last 120 remain, exactly 40 whole check marks.
    EXPECT_EQ(MessageExcerptOfEnd(checks), kEllipsis + fortyChecks);
    EXPECT_EQ(SanitizeUtf8("fine \xE2\x9C\x93 \x80"), "fine \xE2\x9C\x93 " + kReplacement);
}
