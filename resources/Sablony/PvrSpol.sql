-- Template of the shared database ("Sablony/PvrSpol.mdb"), after the tables
-- of "Ramec.sql" (there the settings shared by the applications of a storage
-- and the change log): users and rights. Jet SQL, one statement per ";"; the
-- product adds the structure-version row.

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
