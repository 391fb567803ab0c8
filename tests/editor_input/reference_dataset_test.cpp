// Reading reference dataset files: separators, headers, comments, sorting, every message, the size limits.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "decimal_comma_locale.h"
#include "editor/reference_dataset.h"

namespace
{
// Row numbers count physical lines from 1, with skipped headers and blank lines included: in
// "1,2\n\nbad\n" the bad line is row 3. The tests compare the whole message, so a change of
// wording in the parser has to be made here too.
const std::string kRowMessage2 = "Invalid reference dataset row 2. Expected two numeric columns: x, y.";
const std::string kRowMessage3 = "Invalid reference dataset row 3. Expected two numeric columns: x, y.";
const std::string kFinite = "Reference dataset values must be finite numbers.";
const std::string kTooFew = "A reference dataset must contain at least two numeric x,y points.";
const std::string kTooLarge = "Reference dataset is too large";
const std::string kOpen = "Could not open the selected reference dataset.";

using Points = std::vector<std::pair<double, double>>;

// An empty error marks a case that must succeed, and only then is points compared. A failing case
// leaves points as {} and is checked against its message instead.
struct Case
{
    const char* what;
    std::string text;
    Points points; // expected on success
    std::string error; // expected on failure (empty: success)
};

// The name is appended without a separator, so this relies on TempDir() ending in one.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\n" as one byte on every platform, so the file has exactly the text's
    // length, which the size limit test counts on. Truncation drops whatever an earlier run left
    // behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Pairs the two columns by index so that one comparison covers values and order. The loop runs
// over x, so y must be at least as long.
Points PointsOf(const ReferenceDataset& d)
{
    Points p;
    for (std::size_t i = 0; i < d.x.size(); ++i)
        p.emplace_back(d.x[i], d.y[i]);
    return p;
}
} // namespace

TEST(ReferenceDatasetParser, ReadsAndRejectsFilesAsTheFormatSays)
{
    // Each text isolates one rule. In "2,1\n1,5\n2,3\n" the row with x = 1 moves to the front
    // while the two rows with x = 2 keep their file order, y = 1 before y = 3. "1,5;2,5" gives x =
    // 1, y = 5 and the rest of the line is ignored. A single row "1e400,1" breaks two rules and
    // must report the non-finite value, not the missing second point.
    const Case cases[] = {
        {"header then two rows", "x,y\n0,1\n10,2\n", {{0, 1}, {10, 2}}, ""},
        {"two text lines", "freq,gain\nHz,dB\n1,2\n", {}, kRowMessage2},
        {"comment, blank, header, space-separated, sorted", "# measured\n\na;b\n5 1\n1 2\n", {{1, 2}, {5, 1}}, ""},
        {"bad row after a point", "1,2\noops\n3,4\n", {}, kRowMessage2},
        {"one data line", "1,2\n", {}, kTooFew},
        {"nothing at all", "", {}, kTooFew},
        {"only a header", "x,y\n", {}, kTooFew},
        {"stable sort on equal x", "2,1\n1,5\n2,3\n", {{1, 5}, {2, 1}, {2, 3}}, ""},
        {"CR before LF", "1;2\r\n3;4\r\n", {{1, 2}, {3, 4}}, ""},
        {"tabs", "1\t2\n3\t4", {{1, 2}, {3, 4}}, ""},
        {"decimal comma is a separator", "1,5;2,5\n3,4\n", {{1, 5}, {3, 4}}, ""},
        {"signs, points and exponents", "+1.5,-2e3\n.5,5.\n-1E-2 +0\n", {{-0.01, 0}, {0.5, 5}, {1.5, -2000}}, ""},
        {"text after y is ignored", "1,2,3,extra\n4 5 # note\n", {{1, 2}, {4, 5}}, ""},
        {"blank lines count for the row number", "1,2\n\nbad\n", {}, kRowMessage3},
        {"comment after leading blanks", "  \t# c\n1,2\n3,4\n", {{1, 2}, {3, 4}}, ""},
        {"one number only is a bad row", "1,2\n3\n", {}, kRowMessage2},
        {"second header after a skipped one", "x,y\nunits\n", {}, kRowMessage2},
        {"inf is a number but not finite", "1,2\ninf,3\n", {}, kFinite},
        {"nan is a number but not finite", "nan 1\n2 3\n", {}, kFinite},
        {"overflowing exponent is not finite", "1,2\n1e999,3\n", {}, kFinite},
        {"finiteness checked before the point count", "1e400,1\n", {}, kFinite},
        {"byte order mark before the first point", "\xEF\xBB\xBF" "0,1\n2,3\n", {{0, 1}, {2, 3}}, ""},
        {"byte order mark before a header", "\xEF\xBB\xBFx,y\n0,1\n2,3\n", {{0, 1}, {2, 3}}, ""},
        {"doubled sign is not a number", "1,2\n++1,2\n", {}, kRowMessage2},
        {"hexadecimal is not decimal notation", "1,2\n0x10,2\n", {}, kRowMessage2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReferenceDataset d;
        // The dataset starts with a point that no case contains: a success must replace it rather
        // than append to it, and a failure must leave it in place.
        d.x = {42.0};
        d.y = {43.0};
        std::string error;
        const bool ok = ParseReferenceDatasetText(c.text, d, error);
        if (c.error.empty())
        {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(PointsOf(d), c.points);
        }
        else
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            // A failed read leaves the caller's dataset alone.
            EXPECT_EQ(PointsOf(d), (Points{{42.0, 43.0}}));
        }
    }
}

TEST(ReferenceDatasetParser, ReadsNumbersWithAFullStopWhateverTheLocale)
{
    // The results live outside the block so that they are compared after the locale object has
    // been destroyed.
    ReferenceDataset d;
    std::string error;
    bool ok = false;
    {
        DecimalCommaLocale locale;
        if (!locale.Active())
            GTEST_SKIP() << "no decimal-comma locale could be made";
        // Confirms that the C library really uses a comma now; without this the test could pass
        // under an ordinary locale and prove nothing.
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
        // Spaces separate the columns, so the full stop is the only character the locale could
        // affect. A locale-bound conversion would stop at the "0" of "0.5".
        ok = ParseReferenceDatasetText("0.5 1.25\n2.5 3.75e1\n", d, error);
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(PointsOf(d), (Points{{0.5, 1.25}, {2.5, 37.5}}));
}

TEST(ReferenceDatasetParser, FilesAreReadFromDiskAndMissingOnesReported)
{
    const std::string path = TempPath("reference_ok.csv");
    // The rows are written in descending x, so the expected order also shows that the disk path
    // sorts.
    WriteFile(path, "frequency;dB\n100;-3\n20;0\n");
    ReferenceDataset d;
    std::string error;
    ASSERT_TRUE(ParseReferenceDataset(path, d, error)) << error;
    EXPECT_EQ(PointsOf(d), (Points{{20, 0}, {100, -3}}));

    struct Missing
    {
        const char* what;
        std::string path;
    };
    const Missing missing[] = {
        {"no such file", TempPath("reference_missing.csv")},
        {"a folder", ::testing::TempDir()},
        {"empty path", ""},
    };
    for (const Missing& m : missing)
    {
        SCOPED_TRACE(m.what);
        // A leftover file would make the first case load. The result is ignored because normally
        // there is nothing to delete.
        std::remove(TempPath("reference_missing.csv").c_str());
        ReferenceDataset untouched;
        EXPECT_FALSE(ParseReferenceDataset(m.path, untouched, error));
        EXPECT_EQ(error, kOpen);
        EXPECT_TRUE(untouched.x.empty());
    }
}

TEST(ReferenceDatasetParser, RefusesFilesOverTheSizeAndPointLimits)
{
    // Exactly the point limit loads; one point more is refused.
    std::string atLimit;
    // Each row "1 2\n" takes four bytes, so this reserves the exact length.
    atLimit.reserve(kMaxReferenceDatasetPoints * 4);
    for (std::size_t i = 0; i < kMaxReferenceDatasetPoints; ++i)
        atLimit += "1 2\n";
    ReferenceDataset d;
    std::string error;
    ASSERT_TRUE(ParseReferenceDatasetText(atLimit, d, error)) << error;
    EXPECT_EQ(d.x.size(), kMaxReferenceDatasetPoints);
    EXPECT_EQ(d.y.size(), kMaxReferenceDatasetPoints);

    ReferenceDataset kept;
    // This one-point dataset is passed to every refused load below, so its size staying at 1 shows
    // that none of them wrote to it.
    kept.x = {1.0};
    kept.y = {2.0};
    EXPECT_FALSE(ParseReferenceDatasetText(atLimit + "3 4\n", kept, error));
    EXPECT_EQ(error, kTooLarge);
    EXPECT_EQ(kept.x.size(), 1u);

    // A file one byte over 16 MiB, made of comment lines so that only its size can refuse it.
    std::string big(kMaxReferenceDatasetBytes + 1, '#');
    // Newlines go to indices 100, 200 and so on, so every line still begins with "#" and no row
    // can be rejected for its content.
    for (std::size_t i = 100; i < big.size(); i += 100)
        big[i] = '\n';
    EXPECT_FALSE(ParseReferenceDatasetText(big, kept, error));
    EXPECT_EQ(error, kTooLarge);
    const std::string path = TempPath("reference_big.txt");
    WriteFile(path, big);
    EXPECT_FALSE(ParseReferenceDataset(path, kept, error));
    EXPECT_EQ(error, kTooLarge);
    std::remove(path.c_str());
    EXPECT_EQ(kept.x.size(), 1u);

    // A device without an end is no file: it is not read at all.
    EXPECT_FALSE(ParseReferenceDataset("/dev/zero", kept, error));
    EXPECT_EQ(error, kOpen);

    // Exactly 16 MiB still reads (and then fails only for want of points).
    big.pop_back();
    // With the last byte gone the text is exactly at the limit, and getting the too-few message
    // instead of the too-large one shows that the limit itself is allowed.
    EXPECT_FALSE(ParseReferenceDatasetText(big, kept, error));
    EXPECT_EQ(error, kTooFew);
}
