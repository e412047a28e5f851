-- Code lists (TOLSIF.MDB): chart of accounts, cost centres, users, company data,
-- allocation keys, tasks, work places.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE NOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares and factors DOUBLE; never smaller than what a window
-- lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

CREATE TABLE NALOGI (
    nalog       VARCHAR(15) COLLATE NOCASE,
    opis        VARCHAR(50) COLLATE NOCASE,
    plandatum   DATETIME,
    pprihodki   CURRENCY,
    uporabnik   VARCHAR(15) COLLATE NOCASE,
    faktor      DOUBLE,
    faktor2     DOUBLE,
    faktor3     DOUBLE,
    rezija      BIT,
    izpis       BIT,
    pstroski    CURRENCY,
    status      VARCHAR(1) COLLATE NOCASE,
    odprt       DATETIME,
    Poraba      VARCHAR(15) COLLATE NOCASE,
    izbran      VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "NALOGI__nalogi" ON NALOGI (nalog);

CREATE TABLE KONTI (
    Konto        VARCHAR(15) COLLATE NOCASE,
    Naziv        VARCHAR(50) COLLATE NOCASE,
    Stran        VARCHAR(1) COLLATE NOCASE,
    Saldakonti   VARCHAR(1) COLLATE NOCASE,
    devizni      VARCHAR(1) COLLATE NOCASE,
    strmnalog    VARCHAR(1) COLLATE NOCASE,
    vnosval      VARCHAR(1) COLLATE NOCASE,
    vnosstevrac  VARCHAR(1) COLLATE NOCASE,
    stevdokkljuc VARCHAR(1) COLLATE NOCASE,
    stevdokveza  VARCHAR(1) COLLATE NOCASE,
    OBOL         VARCHAR(15) COLLATE NOCASE,
    OBOL1        VARCHAR(15) COLLATE NOCASE,
    OBOL2        VARCHAR(15) COLLATE NOCASE,
    OBOL3        VARCHAR(15) COLLATE NOCASE,
    rez1         VARCHAR(50) COLLATE NOCASE,
    rez2         VARCHAR(50) COLLATE NOCASE,
    rez3         VARCHAR(50) COLLATE NOCASE,
    izbran       VARCHAR(15) COLLATE NOCASE
);
CREATE UNIQUE INDEX "KONTI__Konti" ON KONTI (Konto);

-- Users of every program of the suite; TIP is the program code ("ZE" for this program).
CREATE TABLE UPORABNIKI (
    uporabnik VARCHAR(15) COLLATE NOCASE,
    geslo     VARCHAR(15) COLLATE NOCASE,
    nivo      VARCHAR(2) COLLATE NOCASE,
    text1     VARCHAR(255) COLLATE NOCASE,
    TIP       VARCHAR(15) COLLATE NOCASE
);
CREATE INDEX "UPORABNIKI__uporabnik" ON UPORABNIKI (uporabnik, TIP);

-- Company master data: one row.
CREATE TABLE maticni (
    Naziv         VARCHAR(50) COLLATE NOCASE,
    Naslov        VARCHAR(50) COLLATE NOCASE,
    posta         VARCHAR(15) COLLATE NOCASE,
    kraj          VARCHAR(50) COLLATE NOCASE,
    davcna        VARCHAR(10) COLLATE NOCASE,
    maticna       VARCHAR(13) COLLATE NOCASE,
    dejavnost     VARCHAR(10) COLLATE NOCASE,
    ziro          VARCHAR(150) COLLATE NOCASE,
    direktor      VARCHAR(35) COLLATE NOCASE,
    odgovorni     VARCHAR(35) COLLATE NOCASE,
    drugi_podatki LONGTEXT COLLATE NOCASE,
    zavezanec     BIT,
    faktorddv     DOUBLE,
    zastopnikddv  BIT,
    stmedija      VARCHAR(15) COLLATE NOCASE,
    potvorbo      VARCHAR(255) COLLATE NOCASE,
    EURTECAJ      DOUBLE
);

-- Overhead allocation keys: overhead centre -> productive centre (or "*1".."*3") with a factor.
CREATE TABLE Delitev (
    rstrm  VARCHAR(15) COLLATE NOCASE,
    PSTRM  VARCHAR(15) COLLATE NOCASE,
    Faktor DOUBLE,
    opis   VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX "Delitev__Rstrm" ON Delitev (rstrm);

-- Tasks shown in the main window until confirmed ("DA").
CREATE TABLE opravila (
    za       VARCHAR(15) COLLATE NOCASE,
    od       VARCHAR(15) COLLATE NOCASE,
    Besedilo LONGTEXT COLLATE NOCASE,
    Datum    DATETIME,
    potrjeno VARCHAR(15) COLLATE NOCASE
);

-- Work places with their hourly price.
CREATE TABLE prodm (
    DM   VARCHAR(15) COLLATE NOCASE,
    Opis VARCHAR(50) COLLATE NOCASE,
    Cena CURRENCY
);
CREATE UNIQUE INDEX "prodm__dm" ON prodm (DM);
