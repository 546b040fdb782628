// A guarded handler gets the signal's leading arguments it takes, and what it
// throws goes to the boundary instead of back into Qt's signal delivery.

#include "Exception.h"
#include "SignalGuard.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// A plain receiver without QObject, so the connections below use the sender as their context
// object. Guarded is handed its address, so it must still exist when the signal is emitted.
struct Names {
    QStringList seen;
    void named(const QString &name) { seen << name; }
    void fail() { throw Exception(QStringLiteral("chyba v obsluze")); }
};
} // namespace

TEST(SignalGuard, TheHandlerTakesTheLeadingArgumentsItAccepts)
{
    QObject sender;
    Names names;
    int calls = 0;
    // The signal carries a QString; a handler without parameters is accepted and the argument is
    // dropped.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, Guarded([&calls] { ++calls; }));
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     Guarded([&names](const QString &name) { names.seen << QStringLiteral("lambda:") + name; }));
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, Guarded(&names, &Names::named));
    sender.setObjectName(QStringLiteral("faktura"));
    EXPECT_EQ(calls, 1);
    // Direct connections run in the order they were made, so the lambda's entry comes before the
    // member function's.
    EXPECT_EQ(names.seen, QStringList({QStringLiteral("lambda:faktura"), QStringLiteral("faktura")}));
}

TEST(SignalGuard, WhatTheHandlerThrowsGoesToTheBoundaryAndTheOtherHandlersStillRun)
{
    ScopedServices<TSignalGuardServices> services;
    QStringList caught;
    // The exception arrives as an exception_ptr and has to be rethrown to get at its type and
    // message.
    services->handleException = [&caught](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &ex) {
            caught << ex.message();
        }
    };
    QObject sender;
    Names names;
    // The throwing handler is connected first, so the name recorded by the second one proves that
    // delivery continued.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, Guarded(&names, &Names::fail));
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, Guarded(&names, &Names::named));
    EXPECT_NO_THROW(sender.setObjectName(QStringLiteral("x")));
    EXPECT_EQ(caught, QStringList{QStringLiteral("chyba v obsluze")});
    // Delivery went on to the next handler.
    EXPECT_EQ(names.seen, QStringList{QStringLiteral("x")});
}
