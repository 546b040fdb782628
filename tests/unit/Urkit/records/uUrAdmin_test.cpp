/*
 * Checks that administrator mode needs both a program argument and a current user who counts as
 * administrator. The test builds a small tree of rights, adds a user holding part of it, and then
 * varies the arguments. Rights and arguments are global, so the fixture copies them at
 * construction and puts them back in TearDown.
 */
#include "SysUtilsMX.h"
#include "TabModulFixture.h"
#include "uPravaUtils.h"
#include "uUrAdmin.h"

namespace {
using namespace tabtest;

struct Admin : TabFixture {
    TPrava puvodni = GPrava();
    QStringList args = ProgramArguments();
    void TearDown() override
    {
        GPrava() = puvodni;
        SetProgramArguments(args);
        TabFixture::TearDown();
    }
};
} // namespace

TEST_F(Admin, TheAdministratorsFunctionsNeedTheSwitchAndEveryRight)
{
    TPravo pvr;
    pvr.Pravo = 1;
    pvr.Nazev = QStringLiteral("Pvr");
    TPravo pravo1;
    // Právo 1 hangs under Pvr through PravoRodic, and petr's row names Pvr alone, which is not
    // enough to make him an administrator.
    pravo1.Pravo = 2;
    pravo1.PravoRodic = 1;
    pravo1.Nazev = QStringLiteral("Právo 1");
    GPrava() = SetPrava({TPravo(), pvr, pravo1});
    prepareSpol({QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                                "VALUES (0, 0, 'Petr', 'petr', '', 'Pvr=10', False)")});
    startSpol();
    const struct {
        const char *kod;
        bool spravce;
    } users[] = {{"adm", true}, {"petr", false}, {"nikdo", false}};
    for (const auto &u : users) EXPECT_EQ(UrJeSpravce(QLatin1String(u.kod)), u.spravce) << u.kod;

    SetProgramArguments({QStringLiteral("pelvar")});
    EXPECT_FALSE(UrAdminMode());
    SetProgramArguments({QStringLiteral("pelvar"), QStringLiteral("ADMIN")});
    EXPECT_TRUE(UrAdminMode());
    ResetTabSpolUr();
    EXPECT_FALSE(UrAdminMode()); // no users to ask
}
