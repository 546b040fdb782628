/*
 * Checks how lock-file names and the lines inside them are built and read back, with plain strings
 * and without touching the disk. Names are made of parts joined by underscores, and lines of four
 * fields joined by semicolons, so both readers depend on the exact number and order of the parts.
 */
#include "uUrLockFiles.h"

#include <gtest/gtest.h>

namespace {
const QString dir = QStringLiteral("/l/");
}

TEST(UrLockFiles, NamesAndMasks)
{
    EXPECT_EQ(LockFileName(dir, 1, aplPelvar, 1, QStringLiteral("adm")), QStringLiteral("/l/LockFile_1_Pvr_1_adm"));
    EXPECT_EQ(LockFileMask(dir, 2, aplPelvar, 3), QStringLiteral("/l/LockFile_2_Pvr_3_*"));
    // For aplSpol the mask stops after the first number, so it also matches the files of the
    // single products, such as LockFile_2_Pvr_3_adm.
    EXPECT_EQ(LockFileMask(dir, 2, aplSpol, 3), QStringLiteral("/l/LockFile_2_*"));
    EXPECT_EQ(RefreshFileName(dir, 1, false, aplPelvar, 1), QStringLiteral("/l/PoslAkt_1_Pvr_1"));
    EXPECT_EQ(RefreshFileName(dir, 1, true, aplPelvar, 1), QStringLiteral("/l/PoslAkt_1_Spol_0"));
    // The guard never matches a lock-file mask.
    EXPECT_FALSE(LockGuardFileName(dir, 1).contains(QStringLiteral("LockFile")));

    EXPECT_EQ(ParseLockFileName(QStringLiteral("/l/LockFile_1_Pvr_1_adm")), QStringLiteral("adm"));
    EXPECT_EQ(ParseLockFileName(QStringLiteral("LockFile_1_Pvr_1_a_b")), QStringLiteral("a"));
    // The user is the fifth part and the owner the last, so the two differ as soon as a name has a
    // sixth part.
    EXPECT_EQ(LockFileOwner(QStringLiteral("LockFile_1_Pvr_1_a_b")), QStringLiteral("b"));
    EXPECT_THROW(ParseLockFileName(QStringLiteral("LockFile_1_Pvr")), EAssertionFailed);

    for (const char *bad : {"", "..", "a/b", "a\\b", "x*", "a\nb"})
        EXPECT_THROW(LockFileName(dir, 1, aplPelvar, 1, QString::fromLatin1(bad)), EUrError) << bad;
}

TEST(UrLockFiles, LockLines)
{
    EXPECT_EQ(FormatLockLine(MakeServiceLock(MakeTypTabAg(aplPelvar, 12, 0), {15, 16, 17})), QStringLiteral("6;12;0;15,16,17"));
    EXPECT_EQ(FormatLockLine(MakeServiceLock(MakeTypTabAg(aplSpol, 3, 4), {-1})), QStringLiteral("8;3;4;-1"));
    EXPECT_EQ(FormatLockLine(MakeServiceLock(MakeTypTabAg(aplPelvar, 12, 0), {})), QStringLiteral("6;12;0;"));

    // A bad Id costs just that Id, but a wrong field count, a zero or non-numeric first field or a
    // negative third one rejects the whole line.
    const struct {
        const char *line;
        bool valid;
        IntegerArray ids;
    } cases[] = {
        {"6;12;0;15,16,17", true, {15, 16, 17}},
        {"6;12;0;", true, {}},
        {"6;12;0;5,x,-1,-3,7", true, {5, -1, 7}}, // non-numbers and ids below -1 dropped
        {"6;12;0", false, {}},
        {"6;12;0;1;2", false, {}},
        {"0;12;0;1", false, {}},
        {"x;12;0;1", false, {}},
        {"6;x;0;1", false, {}},
        {"6;12;-1;1", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        // A fresh object for each line, so Ids from an earlier case cannot hide a failure.
        TUrServiceLocks lock;
        EXPECT_EQ(ParseLockLine(QString::fromLatin1(c.line), lock), c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(lock.TypTabAg, MakeTypTabAg(aplPelvar, 12, 0)) << c.line;
            EXPECT_EQ(lock.Records, c.ids) << c.line;
        }
    }
}
