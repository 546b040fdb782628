#pragma once
// The members of the services that the framework's data modules answer: the
// roster of a local database file (the coordinator's lock directory) for the
// core; the user-defined field definitions of the open database, the default
// connection, rights, currency text, central notification settings, the
// attachment class, the replication flag and the test of a lost connection
// of the data modules for the records. Each answers from the module that is running when it is asked,
// as a program without that module would while none is. The start-up's
// wiring installs them (and tests of the data modules).

struct TCoreServices;
struct TUrServices;

void ProvideDataModuleServices(TCoreServices &core, TUrServices &records);
