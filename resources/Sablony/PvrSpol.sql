-- Template of the shared database ("Sablony/PvrSpol.mdb"): users and rights,
-- settings shared by the applications of a storage, and their change log.
-- Jet SQL, one statement per ";"; the product adds the structure-version row.

-- Settings rows (per application, user and computer) and the structure
-- version, told apart by TypAg.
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

-- Users and user groups (Skupina other than 0). Heslo is a salted hash,
-- empty for no password; Prava holds "abbreviation=rights" pairs.
CREATE TABLE Uziv (
  Id COUNTER PRIMARY KEY,
  IdSkupiny INTEGER,
  Skupina INTEGER,
  Jmeno TEXT(30),
  Zkratka TEXT(15),
  Heslo TEXT(50),
  Tel TEXT(50),
  Email TEXT(50),
  Fax TEXT(50),
  Pozn MEMO,
  Prava MEMO,
  del YESNO,
  PravaEx MEMO
);
CREATE INDEX UzivZkratka ON Uziv (Zkratka);

-- The administrator the program starts with when no user is named; no
-- password, every right.
INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del)
VALUES (0, 0, 'Správce', 'adm', '', '', False);
