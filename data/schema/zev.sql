-- The program's own database (ZEV.MDB, ZEV<n>.MDB for OBOL variant n, and the upgrade file
-- ZEV.upg): OBOL rows, direct postings, annual plan, allowed period, business indicators and
-- project cost plans. The period tables Obol_<ddmmyyyy>_<ddmmyyyy> are made by the program.
--
-- Types follow the Jet types of the tables as SQLite declared types (VARCHAR(n) COLLATE SLNOCASE,
-- LONGTEXT, CURRENCY, DATETIME, BIT, SMALLINT, INTEGER, DOUBLE). Where no size is given,
-- the sizes are generous and uniform: codes text 15, descriptions text 50, long texts memo
-- (LONGTEXT), money CURRENCY, shares, quantities and factors DOUBLE; never smaller than what a
-- window lets the user type or what the program writes.
-- Indexes are named <table>__<index name of the Jet table>. Tables without a key have none
-- (rows are addressed by rowid).

-- Allowed date period: one row.
CREATE TABLE obdobje (
    Datumod DATETIME,
    Datumdo DATETIME
);

-- Cumulative OBOL rows, one set per month ("yyyymm").
CREATE TABLE OBOL_KUMULATIVNI (
    ZNESEK CURRENCY,
    SPO    VARCHAR(1) COLLATE SLNOCASE,
    SKONTO VARCHAR(8) COLLATE SLNOCASE,
    STRM   VARCHAR(15) COLLATE SLNOCASE,
    TIP    VARCHAR(1) COLLATE SLNOCASE,
    MESEC  VARCHAR(6) COLLATE SLNOCASE
);
CREATE INDEX "OBOL_KUMULATIVNI__kljuc" ON OBOL_KUMULATIVNI (MESEC, SKONTO, STRM);

-- Direct postings and the rows written by the overhead allocation runs (izvor); an allocation
-- run's rows carry the days whose statement it recomputed (DelitevOd..DelitevDo), by which the
-- next run replaces them (Null on users' rows and on rows of older versions).
CREATE TABLE obol (
    Datum  DATETIME,
    Strm   VARCHAR(15) COLLATE SLNOCASE,
    VS     VARCHAR(15) COLLATE SLNOCASE,
    Znesek CURRENCY,
    Opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE,
    izvor  VARCHAR(1) COLLATE SLNOCASE,
    Konto  VARCHAR(15) COLLATE SLNOCASE,
    DelitevOd DATETIME,
    DelitevDo DATETIME
);

-- Annual plan: the whole-year amount of a kind for a cost centre.
CREATE TABLE plan (
    Strm   VARCHAR(15) COLLATE SLNOCASE,
    vsp    VARCHAR(15) COLLATE SLNOCASE,
    znesek CURRENCY,
    opis   VARCHAR(50) COLLATE SLNOCASE,
    PO     VARCHAR(1) COLLATE SLNOCASE
);
CREATE INDEX "plan__Strm" ON plan (vsp, Strm);
-- The plan of one cost centre or group, as the statements compare with it.
CREATE INDEX "plan__StrmVsp" ON plan (Strm, vsp);

-- Business indicators: definitions and the last results.
CREATE TABLE KAZALNIKI (
    AOP         VARCHAR(15) COLLATE SLNOCASE,
    IZVOR       VARCHAR(15) COLLATE SLNOCASE,
    OZNAKA      VARCHAR(15) COLLATE SLNOCASE,
    OPIS        VARCHAR(50) COLLATE SLNOCASE,
    STRM        VARCHAR(15) COLLATE SLNOCASE,
    KONTO       VARCHAR(15) COLLATE SLNOCASE,
    STRAN       VARCHAR(1) COLLATE SLNOCASE,
    PM          VARCHAR(1) COLLATE SLNOCASE,
    AKTIVEN     BIT,
    NADAN       CURRENCY,
    KUMULATIVNO CURRENCY,
    PRIMERJAVA  CURRENCY,
    "INDEX"     DOUBLE,
    DATUMOD     DATETIME,
    DATUMDO     DATETIME,
    DATUMODP    DATETIME,
    DATUMDOP    DATETIME,
    AKTUALEN    BIT
);

-- Project cost plans: one row per project.
CREATE TABLE stroskovniplan (
    projekt               VARCHAR(15) COLLATE SLNOCASE,
    naziv                 VARCHAR(50) COLLATE SLNOCASE,
    aktiven               BIT,
    prihodki              CURRENCY,
    material1             CURRENCY,
    mehanizacija1         CURRENCY,
    delo                  CURRENCY,
    podizvajalci1         CURRENCY,
    drugidirektnistroski  CURRENCY,
    pripravljalnadela     CURRENCY,
    rezijagradbisca       CURRENCY,
    stroskisektorja       CURRENCY,
    stroskiuprave         CURRENCY,
    faktor                DOUBLE,
    fmaterial1            CURRENCY,
    fmehanizacija1        CURRENCY,
    fdelo                 CURRENCY,
    fpodizvajalci1        CURRENCY,
    fdrugidirektnistroski CURRENCY,
    fpripravljalnadela    CURRENCY,
    frezijagradbisca      CURRENCY,
    fstroskisektorja      CURRENCY,
    fstroskiuprave        CURRENCY
);
CREATE UNIQUE INDEX "stroskovniplan__stroskovniplan" ON stroskovniplan (projekt);

-- Lines of the analytic project plans ("P" plan, "D" actual in dp).
CREATE TABLE porabamateriala (
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    datum    DATETIME,
    dp       VARCHAR(1) COLLATE SLNOCASE,
    sifra    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    em       VARCHAR(15) COLLATE SLNOCASE,
    cena     CURRENCY,
    kolicina DOUBLE,
    vrednost CURRENCY
);

CREATE TABLE porabastoritev (
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    datum    DATETIME,
    dp       VARCHAR(1) COLLATE SLNOCASE,
    sifra    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    Opis     VARCHAR(50) COLLATE SLNOCASE,
    dm       VARCHAR(1) COLLATE SLNOCASE,
    em       VARCHAR(15) COLLATE SLNOCASE,
    cena     CURRENCY,
    kolicina DOUBLE,
    vrednost CURRENCY
);

CREATE TABLE porabadela (
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    datum    DATETIME,
    dp       VARCHAR(1) COLLATE SLNOCASE,
    sifra    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    em       VARCHAR(15) COLLATE SLNOCASE,
    cena     CURRENCY,
    kolicina DOUBLE,
    vrednost CURRENCY
);

CREATE TABLE porabamehanizacije (
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    datum    DATETIME,
    dp       VARCHAR(1) COLLATE SLNOCASE,
    sifra    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    em       VARCHAR(15) COLLATE SLNOCASE,
    cena     CURRENCY,
    kolicina DOUBLE,
    vrednost CURRENCY
);

CREATE TABLE porabaindirektnih (
    nalog    VARCHAR(15) COLLATE SLNOCASE,
    datum    DATETIME,
    dp       VARCHAR(1) COLLATE SLNOCASE,
    vrsta    VARCHAR(15) COLLATE SLNOCASE,
    naziv    VARCHAR(50) COLLATE SLNOCASE,
    em       VARCHAR(15) COLLATE SLNOCASE,
    cena     CURRENCY,
    kolicina DOUBLE,
    vrednost CURRENCY
);
