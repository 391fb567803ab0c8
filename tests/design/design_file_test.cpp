/*
 * Exercises SaveDesignFile and LoadDesignFile on real files inside temporary folders. GoldenDesign
 * and GoldenText are a pair, the record and the exact bytes it must be stored as, so a change to
 * the format has to be made in both. Loads that must fail start from Sentinel() and compare with
 * it afterwards, which shows that the caller's record is untouched. Saves that must fail are
 * followed by a look at the old content and a count of folder entries, so a damaged target or a
 * stray temporary file is noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "design/design_file.h"
#include "design_samples.h"
#include "platform/system/file_replace.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Fields not set here keep the defaults of Design, and GoldenText spells those out too, such as
// 50.0 for each knob and 4 for the tone stack position. Changing a default therefore breaks the
// golden comparison.
Design GoldenDesign()
{
    Design d;
    d.name = "Golden";
    d.createdAt = "2024-01-01T00:00:00Z";
    d.description = "\xC3\xA9\x1F"; // é and a control character
    d.dna[0] = 191;
    d.dna[72] = 255;
    d.inputGainDb = -24.0;
    d.script = "a\"b\\c\n";
    // Both values are stored in exponent form, unlike the gains and knobs, which end in ".0".
    d.playerControlValues = {1e-05, 1e+16};
    return d;
}

// Keys are in alphabetical order at each level, the indent is two spaces, and the text ends with a
// newline.
std::string GoldenText()
{
    // Gives 73 entries: 191 at index 0, 71 zeros from the loop for indexes 1 to 71, and 255 at
    // index 72. The last one has no comma.
    std::string dna = "      191,\n";
    for (int i = 1; i < 72; ++i)
        dna += "      0,\n";
    dna += "      255\n";
    // Neighbouring literals are joined before + is applied, so dna, a std::string, is what makes
    // the concatenation work. In the description, the hex escape \xA9 ends at the backslash after
    // it; a hex digit placed there would be taken into the escape.
    return "{\n"
           "  \"amplifier\": {\n"
           "    \"bypassGainDb\": {\n"
           "      \"powerAmp\": 0.0,\n"
           "      \"preamp1\": 0.0,\n"
           "      \"preamp2\": 0.0,\n"
           "      \"preamp3\": 0.0,\n"
           "      \"preamp4\": 0.0,\n"
           "      \"toneStack\": 0.0\n"
           "    },\n"
           "    \"dna\": [\n" +
           dna +
           "    ],\n"
           "    \"knobs\": {\n"
           "      \"bass\": 50.0,\n"
           "      \"gain\": 50.0,\n"
           "      \"master\": 50.0,\n"
           "      \"mid\": 50.0,\n"
           "      \"presence\": 50.0,\n"
           "      \"resonance\": 50.0,\n"
           "      \"treble\": 50.0\n"
           "    },\n"
           "    \"sections\": {\n"
           "      \"powerAmp\": true,\n"
           "      \"preamp1\": true,\n"
           "      \"preamp2\": true,\n"
           "      \"preamp3\": true,\n"
           "      \"preamp4\": true,\n"
           "      \"toneStack\": true\n"
           "    },\n"
           "    \"toneStackPosition\": 4\n"
           "  },\n"
           "  \"author\": \"\",\n"
           "  \"createdAt\": \"2024-01-01T00:00:00Z\",\n"
           "  \"description\": \"\xC3\xA9\\u001f\",\n"
           "  \"format\": \"com.brenvale.tubrix.design\",\n"
           "  \"formatVersion\": 1,\n"
           "  \"name\": \"Golden\",\n"
           "  \"playerControlValues\": [\n"
           "    1e-05,\n"
           "    1e+16\n"
           "  ],\n"
           "  \"script\": \"a\\\"b\\\\c\\n\",\n"
           "  \"trims\": {\n"
           "    \"inputGainDb\": -24.0,\n"
           "    \"outputGainDb\": 0.0\n"
           "  }\n"
           "}\n";
}

// Differs from a default Design in its name and one dna byte, so a failed load that reset or
// partly filled the record would compare unequal.
Design Sentinel()
{
    Design d;
    d.name = "caller's design";
    d.dna[4] = 44;
    return d;
}

// Counts direct entries of any kind, so folders and links add to the number, but nothing inside
// subfolders does.
std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

TEST(DesignFile, WritesTheExactTextForm)
{
    TempFolder tmp;
    // A non-empty start value proves that a successful save clears the message.
    std::string error = "stale";
    ASSERT_TRUE(SaveDesignFile(tmp / "golden.tbx", GoldenDesign(), error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadBytes(tmp / "golden.tbx"), GoldenText());

    Design empty;
    empty.createdAt = "2024-01-01T00:00:00Z";
    ASSERT_TRUE(SaveDesignFile(tmp / "empty.tbx", empty, error)) << error;
    // An empty list stays on one line, whereas a filled one takes a line per value. The leading
    // newline and two spaces tie the match to the top level.
    EXPECT_NE(ReadBytes(tmp / "empty.tbx").find("\n  \"playerControlValues\": [],\n"), std::string::npos);
}

TEST(DesignFile, SavedDesignLoadsEqual)
{
    TempFolder tmp;
    const Design original = SampleDesign();
    std::string error;
    ASSERT_TRUE(SaveDesignFile(tmp / "a.tbx", original, error)) << error;
    Design read;
    error = "stale";
    ASSERT_TRUE(LoadDesignFile(tmp / "a.tbx", read, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(read, original);
}

TEST(DesignFile, ReaderAcceptsByteOrderMarkCrLfAndTrailingText)
{
    TempFolder tmp;
    std::string crlf;
    // The newline inside the script is stored as a backslash and an n, so this changes just the
    // line ends between tokens and the loaded record must stay equal to GoldenDesign().
    for (char c : GoldenText())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Parsing has to stop after the first complete value: neither plain text nor a second JSON
    // object behind it may cause an error or alter the result.
    const std::string variants[] = {
        "\xEF\xBB\xBF" + GoldenText(),
        "\xEF\xBB\xBF" + crlf,
        GoldenText() + "this is not JSON {",
        GoldenText() + "{\"second\": 1}",
    };
    for (const std::string& text : variants)
    {
        WriteBytes(tmp / "v.tbx", text);
        Design read;
        std::string error;
        ASSERT_TRUE(LoadDesignFile(tmp / "v.tbx", read, error)) << error;
        EXPECT_EQ(read, GoldenDesign());
    }
}

struct LoadFailure
{
    const char* what;
    std::string content;
    std::string message; // exact, or the start when `prefixOnly`
    // Set where the rest of the message is the JSON library's own detail, which the test leaves
    // open.
    bool prefixOnly;
};

TEST(DesignFile, UnreadableContentGivesItsMessageAndLeavesTheRecord)
{
    const std::string read = "Could not read Tubrix design: ";
    std::string knob = GoldenText();
    // 12 is the length of "gain": 50.0 with its quotes, so the whole member is swapped and the
    // text stays valid JSON. The failure then comes from the knob's range, not from parsing.
    knob.replace(knob.find("\"gain\": 50.0"), 12, "\"gain\": 120.0");
    std::string overflow = GoldenText();
    // 1e999 is past the largest double, about 1.8e308, so the parser itself refuses it and the
    // message carries the read prefix instead of naming the knob.
    overflow.replace(overflow.find("\"gain\": 50.0"), 12, "\"gain\": 1e999");
    const LoadFailure cases[] = {
        {"empty file", "",
         read + "[json.exception.parse_error.101] parse error at line 1, column 1: attempting to parse an empty input; "
                "check that your input string or stream contains the expected JSON",
         false},
        {"blank file", "  \n", read + "[json.exception.parse_error.101] parse error at line 2, column 1: ", true},
        {"syntax error", "{\"format\": ", read + "[json.exception.parse_error.101] ", true},
        {"comment", "// design\n" + GoldenText(), read + "[json.exception.parse_error.101] ", true},
        {"invalid UTF-8", "{\"name\": \"\xFF\"}", read + "[json.exception.parse_error.101] ", true},
        {"number beyond double", overflow, read + "[json.exception.out_of_range.406] number overflow parsing '1e999'",
         false},
        {"not a design", "[1, 2]", "Not a Tubrix design file", false},
        {"knob out of range", knob, "amplifier.knobs.gain must be a finite number from 0 to 100", false},
    };
    TempFolder tmp;
    for (const LoadFailure& c : cases)
    {
        WriteBytes(tmp / "bad.tbx", c.content);
        Design out = Sentinel();
        std::string error;
        EXPECT_FALSE(LoadDesignFile(tmp / "bad.tbx", out, error)) << c.what;
        if (c.prefixOnly)
            EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.what << ": " << error;
        else
            EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(out, Sentinel()) << c.what;
    }
}

TEST(DesignFile, OnlyRegularFilesAreOpened)
{
    TempFolder tmp;
    fs::create_directory(tmp / "folder.tbx");
    // Opening a pipe for reading normally waits for a writer, and none exists here. A loader that
    // opened it without checking the file type would hang the test.
    ASSERT_EQ(::mkfifo((tmp / "pipe.tbx").c_str(), 0600), 0);
    const std::string paths[] = {tmp / "missing.tbx", "tubrix-resource://Default.tbx", tmp / "folder.tbx",
                                 tmp / "pipe.tbx", ""};
    for (const std::string& path : paths)
    {
        Design out = Sentinel();
        std::string error;
        EXPECT_FALSE(LoadDesignFile(path, out, error)) << path;
        EXPECT_EQ(error, "Could not open design file") << path;
        EXPECT_EQ(out, Sentinel());
    }
}

TEST(DesignFile, SizeLimitIsOneMebibyte)
{
    TempFolder tmp;
    std::string exact = GoldenText();
    // Spaces after the JSON value are harmless, so the padded text still loads at exactly the
    // limit. One more space must be refused, which makes the limit inclusive.
    exact.resize(kMaxDesignFileBytes, ' ');
    WriteBytes(tmp / "exact.tbx", exact);
    Design read;
    std::string error;
    EXPECT_TRUE(LoadDesignFile(tmp / "exact.tbx", read, error)) << error;

    WriteBytes(tmp / "large.tbx", exact + " ");
    Design out = Sentinel();
    EXPECT_FALSE(LoadDesignFile(tmp / "large.tbx", out, error));
    EXPECT_EQ(error, "Could not read Tubrix design: file is too large");
    EXPECT_EQ(out, Sentinel());
}

TEST(DesignFile, RefusedSavesWriteNothing)
{
    TempFolder tmp;
    const std::string target = tmp / "keep.tbx";
    WriteBytes(target, "old content");

    Design badText = SampleDesign();
    // 0xFF can't occur in UTF-8. It sits at index 1, after the A, and that is the index the
    // message reports.
    badText.name = "A\xFF";
    std::string error;
    EXPECT_FALSE(SaveDesignFile(target, badText, error));
    EXPECT_EQ(error, "Could not serialize Tubrix design: [json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF");

    Design badKnob = SampleDesign();
    badKnob.knobs[0] = 120.0;
    EXPECT_FALSE(SaveDesignFile(target, badKnob, error));
    EXPECT_EQ(error, "amplifier.knobs.gain must be a finite number from 0 to 100");
    EXPECT_FALSE(SaveDesignFile(tmp / "new.tbx", badKnob, error));

    EXPECT_EQ(ReadBytes(target), "old content");
    // One entry means that new.tbx was not created and that no temporary file remains beside
    // keep.tbx.
    EXPECT_EQ(FilesIn(tmp.path()), 1u);
}

TEST(DesignFile, SaveWhereNoFileCanBeCreated)
{
    TempFolder tmp;
    fs::create_directory(tmp / "folder.tbx");
    std::string error;
    // The parent folder doesn't exist, and saving must report that rather than create it.
    EXPECT_FALSE(SaveDesignFile(tmp / "missing/a.tbx", SampleDesign(), error));
    EXPECT_EQ(error, "Could not create design file");
    EXPECT_FALSE(SaveDesignFile(tmp / "folder.tbx", SampleDesign(), error));
    EXPECT_EQ(error, "Could not create design file");
    EXPECT_TRUE(fs::is_directory(tmp / "folder.tbx"));
}

struct FaultCase
{
    const char* what;
    FileReplaceFaults faults;
    std::string message;
};

// Each case switches on a single fault. Failing to create has its own message; failures in write,
// close and rename share another.
TEST(DesignFile, FailedWriteKeepsTheOldFileWhole)
{
    FileReplaceFaults create, write, close, rename;
    create.failCreate = true;
    write.failWrite = true;
    close.failClose = true;
    rename.failRename = true;
    const FaultCase cases[] = {
        {"create", create, "Could not create design file"},
        {"write", write, "Could not write design file"},
        {"close", close, "Could not write design file"},
        {"rename", rename, "Could not write design file"},
    };
    for (const FaultCase& c : cases)
    {
        TempFolder tmp;
        const std::string target = tmp / "keep.tbx";
        WriteBytes(target, "old content");
        SetFileReplaceFaultsForTesting(&c.faults);
        std::string error;
        const bool saved = SaveDesignFile(target, SampleDesign(), error);
        // Cleared before the checks, so that neither the fault nor a pointer into the local cases
        // array carries over to later saves.
        SetFileReplaceFaultsForTesting(nullptr);
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(ReadBytes(target), "old content") << c.what;
        EXPECT_EQ(FilesIn(tmp.path()), 1u) << c.what << ": the temporary file is left behind";
    }
}

TEST(DesignFile, ReplacingKeepsPermissionsAndLinks)
{
    TempFolder tmp;
    const std::string real = tmp / "real.tbx";
    WriteBytes(real, "old content");
    // Replacing a file by a newly created one can lose its mode, so a distinctive one is set here
    // and compared after the save.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, tmp / "link.tbx");

    std::string error;
    ASSERT_TRUE(SaveDesignFile(tmp / "link.tbx", GoldenDesign(), error)) << error;
    // The save has to go through the link. Renaming a new file over the link would turn it into a
    // regular file and leave real.tbx with its old content.
    EXPECT_TRUE(fs::is_symlink(tmp / "link.tbx"));
    EXPECT_EQ(ReadBytes(real), GoldenText());
    struct stat info{};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_TRUE(SaveDesignFile(real, SampleDesign(), error)) << error;
    Design read;
    ASSERT_TRUE(LoadDesignFile(real, read, error)) << error;
    EXPECT_EQ(read, SampleDesign());
    // The two entries are real.tbx and link.tbx; a leftover temporary file would make three.
    EXPECT_EQ(FilesIn(tmp.path()), 2u);
}

} // namespace
