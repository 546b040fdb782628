-- Tables every database of the program has, the product's and the shared
-- one: the first part of each template ("Sablony/<name>.sql" follows).
-- Jet SQL, one statement per ";".

-- Code lists, settings rows, stored filters, report templates, number series
-- and the structure version, told apart by TypAg.
CREATE TABLE Cis (
  Id COUNTER PRIMARY KEY,
  Kod TEXT(15),
  TypAg INTEGER,
  KodUziv TEXT(15),
  Nazev TEXT(50),
  Pozn TEXT(100),
  PoznText MEMO,
  Data MEMO,
  Data1 MEMO,
  DataBool YESNO,
  IdMaster INTEGER,
  EditMode INTEGER,
  cProvozovny INTEGER,
  Upzn MEMO
);
CREATE INDEX CisTypAgKod ON Cis (TypAg, Kod);

-- Change log: one row per saved or deleted record.
CREATE TABLE Log (
  Id COUNTER PRIMARY KEY,
  KodUziv TEXT(15),
  dZapisu DATETIME,
  tZapisu DATETIME,
  TypTab INTEGER,
  TypAg INTEGER,
  IdApl INTEGER,
  IdRec INTEGER,
  TypOperace INTEGER,
  Zmena MEMO,
  Cislo TEXT(20),
  cProvozovny INTEGER,
  IdMaster INTEGER
);
CREATE INDEX LogTypTabIdRec ON Log (TypTab, IdRec);
