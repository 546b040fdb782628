/*
 * Checks how code addresses become text, along two routes: the full frame lines of an Exception or
 * of SymbolizeStack, and the plain name and offset from ProgramSymbolAt. Two nested functions that
 * may not be inlined give the captured stack a known top. PrepareProgramSymbols is called before
 * the first ProgramSymbolAt.
 */
#include "Exception.h"
#include "StackSymbols.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace stack_symbols_test {
// Functions of the program itself, which exports no symbols: named all the same.
[[gnu::noinline]] Exception vnitrniChyba()
{
    return Exception(QStringLiteral("Test"));
}
[[gnu::noinline]] Exception vnejsiChyba()
{
    // If this call became a jump, the function would lose its own frame and frames[1] would name
    // its caller.
    Exception e = vnitrniChyba();
    asm volatile("" ::: "memory"); // no tail call
    return e;
}
} // namespace stack_symbols_test

TEST(StackSymbols, FramesNameTheProgramsFunctionsAndTheirModule)
{
    const QStringList frames = stack_symbols_test::vnejsiChyba().stackFrames();
    ASSERT_GE(frames.size(), 2);
    // Each line: the address, the function with its offset, the module.
    const QRegularExpression line(QStringLiteral("^0x[0-9a-f]{16} .+\\+0x[0-9a-f]+( \\(.+:\\d+\\))? \\[test_rtl\\]$"));
    // The source file and line in parentheses are optional in the pattern; the address, offset and
    // module are not.
    EXPECT_TRUE(line.match(frames[0]).hasMatch()) << frames[0].toStdString();
    EXPECT_TRUE(frames[0].contains(QStringLiteral("stack_symbols_test::vnitrniChyba()"))) << frames[0].toStdString();
    EXPECT_TRUE(frames[1].contains(QStringLiteral("stack_symbols_test::vnejsiChyba()"))) << frames[1].toStdString();
    // A library's frame names its own module.
    EXPECT_TRUE(frames.join(QLatin1Char('\n')).contains(QStringLiteral("[libc.so"))) << frames.join(QLatin1Char('\n')).toStdString();
}

TEST(StackSymbols, AnAddressOutsideEveryModuleStaysUnnamed)
{
    const QStringList frames = SymbolizeStack({reinterpret_cast<void *>(uintptr_t(0x10))});
    ASSERT_EQ(frames.size(), 1);
    // With no module found, the line is just the padded address and two question marks, without
    // offset or brackets.
    EXPECT_EQ(frames[0], QStringLiteral("0x0000000000000010 ??"));
}

TEST(StackSymbols, TheSignalHandlersLookupFindsTheProgramsFunctions)
{
    PrepareProgramSymbols();
    uintptr_t offset = 0;
    const auto *code = reinterpret_cast<const char *>(&stack_symbols_test::vnitrniChyba);
    // One byte past the entry point, so the lookup must match an address inside the function and
    // report an offset of exactly 1.
    const char *name = ProgramSymbolAt(code + 1, offset);
    ASSERT_NE(name, nullptr);
    // This lookup returns the mangled name, in which 18 and 12 are the lengths of the two
    // identifiers, whereas the frame lines show the readable form.
    EXPECT_STREQ(name, "_ZN18stack_symbols_test12vnitrniChybaEv");
    EXPECT_EQ(offset, 1u);
    EXPECT_EQ(ProgramSymbolAt(reinterpret_cast<const void *>(uintptr_t(0x10)), offset), nullptr);
}
