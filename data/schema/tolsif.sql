-- Code lists (TOLSIF.MDB): chart of accounts, cost centres, users, company data,
-- allocation keys, tasks, work places.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE SLNOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where the suite gives no size,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares and factors DOUBLE; never smaller than what a window
-- lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

CREATE TABLE NALOGI (
    nalog       VARCHAR(15) COLLATE SLNOCASE,
    opis        VARCHAR(50) COLLATE SLNOCASE,
    plandatum   DATETIME,
    pprihodki   CURRENCY,
    uporabnik   VARCHAR(15) COLLATE SLNOCASE,
    faktor      DOUBLE,
    faktor2     DOUBLE,
    faktor3     DOUBLE,
    rezija      BIT,
    izpis       BIT,
    pstroski    CURRENCY,
    status      VARCHAR(1) COLLATE SLNOCASE,
    odprt       DATETIME,
    Poraba      VARCHAR(15) COLLATE SLNOCASE,
    izbran      VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "NALOGI__nalogi" ON NALOGI (nalog);

CREATE TABLE KONTI (
    Konto        VARCHAR(15) COLLATE SLNOCASE,
    Naziv        VARCHAR(50) COLLATE SLNOCASE,
    Stran        VARCHAR(1) COLLATE SLNOCASE,
    Saldakonti   VARCHAR(1) COLLATE SLNOCASE,
    devizni      VARCHAR(1) COLLATE SLNOCASE,
    strmnalog    VARCHAR(1) COLLATE SLNOCASE,
    vnosval      VARCHAR(1) COLLATE SLNOCASE,
    vnosstevrac  VARCHAR(1) COLLATE SLNOCASE,
    stevdokkljuc VARCHAR(1) COLLATE SLNOCASE,
    stevdokveza  VARCHAR(1) COLLATE SLNOCASE,
    OBOL         VARCHAR(15) COLLATE SLNOCASE,
    OBOL1        VARCHAR(15) COLLATE SLNOCASE,
    OBOL2        VARCHAR(15) COLLATE SLNOCASE,
    OBOL3        VARCHAR(15) COLLATE SLNOCASE,
    rez1         VARCHAR(50) COLLATE SLNOCASE,
    rez2         VARCHAR(50) COLLATE SLNOCASE,
    rez3         VARCHAR(50) COLLATE SLNOCASE,
    izbran       VARCHAR(15) COLLATE SLNOCASE
);
CREATE UNIQUE INDEX "KONTI__Konti" ON KONTI (Konto);

-- Users of every program of the suite; TIP is the program code ("ZE" for this program).
CREATE TABLE UPORABNIKI (
    uporabnik VARCHAR(15) COLLATE SLNOCASE,
    geslo     VARCHAR(15) COLLATE SLNOCASE,
    nivo      VARCHAR(2) COLLATE SLNOCASE,
    text1     VARCHAR(255) COLLATE SLNOCASE,
    TIP       VARCHAR(15) COLLATE SLNOCASE
);
CREATE INDEX "UPORABNIKI__uporabnik" ON UPORABNIKI (uporabnik, TIP);

-- Company master data: one row.
CREATE TABLE maticni (
    Naziv         VARCHAR(50) COLLATE SLNOCASE,
    Naslov        VARCHAR(50) COLLATE SLNOCASE,
    posta         VARCHAR(15) COLLATE SLNOCASE,
    kraj          VARCHAR(50) COLLATE SLNOCASE,
    davcna        VARCHAR(10) COLLATE SLNOCASE,
    maticna       VARCHAR(13) COLLATE SLNOCASE,
    dejavnost     VARCHAR(10) COLLATE SLNOCASE,
    ziro          VARCHAR(150) COLLATE SLNOCASE,
    direktor      VARCHAR(35) COLLATE SLNOCASE,
    odgovorni     VARCHAR(35) COLLATE SLNOCASE,
    drugi_podatki LONGTEXT COLLATE SLNOCASE,
    zavezanec     BIT,
    faktorddv     DOUBLE,
    zastopnikddv  BIT,
    stmedija      VARCHAR(15) COLLATE SLNOCASE,
    potvorbo      VARCHAR(255) COLLATE SLNOCASE,
    EURTECAJ      DOUBLE
);

-- Overhead allocation keys: overhead centre -> productive centre (or "*1".."*3") with a factor.
CREATE TABLE Delitev (
    rstrm  VARCHAR(15) COLLATE SLNOCASE,
    PSTRM  VARCHAR(15) COLLATE SLNOCASE,
    Faktor DOUBLE,
    opis   VARCHAR(50) COLLATE SLNOCASE
);
CREATE INDEX "Delitev__Rstrm" ON Delitev (rstrm);

-- Tasks shown in the main window until confirmed ("DA").
CREATE TABLE opravila (
    za       VARCHAR(15) COLLATE SLNOCASE,
    od       VARCHAR(15) COLLATE SLNOCASE,
    Besedilo LONGTEXT COLLATE SLNOCASE,
    Datum    DATETIME,
    potrjeno VARCHAR(15) COLLATE SLNOCASE
);

-- Work places with their hourly price.
CREATE TABLE prodm (
    DM   VARCHAR(15) COLLATE SLNOCASE,
    Opis VARCHAR(50) COLLATE SLNOCASE,
    Cena CURRENCY
);
CREATE UNIQUE INDEX "prodm__dm" ON prodm (DM);
