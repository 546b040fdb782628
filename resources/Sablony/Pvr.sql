-- Template of the product database ("Sablony/Pvr.mdb"), after the tables of
-- "Ramec.sql": the framework's tables of an application's database. A new
-- database file is a copy of the file built from both scripts. Jet SQL, one
-- statement per ";"; the product adds its own tables and the
-- structure-version row below these.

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
