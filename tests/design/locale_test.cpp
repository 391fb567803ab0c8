/*
 * Checks that DNA texts and saved designs do not depend on the locale of the process. The fixture
 * compiles a German locale, points the C library at it and selects it, or skips the test where
 * that is impossible. The test then proves that the locale is in force before it formats, saves
 * and reads back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "design/design_file.h"
#include "design/design_json.h"
#include "design/dna_format.h"
#include "design_samples.h"
#include "temp_folder.h"

namespace {

// A host may put the process in a decimal-comma locale; numbers in DNA texts and design files keep their
// full stop and read back the same. The locale is compiled into a temporary folder, so nothing is installed.
class DecimalCommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A slash in the output name makes localedef write to that folder and not to the system's
        // locale store. The last path part is the name that setlocale looks up under LOCPATH.
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder_.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
        const char* path = std::getenv("LOCPATH");
        savedLocPath_ = path ? path : "";
        hadLocPath_ = path != nullptr;
        ::setenv("LOCPATH", folder_.path().c_str(), 1);
        // With a null argument setlocale only reports the current locale. A later call may
        // overwrite the returned string, so it is copied.
        savedLocale_ = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "the compiled locale could not be selected";
        switched_ = true;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a skip in SetUp, when the saved name may still be
        // empty, and an empty name would select the environment's locale.
        if (switched_)
            std::setlocale(LC_ALL, savedLocale_.c_str());
        if (hadLocPath_)
            ::setenv("LOCPATH", savedLocPath_.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }

    TempFolder folder_;
    std::string savedLocale_;
    std::string savedLocPath_;
    bool hadLocPath_ = false;
    bool switched_ = false;
};

TEST_F(DecimalCommaLocale, NumbersKeepTheirFullStop)
{
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is not in force, so the test would prove nothing";

    char out[32];
    ASSERT_TRUE(FormatDnaValue(3, 51, out));
    EXPECT_STREQ(out, "+0.80 dB");
    ASSERT_TRUE(FormatDnaValue(0, 128, out));
    EXPECT_STREQ(out, "317.9 Hz");

    const Design original = SampleDesign();
    const std::string path = folder_ / "comma.tbx";
    std::string error;
    ASSERT_TRUE(SaveDesignFile(path, original, error)) << error;
    const std::string text = ReadBytes(path);
    // powerAmp is last in the array but first in the file, since the JSON keys are sorted. A
    // locale-dependent writer would give -0,5 here.
    EXPECT_NE(text.find("\"bypassGainDb\": {\n      \"powerAmp\": -0.5,"), std::string::npos);
    Design read;
    ASSERT_TRUE(LoadDesignFile(path, read, error)) << error;
    EXPECT_EQ(read, original);
}

} // namespace
