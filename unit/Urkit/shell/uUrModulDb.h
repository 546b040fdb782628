#pragma once
// What the maintenance services (backup and restore, program update, the
// exit question, the error report) need of the application's data module
// and its main window: the product connection, closing the database with
// every list on it and opening it again, and the access check. The main
// window's adapter over its data module comes through the shell's services
// (TShellServices::modulDb); while there is none the services work as a
// program without an open product database.

#include "DateTime.h"
#include "uUrPripojeni.h"

class TUrModulDb {
public:
    virtual ~TUrModulDb() = default;

    // The product connection pair (its dialect, whether it is open).
    virtual TPripojeni Pripojeni() const = 0;
    // The number of the database the program works with.
    virtual int CisloDb() const = 0;
    // Closes every list form, the memory tables and the database.
    virtual void ZavritDb() = 0;
    // Opens the database again (the data module's Init for its number) and
    // lets the main window restore its pages.
    virtual void OtevritDb() = 0;
    // The interactive access check: returns when the right is held, raises
    // otherwise.
    virtual void Pristup(int pravo) = 0;

    // Makes the exit backup now, at the exit question: empty when it is made
    // and tested whole, else why not. By default the data module's own
    // (TTabUr::ZalohaPredUkoncenim).
    virtual QString ZalohaPredUkoncenim();

    // The exit with backup was chosen: the data module backs its database up
    // when it is freed (again only when it changed since the backup above).
    bool UkoncitSeZalohou = false;
};

// The installed adapter; null while there is none. Not owned.
TUrModulDb *UrModulDb();

// Closes the product database for the length of a scope when it is open,
// and opens it again at the end of the scope, also after an error.
class TUrZavrenaDb {
public:
    explicit TUrZavrenaDb(bool zavrit);
    ~TUrZavrenaDb();
    TUrZavrenaDb(const TUrZavrenaDb &) = delete;
    TUrZavrenaDb &operator=(const TUrZavrenaDb &) = delete;
    bool Zavrena() const { return m_zavrena; }
    // Opens the database now (before a message that should find it open).
    void Otevrit();

private:
    bool m_zavrena = false;
};
