-- Business partners (PARTNER.MDB): partners, postal codes, groups, contracts, phones,
-- agreements, currencies.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE SLNOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares, percentages and factors DOUBLE; never smaller than what
-- a window lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid). The newest schema: the optional columns (Drz, ean, oddelki,
-- TRK2, provizija, iracdavcna) are present.

CREATE TABLE PARTNER (
    Idepa          VARCHAR(8) COLLATE SLNOCASE,
    naziv          VARCHAR(50) COLLATE SLNOCASE,
    naziv1         VARCHAR(50) COLLATE SLNOCASE,
    konos1         VARCHAR(20) COLLATE SLNOCASE,
    funkcija1      VARCHAR(20) COLLATE SLNOCASE,
    konos2         VARCHAR(20) COLLATE SLNOCASE,
    funkcija2      VARCHAR(20) COLLATE SLNOCASE,
    konos3         VARCHAR(20) COLLATE SLNOCASE,
    funkcija3      VARCHAR(20) COLLATE SLNOCASE,
    ulica          VARCHAR(30) COLLATE SLNOCASE,
    posta          VARCHAR(15) COLLATE SLNOCASE,
    kraj           VARCHAR(50) COLLATE SLNOCASE,
    Drz            VARCHAR(15) COLLATE SLNOCASE,
    Drzava         VARCHAR(50) COLLATE SLNOCASE,
    ziro           VARCHAR(60) COLLATE SLNOCASE,
    TRK2           VARCHAR(60) COLLATE SLNOCASE,
    davst          VARCHAR(25) COLLATE SLNOCASE,
    Zavezanec      BIT,
    iracdavcna     BIT,
    Valuta         VARCHAR(15) COLLATE SLNOCASE,
    telefon1       VARCHAR(20) COLLATE SLNOCASE,
    telefon2       VARCHAR(20) COLLATE SLNOCASE,
    telefon3       VARCHAR(20) COLLATE SLNOCASE,
    fax            VARCHAR(20) COLLATE SLNOCASE,
    email          VARCHAR(40) COLLATE SLNOCASE,
    Sektor         VARCHAR(50) COLLATE SLNOCASE,
    Oznaka         VARCHAR(15) COLLATE SLNOCASE,
    opis           LONGTEXT COLLATE SLNOCASE,
    Skupina        VARCHAR(15) COLLATE SLNOCASE,
    provizija      DOUBLE,
    oddelki        LONGTEXT COLLATE SLNOCASE,
    www            VARCHAR(100) COLLATE SLNOCASE,
    ean            VARCHAR(15) COLLATE SLNOCASE,
    OBJEKTI        LONGTEXT COLLATE SLNOCASE,
    Intra_drzavaN  VARCHAR(15) COLLATE SLNOCASE,
    Intra_DrzavaP  VARCHAR(15) COLLATE SLNOCASE,
    Intra_pogoji   VARCHAR(15) COLLATE SLNOCASE,
    Intra_lega     VARCHAR(15) COLLATE SLNOCASE,
    Intra_vrstaposla VARCHAR(15) COLLATE SLNOCASE,
    Intra_Prevoz   VARCHAR(15) COLLATE SLNOCASE,
    nacin          VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "PARTNER__idepa" ON PARTNER (Idepa);

CREATE TABLE KRAJI (
    Posta VARCHAR(15) COLLATE SLNOCASE,
    Kraj  VARCHAR(50) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "KRAJI__Posta" ON KRAJI (Posta);

-- Partner groups; zadnji is the last code given in the group, with leading zeros.
CREATE TABLE PARTSKUP (
    skup     VARCHAR(15) COLLATE SLNOCASE,
    opis     VARCHAR(50) COLLATE SLNOCASE,
    Tip      VARCHAR(15) COLLATE SLNOCASE,
    stevilci VARCHAR(15) COLLATE SLNOCASE,
    zadnji   VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "PARTSKUP__skup" ON PARTSKUP (skup);

-- The contract of a partner: one row per partner.
CREATE TABLE POGODBE (
    idepa      VARCHAR(8) COLLATE SLNOCASE,
    placnik    VARCHAR(8) COLLATE SLNOCASE,
    naslovnik  VARCHAR(50) COLLATE SLNOCASE,
    Ulica      VARCHAR(50) COLLATE SLNOCASE,
    posta      VARCHAR(15) COLLATE SLNOCASE,
    Kraj       VARCHAR(50) COLLATE SLNOCASE,
    Pogodba    VARCHAR(15) COLLATE SLNOCASE,
    datumpog   DATETIME,
    Zapade     DATETIME,
    Narocilo   VARCHAR(15) COLLATE SLNOCASE,
    klavzula1  SMALLINT,
    klavzula2  DOUBLE,
    rokplacila SMALLINT,
    rabat      DOUBLE,
    rabat1     DOUBLE,
    maxrabat   DOUBLE,
    poraba     VARCHAR(15) COLLATE SLNOCASE,
    Klavzula   VARCHAR(15) COLLATE SLNOCASE,
    Strm       VARCHAR(15) COLLATE SLNOCASE,
    Referent   VARCHAR(8) COLLATE SLNOCASE,
    Prevoznik  VARCHAR(8) COLLATE SLNOCASE
);
CREATE INDEX "POGODBE__idepa" ON POGODBE (idepa);

CREATE TABLE telefoni (
    idepa   VARCHAR(8) COLLATE SLNOCASE,
    telefon VARCHAR(20) COLLATE SLNOCASE,
    opis    VARCHAR(50) COLLATE SLNOCASE
);

-- Agreements with a partner; KLJUC is given by the database.
CREATE TABLE DOGOVORI (
    KLJUC INTEGER PRIMARY KEY AUTOINCREMENT,
    idepa VARCHAR(8) COLLATE SLNOCASE,
    datum DATETIME,
    opis  VARCHAR(50) COLLATE SLNOCASE,
    ur    DOUBLE,
    Text  LONGTEXT COLLATE SLNOCASE
);

CREATE TABLE Valute (
    Sifra VARCHAR(15) COLLATE SLNOCASE,
    Opis  VARCHAR(50) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "Valute__Valute" ON Valute (Sifra);
