-- Template of the product database ("Sablony/Pvr.mdb"), after the tables of
-- "Ramec.sql": the framework's tables of an application's database. A new
-- database file is a copy of the file built from both scripts. Jet SQL, one
-- statement per ";". The product's own tables follow the framework's, in
-- their shape at the current structure version. The version row itself
-- (code-list kind 13) is written by the first start's structure upgrade,
-- which finds every table complete.

-- VAT settings valid from a month on.
CREATE TABLE DPH (
  Id COUNTER PRIMARY KEY,
  yy INTEGER,
  mm INTEGER,
  PlatceDPH YESNO,
  DPHs CURRENCY,
  DPHz CURRENCY,
  LimitZDD CURRENCY,
  ZapocitatSlevuDoDPH YESNO,
  ZaokDPH INTEGER,
  ZaokDPHMaloobchod INTEGER,
  cProvozovny INTEGER,
  Kod TEXT(15)
);

-- Attached documents of records.
CREATE TABLE PripojeneDok (
  Id COUNTER PRIMARY KEY,
  TypTab INTEGER,
  IdRec INTEGER,
  dZaloz DATETIME,
  tZaloz DATETIME,
  KodUziv TEXT(15),
  Nazev TEXT(100),
  Popis MEMO,
  KodTyp TEXT(15),
  TypUmisteni SMALLINT,
  NazevSouboru TEXT(255),
  KodUloziste TEXT(15),
  Cesta TEXT(255),
  cProvozovny INTEGER,
  cProvozovny2 INTEGER,
  Rozprac YESNO
);
CREATE INDEX PripojeneDokTypTabIdRec ON PripojeneDok (TypTab, IdRec);

-- Values of user-defined fields: texts 1-15, numbers 16-25, dates 26-30,
-- yes/no 31-35, percentages 36-38, amounts 39-43.
CREATE TABLE VolnePozice (
  Id COUNTER PRIMARY KEY,
  TypTab INTEGER,
  TypAg INTEGER,
  IdRec INTEGER,
  cProvozovny INTEGER,
  cProvozovny2 INTEGER,
  Rozprac YESNO,
  Pole1 TEXT(255), Pole2 TEXT(255), Pole3 TEXT(255), Pole4 TEXT(255), Pole5 TEXT(255),
  Pole6 TEXT(255), Pole7 TEXT(255), Pole8 TEXT(255), Pole9 TEXT(255), Pole10 TEXT(255),
  Pole11 TEXT(255), Pole12 TEXT(255), Pole13 TEXT(255), Pole14 TEXT(255), Pole15 TEXT(255),
  Pole16 DOUBLE, Pole17 DOUBLE, Pole18 DOUBLE, Pole19 DOUBLE, Pole20 DOUBLE,
  Pole21 DOUBLE, Pole22 DOUBLE, Pole23 DOUBLE, Pole24 DOUBLE, Pole25 DOUBLE,
  Pole26 DATETIME, Pole27 DATETIME, Pole28 DATETIME, Pole29 DATETIME, Pole30 DATETIME,
  Pole31 YESNO, Pole32 YESNO, Pole33 YESNO, Pole34 YESNO, Pole35 YESNO,
  Pole36 DOUBLE, Pole37 DOUBLE, Pole38 DOUBLE,
  Pole39 CURRENCY, Pole40 CURRENCY, Pole41 CURRENCY, Pole42 CURRENCY, Pole43 CURRENCY
);
CREATE INDEX VolnePoziceTypTabIdRec ON VolnePozice (TypTab, IdRec);

-- ---- The product's tables -------------------------------------------------
-- Columns that later structure versions added are NOT NULL with the default
-- the upgrade gives them, so a new database and an upgraded one agree.

-- Generating plants; Kod is the plant's code that production and invoices refer to.
CREATE TABLE Vyrobny (
  Id COUNTER PRIMARY KEY,
  Kod TEXT(15),
  dZaloz DATETIME,
  tZaloz DATETIME,
  KodUziv TEXT(15),
  PoznText MEMO,
  Nazev TEXT(50),
  AdresaVyrobny TEXT(200),
  cLicenceVyrobny TEXT(20),
  ZelenyBonus YESNO,
  icAdr TEXT(8),
  VykupniCena CURRENCY,
  DecentralniVyrobniCena CURRENCY,
  VyrobniCisloElektromeru TEXT(30),
  dPripojeni DATETIME,
  NapetiVedeni INTEGER,
  Vykon CURRENCY,
  cObj TEXT(15) NOT NULL DEFAULT "",
  TarifniSazba INTEGER NOT NULL DEFAULT 1,
  DruhOZE INTEGER NOT NULL DEFAULT 1,
  VykupPrebytkuCena CURRENCY NOT NULL DEFAULT 0,
  VyuctovaciObdobi INTEGER NOT NULL DEFAULT 1,
  PocStav_Vyroba CURRENCY NOT NULL DEFAULT 0,
  PocStav_Dodavka CURRENCY NOT NULL DEFAULT 0,
  PocStav_Odber CURRENCY NOT NULL DEFAULT 0,
  PocStav_TechnologickaSpotreba CURRENCY NOT NULL DEFAULT 0,
  Kumul_Rok INTEGER NOT NULL DEFAULT 0,
  Kumul_Vyroba CURRENCY NOT NULL DEFAULT 0,
  Kumul_Dodavka CURRENCY NOT NULL DEFAULT 0,
  Kumul_Odber CURRENCY NOT NULL DEFAULT 0,
  Kumul_TechnologickaSpotreba CURRENCY NOT NULL DEFAULT 0,
  cSmlouvy TEXT(20) NOT NULL DEFAULT "",
  PredavaciMisto TEXT(30) NOT NULL DEFAULT "",
  TransformacniZtrata CURRENCY NOT NULL DEFAULT 0,
  KonstantaElektromeru CURRENCY NOT NULL DEFAULT 1
);
CREATE INDEX VyrobnyKod ON Vyrobny (Kod);

-- Distributors and other buyers: address rows of kind (TypAg) 2.
CREATE TABLE Adr (
  Id COUNTER PRIMARY KEY,
  Kod TEXT(15),
  dZaloz DATETIME,
  tZaloz DATETIME,
  KodUziv TEXT(15),
  PoznText MEMO,
  TypAg INTEGER,
  nazev TEXT(80),
  del YESNO,
  sUlice TEXT(50),
  sMesto TEXT(50),
  sPSC TEXT(6),
  kUlice TEXT(50),
  kMesto TEXT(50),
  kPSC TEXT(6),
  kKodZeme TEXT(5),
  tel TEXT(50),
  Mobil TEXT(50),
  Fax TEXT(50),
  email TEXT(50),
  url TEXT(50),
  Pozn TEXT(60),
  ko TEXT(50),
  dic TEXT(20),
  IC TEXT(8),
  CP TEXT(5),
  KS TEXT(10) NOT NULL DEFAULT "",
  Splatnost INTEGER
);
CREATE INDEX AdrKod ON Adr (Kod);

-- Issued invoices. A monthly-billed plant records its production on the
-- invoice itself, hence the quantity columns.
CREATE TABLE Fak (
  Id COUNTER PRIMARY KEY,
  Cislo TEXT(15),
  CisloFix TEXT(15),
  CisloVar INTEGER,
  dZaloz DATETIME,
  tZaloz DATETIME,
  KodUziv TEXT(15),
  PoznText MEMO,
  mesic INTEGER NOT NULL DEFAULT 0,
  rok INTEGER NOT NULL DEFAULT 0,
  KodVyrobny TEXT(15),
  Vyroba CURRENCY,
  VyrobaKumul CURRENCY,
  Dodavka CURRENCY,
  DodavkaKumul CURRENCY,
  Odber CURRENCY,
  OdberKumul CURRENCY,
  TechnologickaSpotreba CURRENCY,
  TechnologickaSpotrebaKumul CURRENCY,
  DodavkaNT CURRENCY NOT NULL DEFAULT 0,
  DodavkaNTKumul CURRENCY NOT NULL DEFAULT 0,
  DodavkaVT CURRENCY NOT NULL DEFAULT 0,
  DodavkaVTKumul CURRENCY NOT NULL DEFAULT 0,
  dVystav DATETIME,
  dSplat DATETIME,
  dZdan DATETIME,
  dUhrady DATETIME,
  icAdr TEXT(8),
  VS TEXT(10),
  KS TEXT(10) NOT NULL DEFAULT "",
  TypUhrady INTEGER,
  CenaBDz CURRENCY,
  CenaBDs CURRENCY,
  CenaBDn CURRENCY,
  CenaDPHz CURRENCY,
  CenaDPHs CURRENCY,
  CenaSD CURRENCY,
  CenaKUhrade CURRENCY,
  CenaUhrada CURRENCY,
  CenaDev CURRENCY,
  ZbyvaUhradit CURRENCY,
  KodMeny TEXT(3),
  Kurz CURRENCY,
  cFakDobr TEXT(15),
  Pozn TEXT(200),
  del YESNO,
  VyrobniCisloElektromeru TEXT(30),
  ZelenyBonus YESNO,
  VykupniCena CURRENCY,
  DecentralniVyrobniCena CURRENCY,
  VykupPrebytkuCena CURRENCY NOT NULL DEFAULT 0,
  TextFak MEMO,
  TransformacniZtrata CURRENCY NOT NULL DEFAULT 0
);
CREATE INDEX FakCislo ON Fak (Cislo);

-- Monthly production of plants billed over longer periods; cFak is the
-- number of the invoice that billed the month, empty until then.
CREATE TABLE Vyroba (
  Id COUNTER PRIMARY KEY,
  Cislo TEXT(15) NOT NULL,
  CisloFix TEXT(15),
  CisloVar INTEGER,
  cFak TEXT(15),
  KodUziv TEXT(15),
  dZaloz DATETIME NOT NULL,
  tZaloz DATETIME,
  PoznText MEMO,
  mesic INTEGER NOT NULL,
  rok INTEGER NOT NULL,
  KodVyrobny TEXT(15),
  Vyroba CURRENCY NOT NULL,
  VyrobaKumul CURRENCY NOT NULL,
  Dodavka CURRENCY NOT NULL,
  DodavkaKumul CURRENCY NOT NULL,
  Odber CURRENCY NOT NULL,
  OdberKumul CURRENCY NOT NULL,
  TechnologickaSpotreba CURRENCY NOT NULL,
  TechnologickaSpotrebaKumul CURRENCY NOT NULL,
  DodavkaVT CURRENCY NOT NULL,
  DodavkaNT CURRENCY NOT NULL,
  DodavkaVTKumul CURRENCY NOT NULL,
  DodavkaNTKumul CURRENCY NOT NULL
);
CREATE INDEX CisloFixCisloVar ON Vyroba (Mesic, Rok, KodVyrobny);

-- ---- Rows of a new database ---------------------------------------------------

-- The Czech VAT rates: basic (DPHz) and reduced (DPHs) in per cent, valid
-- from the month on.
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2004, 5, True, 5, 19, 1000000, False, 0, 0);
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2008, 1, True, 9, 19, 1000000, False, 0, 0);
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2010, 1, True, 10, 20, 1000000, False, 0, 0);
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2012, 1, True, 14, 20, 1000000, False, 0, 0);
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2013, 1, True, 15, 21, 1000000, False, 0, 0);
INSERT INTO DPH (yy, mm, PlatceDPH, DPHs, DPHz, LimitZDD, ZapocitatSlevuDoDPH, ZaokDPH, ZaokDPHMaloobchod)
VALUES (2024, 1, True, 12, 21, 2000000, False, 0, 0);

-- The invoices' number series, so that the first invoice is numbered without
-- any setting up: the year and a four-digit sequence (2024/0001), counted
-- again each year. Kod: the invoices' table identity and the series number;
-- TypAg: the number series' code list; Data: its settings, one per line.
INSERT INTO Cis (Kod, TypAg, Nazev, Data, EditMode, cProvozovny)
VALUES ('6;7;0;0001', 6, 'Vydané faktury', '_CisloOd=1
_CisloDo=999999999
_Maska=rrrr/@@@@
_NazevPole=dVystav
_Typ=0
_KodPokl=0', 0, 0);
