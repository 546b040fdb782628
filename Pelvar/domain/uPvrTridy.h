#pragma once
// The product's record classes joined to the framework: their registration
// at start-up and the binding of the product module's tables to them.

class TPvrModul;

// Registers the product's record classes in the record-class registry, in
// the order the framework relies on (users and settings first), and binds
// the user-defined fields to table type 4.
void RegistrujTridyPvr();
// Binds the product's classes to the module's three tables (VAT rates,
// distributors, plants).
void BindPvrMemoryTables(TPvrModul &modul);
