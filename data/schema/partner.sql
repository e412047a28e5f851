-- Business partners (PARTNER.MDB): partners, postal codes, groups, contracts, phones,
-- agreements, currencies.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE NOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares, percentages and factors DOUBLE; never smaller than what
-- a window lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid). The newest schema: the optional columns (Drz, ean, oddelki,
-- TRK2, provizija, iracdavcna) are present.

CREATE TABLE PARTNER (
    Idepa          VARCHAR(8) COLLATE NOCASE,
    naziv          VARCHAR(50) COLLATE NOCASE,
    naziv1         VARCHAR(50) COLLATE NOCASE,
    konos1         VARCHAR(20) COLLATE NOCASE,
    funkcija1      VARCHAR(20) COLLATE NOCASE,
    konos2         VARCHAR(20) COLLATE NOCASE,
    funkcija2      VARCHAR(20) COLLATE NOCASE,
    konos3         VARCHAR(20) COLLATE NOCASE,
    funkcija3      VARCHAR(20) COLLATE NOCASE,
    ulica          VARCHAR(30) COLLATE NOCASE,
    posta          VARCHAR(15) COLLATE NOCASE,
    kraj           VARCHAR(50) COLLATE NOCASE,
    Drz            VARCHAR(15) COLLATE NOCASE,
    Drzava         VARCHAR(50) COLLATE NOCASE,
    ziro           VARCHAR(60) COLLATE NOCASE,
    TRK2           VARCHAR(60) COLLATE NOCASE,
    davst          VARCHAR(25) COLLATE NOCASE,
    Zavezanec      BIT,
    iracdavcna     BIT,
    Valuta         VARCHAR(15) COLLATE NOCASE,
    telefon1       VARCHAR(20) COLLATE NOCASE,
    telefon2       VARCHAR(20) COLLATE NOCASE,
    telefon3       VARCHAR(20) COLLATE NOCASE,
    fax            VARCHAR(20) COLLATE NOCASE,
    email          VARCHAR(40) COLLATE NOCASE,
    Sektor         VARCHAR(50) COLLATE NOCASE,
    Oznaka         VARCHAR(15) COLLATE NOCASE,
    opis           LONGTEXT COLLATE NOCASE,
    Skupina        VARCHAR(15) COLLATE NOCASE,
    provizija      DOUBLE,
    oddelki        LONGTEXT COLLATE NOCASE,
    www            VARCHAR(100) COLLATE NOCASE,
    ean            VARCHAR(15) COLLATE NOCASE,
    OBJEKTI        LONGTEXT COLLATE NOCASE,
    Intra_drzavaN  VARCHAR(15) COLLATE NOCASE,
    Intra_DrzavaP  VARCHAR(15) COLLATE NOCASE,
    Intra_pogoji   VARCHAR(15) COLLATE NOCASE,
    Intra_lega     VARCHAR(15) COLLATE NOCASE,
    Intra_vrstaposla VARCHAR(15) COLLATE NOCASE,
    Intra_Prevoz   VARCHAR(15) COLLATE NOCASE,
    nacin          VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "PARTNER__idepa" ON PARTNER (Idepa);

CREATE TABLE KRAJI (
    Posta VARCHAR(15) COLLATE NOCASE,
    Kraj  VARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX "KRAJI__Posta" ON KRAJI (Posta);

-- Partner groups; zadnji is the last code given in the group, with leading zeros.
CREATE TABLE PARTSKUP (
    skup     VARCHAR(15) COLLATE NOCASE,
    opis     VARCHAR(50) COLLATE NOCASE,
    Tip      VARCHAR(15) COLLATE NOCASE,
    stevilci VARCHAR(15) COLLATE NOCASE,
    zadnji   VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "PARTSKUP__skup" ON PARTSKUP (skup);

-- The contract of a partner: one row per partner.
CREATE TABLE POGODBE (
    idepa      VARCHAR(8) COLLATE NOCASE,
    placnik    VARCHAR(8) COLLATE NOCASE,
    naslovnik  VARCHAR(50) COLLATE NOCASE,
    Ulica      VARCHAR(50) COLLATE NOCASE,
    posta      VARCHAR(15) COLLATE NOCASE,
    Kraj       VARCHAR(50) COLLATE NOCASE,
    Pogodba    VARCHAR(15) COLLATE NOCASE,
    datumpog   DATETIME,
    Zapade     DATETIME,
    Narocilo   VARCHAR(15) COLLATE NOCASE,
    klavzula1  SMALLINT,
    klavzula2  DOUBLE,
    rokplacila SMALLINT,
    rabat      DOUBLE,
    rabat1     DOUBLE,
    maxrabat   DOUBLE,
    poraba     VARCHAR(15) COLLATE NOCASE,
    Klavzula   VARCHAR(15) COLLATE NOCASE,
    Strm       VARCHAR(15) COLLATE NOCASE,
    Referent   VARCHAR(8) COLLATE NOCASE,
    Prevoznik  VARCHAR(8) COLLATE NOCASE
);
CREATE INDEX "POGODBE__idepa" ON POGODBE (idepa);

CREATE TABLE telefoni (
    idepa   VARCHAR(8) COLLATE NOCASE,
    telefon VARCHAR(20) COLLATE NOCASE,
    opis    VARCHAR(50) COLLATE NOCASE
);

-- Agreements with a partner; KLJUC is given by the database.
CREATE TABLE DOGOVORI (
    KLJUC INTEGER PRIMARY KEY AUTOINCREMENT,
    idepa VARCHAR(8) COLLATE NOCASE,
    datum DATETIME,
    opis  VARCHAR(50) COLLATE NOCASE,
    ur    DOUBLE,
    Text  LONGTEXT COLLATE NOCASE
);

CREATE TABLE Valute (
    Sifra VARCHAR(15) COLLATE NOCASE,
    Opis  VARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX "Valute__Valute" ON Valute (Sifra);
